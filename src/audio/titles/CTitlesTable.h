// The list of the match dialog: one row per disc the CD-title service
// offers, its artist and its title side by side. Its array holds elements
// of 1024 bytes: the artist in the first 512, the title in the last 512,
// each zero-terminated UTF-8.
#pragma once

#include "src/framework/tables/CDraggableArrayPane.h"

class CTitlesTable : public CDraggableArrayPane {
public:
    static constexpr long kElementSize = 1024;
    static constexpr long kTextSize = 512;
    static constexpr short kRowHeight = 16;

    CTitlesTable() = default;
    ~CTitlesTable() override;

    void ITitlesTable(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                      short vPlace, SizingOption hSizing, SizingOption vSizing);
    void DrawCell(Point cell, Rect* frame) override;

    // The artist and title of a row's element; empty past the list's end.
    void GetRowTexts(short row, TCFString& artist, TCFString& title) const;
};
