// The list of the verifier's dialog: one row for each item of a data tree
// whose source could not be reached, showing the item's name in the tree.
#pragma once

#include "src/framework/tables/CArrayPane.h"

class CISOBuilder;

class CFailedList : public CArrayPane {
public:
    static constexpr short kRowHeight = 16;

    CFailedList() = default;

    void IFailedList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                     short vPlace, SizingOption hSizing, SizingOption vSizing);
    void SetBuilder(CISOBuilder* builder) { fBuilder = builder; }

    void DrawCell(Point cell, Rect* frame) override;

    // The name of a row's item in the tree; "???" when the tree no longer
    // knows it.
    TCFString NameOfRow(short row) const;

private:
    CISOBuilder* fBuilder = nullptr;
};
