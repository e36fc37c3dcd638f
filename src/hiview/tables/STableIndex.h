// A row of a table view: rows count from 1, and 0 means no row. It reads
// and writes as a plain number, so rows add and compare as numbers do.
#pragma once

#include "base/MacTypes.h"

class TTableViewCell;

struct STableIndex {
    constexpr STableIndex() = default;
    constexpr STableIndex(SInt32 row) : fRow(row) {}
    // The row the cell stands at.
    explicit STableIndex(TTableViewCell& cell);

    constexpr operator SInt32() const { return fRow; }

    SInt32 fRow = 0;
};
