// The text pane over a TextEdit record: plain text of at most 32000
// characters, in one font, face and size. TextEdit coordinates and the pane's
// frame coordinates are kept equal, so offsets and points pass between them
// unchanged.
#pragma once

#include "src/framework/text/CAbstractText.h"

class CEditText : public CAbstractText {
public:
    // The most characters a text holds.
    static constexpr long kMaxTextLength = 32000;

    CEditText();
    ~CEditText() override;

    void IEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                   SizingOption hSizing, SizingOption vSizing, short lineWidth);
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    TEHandle GetMacTE() const { return fMacTE; }

    // --- Pane
    void Dawdle(long* maxSleep) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(Rect* area) override;
    void AboutToPrint(short* firstPage, short* lastPage) override;
    void PrintPage(short page, short width, short height, CPrinter* printer) override;
    void DonePrinting() override;
    void ResizeFrame(const Rect* delta) override;
    void GetSteps(short* h, short* v) const override;
    void Scroll(long hUnits, long vUnits, bool redraw) override;

    // --- Text
    void SetTextString(const TCFString& text) override;
    using CAbstractText::SetTextString;
    void SetTextPtr(const char* text, long length) override;
    Handle GetTextHandle() override;
    Handle CopyTextRange(long start, long end) override;
    TCFString GetTextString() override;
    TCFString GetTextRange(long start, long end) override;
    void InsertTextPtr(const char* text, long length, bool redraw) override;
    void InsertTextString(const TCFString& text, bool redraw) override;

    // --- Style and layout
    void SetFontNumber(short font) override;
    void SetFontStyle(short face) override;
    void SetFontSize(short size) override;
    void SetTextMode(short mode) override;
    void SetAlignCmd(long command) override;
    long GetAlignCmd() override { return fAlignCmd; }
    void SetSpacingCmd(long command) override;
    long GetSpacingCmd() override { return fSpacingCmd; }

    // --- Measures
    long GetHeight(long startLine, long endLine) override;
    long GetCharOffset(const LongPt* point) override;
    void GetCharPoint(long offset, LongPt* point) override;
    void GetCharStyle(long offset, TextStyle* style) override;
    bool GetTextStyle(short* mode, TextStyle* style) override;
    long FindLine(long offset) override;
    long GetLength() override;
    // A text ending with a return has an empty last line.
    long GetNumLines() override;

    // --- Editing
    void PerformEditCommand(long command) override;
    // Tab, return and the printable characters are checked against the
    // length limit; arrows and backspace never are.
    void TypeChar(char theChar, short modifiers) override;
    void SetSelection(long start, long end, bool redraw) override;
    void GetSelection(long* start, long* end) override;
    void HideSelection(bool hide, bool redraw) override;

    // --- Own
    virtual void MakeMacTE();
    // Fails with -50 (message 5) when count more characters would pass the
    // limit, or with the memory failure when the growth cannot be had;
    // nothing changes either way.
    virtual void CheckInsertion(long count, bool replacesSelection);
    // Frame and TextEdit coordinates made to agree; destination and view
    // rectangles from the interior and the line width.
    virtual void CalcTERects();
    // The bounds: every line high, the line width (or view) wide.
    virtual void AdjustBounds();
    // -1 flush right, 0 default, 1 centred.
    virtual void SetAlignment(short alignment);
    // The measures of the record's font, face and size.
    virtual void GetTEFontInfo(short* ascent, short* descent, short* widMax, short* leading);
    // true breaks lines at the destination's width, false only at returns.
    virtual void SetLineWrap(bool wrap);

protected:
    void IEditTextX();
    bool EndsWithReturn();
    // Moves the frame to where the text's lines start, without laying them
    // out again; interior is the interior after the move.
    void FollowTextPosition(LongRect* interior);

    TEHandle fMacTE = nullptr;
    long fSpacingCmd = 50;
    long fAlignCmd = 41;
};

// The edit text that is active, or null.
extern CEditText* gEditText;
// The click loop of every edit text's record: scrolls the active one while
// the mouse is held outside it.
extern TEClickLoopUPP TEClickLoop;
