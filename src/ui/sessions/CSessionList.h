// The list of the import-session dialog: one row for each session of the
// disc, with its number, volume name and, for a session that holds a
// readable volume, its size and date.
#pragma once

#include "src/framework/tables/CArrayPane.h"

class CSessionList : public CArrayPane {
public:
    static constexpr short kRowHeight = 16;

    CSessionList() = default;

    void ISessionList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                      short vPlace, SizingOption hSizing, SizingOption vSizing);

    void DrawCell(Point cell, Rect* frame) override;
    // The selected row's session number (row + 1), or 0 when nothing is
    // selected or the session holds no readable volume (after a beep when
    // asked).
    virtual short GetSelectedSession(bool beep);

    // What a row shows, as text.
    TCFString NameOfRow(short row) const;
    TCFString SizeOfRow(short row) const;
    TCFString DateOfRow(short row) const;
};
