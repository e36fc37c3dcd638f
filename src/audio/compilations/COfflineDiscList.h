// The list of the CDs a compilation needs that are in no drive: one row per
// disc identity (a CArray of 32-bit elements), showing its title and artist.
#pragma once

#include "src/framework/tables/CArrayPane.h"

class COfflineDiscList : public CArrayPane {
public:
    static constexpr short kRowHeight = 16;
    // The list's id in its dialog.
    static constexpr long kViewID = 'Offl';

    COfflineDiscList() = default;

    void IOfflineDiscList(CView* enclosure, CBureaucrat* supervisor);
    void DrawCell(Point cell, Rect* frame) override;
    // The identity of a row; 0 past the list's end.
    unsigned long DiscIDOfRow(short row) const;
};
