// A draggable list whose selected rows can be copied and dragged out as
// text, together with a style record that gives the text one plain run in a
// small fixed-width face. Subclasses say what the text of the selection is.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/tables/CDraggableArrayPane.h"

class CTextTable : public CDraggableArrayPane {
public:
    // The scrap type of the style record.
    static constexpr ResType kStyleType = 'styl';
    // The size the style record's handle is made with.
    static constexpr Size kStyleRecordSize = 24;
    // The most spaces PadString appends in one piece.
    static constexpr long kPaddingPiece = 176;

    // Copy (19) is offered while the list has a row.
    void UpdateMenus() override;
    void DoCommand(long command) override;
    // The text of the selection as a string and the style record as 'styl'.
    virtual void DoCopy();
    // The text of the selected rows; empty here.
    virtual TCFString GetText();

    // One drag item, number 1, carrying the text and the style record;
    // nothing for an empty list.
    void AddDragFlavors(CDragTask& task) override;
    // Item 1's outline: every selected cell that can be seen.
    void GetDragRegion(CDragTask& task) override;

    // line + text, then spaces up to width characters of text.
    static TCFString PadString(const TCFString& line, const TCFString& text, long width);
    // Carriage returns (13) become spaces.
    static TCFString ReplaceCarriageReturns(const TCFString& text);

private:
    // A new handle holding the style record; the caller owns it.
    static Handle NewStyleRecord();
};

// Fills a handle of at least 22 bytes with a one-run style record: 9-point
// plain black text at line height 11 and ascent 9, in the fixed-width face
// (font 4) on a Roman system, else in the application font; all big-endian.
// A smaller handle fails with -50 and is left as it was.
void CreateStylRec(Handle style);
