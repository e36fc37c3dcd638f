// The abstract text pane: a scrolling panorama that maps keys, the Edit,
// Font, Size and Style menus and the text commands onto a set of text
// operations, and turns every change into an undoable task handed up the
// chain of command. Subclasses keep the text itself.
//
// Offsets count bytes from 0; FindLine counts lines from 0, the heights count
// them from 1, as the text engine does.
#pragma once

#include "carbon/textedit/TextEdit.h"
#include "src/foundation/graphics/LongPt.h"
#include "src/framework/views/CPanorama.h"

class CTextEditTask;
class CTextStyleTask;

class CAbstractText : public CPanorama {
public:
    // A text pane was edited, undone or redone (info: TextChangeInfo).
    static constexpr ChangeReason kTextChanged = 'ABS1';
    // Its selection changed (no info).
    static constexpr ChangeReason kSelectionChanged = 'ABS0';
    // The first entry of string list 130 that names the text tasks: typing,
    // then Cut, Copy, Paste, Clear, then the style changes. 0: no names.
    static short cFirstTaskIndex;

    // Wants clicks and can be the gopher.
    CAbstractText();
    // A task still naming the pane lets go of it.
    ~CAbstractText() override;

    // lineWidth <= 0 wraps at the interior's right edge; else a fixed width.
    void IAbstractText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                       short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // The panorama's template, then line width, flags (0x0100 whole lines,
    // 0x0200 horizontal scroll), editable and stylable, 16-bit big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // --- Chain of command
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    // Command-key repeats are ignored.
    void DoAutoKey(char theChar, Byte keyCode, EventRecord* event) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    bool BecomeGopher(bool becoming) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    void ResizeFrame(const Rect* delta) override;
    void ScrollToSelection() override;

    // --- Text. Texts through TCFString are cut at 255 bytes.
    virtual void SetTextString(const TCFString& text) = 0;
    virtual void SetTextString(ConstStr255Param text);
    virtual void SetTextHandle(Handle text);
    virtual void SetTextPtr(const char* text, long length) = 0;
    // The pane's own handle, not a copy.
    virtual Handle GetTextHandle() = 0;
    // A new handle the caller owns.
    virtual Handle CopyTextRange(long start, long end) = 0;
    virtual TCFString GetTextString() = 0;
    virtual TCFString GetTextRange(long start, long end) = 0;
    // At the insertion point, replacing the selection.
    virtual void InsertTextPtr(const char* text, long length, bool redraw) = 0;
    virtual void InsertTextHandle(Handle text, bool redraw);
    virtual void InsertTextString(const TCFString& text, bool redraw) = 0;

    // A text that is not selectable is neither editable nor stylable.
    virtual void Specify(bool editable, bool selectable, bool stylable);
    virtual void GetSpecification(bool* editable, bool* selectable, bool* stylable) const;
    bool IsEditable() const { return fEditable; }
    bool IsStylable() const { return fStylable; }

    // --- Style and layout. Faces are the bits of Style; the alignment
    // commands are 40 to 42, the spacing commands 50 to 52.
    virtual void SetFontNumber(short font) = 0;
    // An unknown name changes nothing.
    virtual void SetFontName(ConstStr255Param name);
    // A non-zero face toggles those bits; 0 makes the text plain.
    virtual void SetFontStyle(short face) = 0;
    virtual void SetFontSize(short size) = 0;
    virtual void SetTextMode(short mode) = 0;
    virtual void SetAlignCmd(long command) = 0;
    virtual long GetAlignCmd() = 0;
    virtual void SetSpacingCmd(long command) = 0;
    virtual long GetSpacingCmd() = 0;
    virtual void SetHorizontalScroll(bool scroll) { fHorizontalScroll = scroll; }

    // --- Measures
    // Pixels from the top of startLine to the bottom of endLine, lines
    // counted from 1 here (0 is taken as 1), in either order.
    virtual long GetHeight(long startLine, long endLine) = 0;
    virtual long Get1Height(long line) { return GetHeight(line, line); }
    // Frame coordinates.
    virtual long GetCharOffset(const LongPt* point) = 0;
    virtual void GetCharPoint(long offset, LongPt* point) = 0;
    virtual void GetCharStyle(long offset, TextStyle* style) = 0;
    // *mode asks for font, face, size, colour (doFont...); it answers those
    // that are the same over the whole selection.
    virtual bool GetTextStyle(short* mode, TextStyle* style) = 0;
    // The character before the offset (or at it, after), as a length-prefixed
    // string; the offset moves to its first byte (or past it). Empty at the
    // text's ends.
    virtual void GetCharBefore(long* offset, Str255 character);
    virtual void GetCharAfter(long* offset, Str255 character);
    // The frame's bottom back at its full height, then, with whole lines,
    // cut to the lines that fit whole (at least one line).
    virtual void SetWholeLines(bool wholeLines);
    virtual bool GetWholeLines() const { return fWholeLines; }
    virtual long FindLine(long offset) = 0;
    virtual long GetLength() = 0;
    virtual long GetNumLines() = 0;

    // --- Editing
    // 18 Cut, 19 Copy, 20 Paste, 21 Clear, without a task.
    virtual void PerformEditCommand(long command) = 0;
    virtual void TypeChar(char theChar, short modifiers) = 0;
    virtual void SelectionChanged();
    virtual void SetSelection(long start, long end, bool redraw) = 0;
    virtual void GetSelection(long* start, long* end) = 0;
    virtual void SelectAll(bool redraw);
    virtual void HideSelection(bool hide, bool redraw) = 0;
    // Null when the task could not be made.
    virtual CTextEditTask* MakeEditTask(long command);
    virtual CTextStyleTask* MakeStyleTask(long command);

    CTextEditTask* GetTypingTask() const { return fTypingTask; }
    void SetTypingTask(CTextEditTask* task) { fTypingTask = task; }
    short GetLineWidth() const { return fLineWidth; }

protected:
    void EndTyping() { fTypingTask = nullptr; }
    void DoEditCommand(long command);
    void DoStyleCommand(long command);
    void CheckFontAndSize(const TextStyle& style, short mode);
    void ScrollToEnd();
    long WholeLinesHeight(long frameHeight);

    CTextEditTask* fTypingTask = nullptr;
    short fLineWidth = 0;
    short fFontNumberSeen = -32768;
    long fFontCmdSeen = 0;
    short fSizeSeen = 0;
    long fSizeCmdSeen = 0;
    bool fFixedLineHeights = true;
    bool fWholeLines = false;
    bool fEditable = true;
    bool fStylable = true;
    bool fHorizontalScroll = false;
};

// A template height of 16 grows by one where the system font is taller than
// that; the system's own fonts never are here.
short AdjustHeightForSmoothFont(CView* view, short height);
// The command of the item of the menu whose text is text; 0 when none.
long FindItemCmd(short menuID, const TCFString& text);
