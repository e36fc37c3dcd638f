/*
 * Runs a text pane on top of a TextEdit record, which holds the text, the selection and the line
 * layout. Calls that draw or edit generally go through Prepare and a CEditTextSetAppearance object
 * that lives as long as the engine call. Changes of text or line height are followed by
 * AdjustBounds, so that the scrolling range fits the new height, and CalcTERects brings the
 * record's rectangles and the pane's frame into agreement. IEditTextX must have made the record
 * before most methods are called, because they dereference fMacTE without a test. gEditText links
 * the active pane to the click loop, which is shared by all records.
 */
#include "src/framework/text/CEditText.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/textedit/FontInfo.h"
#include "carbon/windows/MacWindows.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/text/TextScrap.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/text/CEditTextSetAppearance.h"

#include <algorithm>
#include <cstring>

CEditText* gEditText = nullptr;

namespace {

// The message of a text grown too long: item 5 of the failure messages.
constexpr long kTooLongMessage = 5;
// Larger than any line number: 32000 characters, even if all are returns, give at most 32001
// lines.
constexpr short kAllLines = 32767;

// TextEdit calls this again and again while the button is down in TEClick. It is handed only the
// record, so the pane is found through gEditText. Returning true keeps the tracking going; false
// would end it.
Boolean sTEClickLoop(TEPtr /*te*/) {
    if (gEditText) {
        Point mouse;
        GetMouse(&mouse);
        LongPt framePt;
        gEditText->QDToFrame(mouse, &framePt);
        gEditText->AutoScroll(&framePt);
    }
    return true;
}

// Whether typing the character may add one to the text: tab, return and
// every printable character; the arrows, backspace and forward delete never
// do.
bool AddsCharacter(char theChar) {
    // Without the unsigned cast a byte such as 0x8E could be -114 instead of 142 and fail the test
    // against 32.
    auto c = UInt8(theChar);
    return c == kTETabChar || c == kTEReturnChar || (c >= 32 && c != kTEForwardDeleteChar);
}

} // namespace

TEClickLoopUPP TEClickLoop = NewTEClickLoopUPP(sTEClickLoop);

CEditText::CEditText() { fWholeLines = true; }

CEditText::~CEditText() {
    // The click loop uses this pointer, so it must not outlive the pane.
    if (gEditText == this) gEditText = nullptr;
    // The record may be missing if the pane goes away before MakeMacTE has succeeded.
    if (fMacTE) TEDispose(fMacTE);
    fMacTE = nullptr;
}

void CEditText::IEditText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                          short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth) {
    IAbstractText(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, lineWidth);
    IEditTextX();
}

void CEditText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CAbstractText::IViewTemp(enclosure, supervisor, data);
    fSpacingCmd = 50;
    fAlignCmd = 41;
    IEditTextX();
}

// Shared end of both ways to initialise; the base class must have set the frame and line width by
// then. The order matters: TENew takes its port and text settings from the current port, so the
// pane is prepared before the record is made, and CalcTERects comes last to lay out with the final
// size.
void CEditText::IEditTextX() {
    ForceNextPrepare();
    Prepare();
    MakeMacTE();
    SetWholeLines(fWholeLines);
    AdjustBounds();
    // Without a line width of its own the text wraps to the interior, so a new pane width can move
    // every line break.
    fAutoRefresh = fLineWidth <= 0;
    // Size 0 asks for the system's default size; the record gets a definite number instead.
    if ((**fMacTE).txSize == 0) (**fMacTE).txSize = 12;
    TESetClickLoop(TEClickLoop, fMacTE);
    CalcTERects();
}

void CEditText::MakeMacTE() {
    LongRect interior;
    GetInterior(&interior);
    Rect r;
    FrameToQDR(&interior, &r);
    // Destination and view start out as the same rectangle; CalcTERects sets them apart later when
    // there is a fixed line width.
    fMacTE = FailNIL(TENew(&r, &r));
}

// --- Pane

void CEditText::Dawdle(long* maxSleep) {
    if (!fEditable || !ReallyVisible() || !fMacTE) return;
    Prepare();
    CEditTextSetAppearance appearance(this);
    TEIdle(fMacTE);
    *maxSleep = long(GetCaretTime());
}

void CEditText::Activate() {
    CAbstractText::Activate();
    Prepare();
    {
        // The inner block ends the appearance before the pane and its border are refreshed.
        CEditTextSetAppearance appearance(this);
        TEActivate(fMacTE);
    }
    Refresh();
    RefreshBorder();
    gEditText = this;
}

void CEditText::Deactivate() {
    CAbstractText::Deactivate();
    if (fMacTE) {
        Prepare();
        CEditTextSetAppearance appearance(this);
        TEDeactivate(fMacTE);
    }
    Refresh();
    if (fMacTE) RefreshBorder();
    // Cleared only if it is still this pane. When pane B is activated before pane A is
    // deactivated, B has already entered itself and must stay.
    if (gEditText == this) gEditText = nullptr;
}

// The text engine follows the button itself and swallows its release, so
// the release is noted here for the counting of multiple clicks.
void CEditText::DoClick(Point hitPt, short modifiers, long /*when*/) {
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        // With the shift key the click extends the present selection instead of starting a new
        // one.
        TEClick(hitPt, (modifiers & shiftKey) != 0, fMacTE);
    }
    Point global = hitPt;
    // Event records hold global coordinates, while hitPt is local to the port.
    LocalToGlobal(&global);
    gLastMouseUp = EventRecord{mouseUp, 0, TickCount(), global, EventModifiers(modifiers)};
    SelectionChanged();
    long start, end;
    GetSelection(&start, &end);
    // Text that can't be edited has no use for a bare insertion point, so the supervisor gets the
    // keyboard back. With a range selected the pane stays gopher, and the range can still be
    // copied.
    if (start == end && !fEditable && gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
}

// The engine draws into whatever port is current: offscreen, or a page.
void CEditText::Draw(Rect* area) {
    GrafPtr port = nullptr;
    GetPort(&port);
    // The record's own port is kept and put back at the end, as later engine calls draw into
    // inPort.
    GrafPtr own = (**fMacTE).inPort;
    (**fMacTE).inPort = port;
    if ((**fMacTE).teLength == 0) EraseRect(area);
    {
        CEditTextSetAppearance appearance(this);
        TEUpdate(area, fMacTE);
    }
    (**fMacTE).inPort = own;
}

void CEditText::AboutToPrint(short* firstPage, short* lastPage) {
    // Keeps the highlight off the pages. Only an active pane shows one, and DonePrinting turns it
    // on again under the same condition.
    if (IsActive()) HideSelection(true, false);
    CAbstractText::AboutToPrint(firstPage, lastPage);
}

void CEditText::PrintPage(short page, short width, short height, CPrinter* printer) {
    GrafPtr port = nullptr;
    GetPort(&port);
    GrafPtr own = (**fMacTE).inPort;
    (**fMacTE).inPort = port;
    // The view is cut to the page size here and not put back by this method; DonePrinting does
    // that through CalcTERects.
    if (fPrintClip == clipPAGE) {
        Rect& view = (**fMacTE).viewRect;
        short pageHeight = height;
        // Rounds down to whole steps so that no line is cut at the foot of the page: height 700
        // with a scale of 16 gives 43 steps, or 688.
        if (fWholeLines && fVScale > 1) pageHeight = short(pageHeight / fVScale * fVScale);
        view.right = short(view.left + width);
        view.bottom = short(view.top + pageHeight);
    }
    CAbstractText::PrintPage(page, width, height, printer);
    (**fMacTE).inPort = own;
}

void CEditText::DonePrinting() {
    CAbstractText::DonePrinting();
    // Sets the view rectangle back to the interior after the pages have changed it.
    CalcTERects();
    if (IsActive()) HideSelection(false, false);
}

// FollowTextPosition places the frame by the corner of destRect, so that corner takes the delta
// before CalcTERects runs. AdjustBounds follows because it reads the new view rectangle and line
// layout.
void CEditText::ResizeFrame(const Rect* delta) {
    CAbstractText::ResizeFrame(delta);
    (**fMacTE).destRect.left = short((**fMacTE).destRect.left + delta->left);
    (**fMacTE).destRect.top = short((**fMacTE).destRect.top + delta->top);
    CalcTERects();
    AdjustBounds();
}

void CEditText::GetSteps(short* h, short* v) const {
    CAbstractText::GetSteps(h, v);
    // Any step or scale other than 1 counts as a deliberate choice and stands. Otherwise the steps
    // come from the font: a widMax of 12 gives 24 across, and one line down.
    if (*h != 1 || *v != 1 || fHScale != 1 || fVScale != 1) return;
    short ascent, descent, widMax, leading;
    const_cast<CEditText*>(this)->GetTEFontInfo(&ascent, &descent, &widMax, &leading);
    *h = short(2 * widMax);
    *v = (**fMacTE).lineHeight;
}

void CEditText::Scroll(long hUnits, long vUnits, bool redraw) {
    // Only the view moves; destRect stays, so the text keeps its coordinates while the window onto
    // it shifts. Units are scaled first: 3 units at a scale of 16 are 48 pixels.
    OffsetRect(&(**fMacTE).viewRect, short(hUnits * fHScale), short(vUnits * fVScale));
    CAbstractText::Scroll(hUnits, vUnits, redraw);
}

// --- Rectangles and bounds

void CEditText::FollowTextPosition(LongRect* interior) {
    GetInterior(interior);
    TERec& te = **fMacTE;
    // The interior should start at the text's corner plus the scrolled distance. With
    // destRect.left 4, a position of 10, scale 1 and an interior starting at 12, dh is 2 and the
    // frame moves by 2.
    long dh = te.destRect.left + fPosition.h * fHScale - interior->left;
    long dv = te.destRect.top + fPosition.v * fVScale - interior->top;
    if (!dh && !dv) return;
    OffsetLongRect(&fFrame, dh, dv);
    fHOrigin += dh;
    fVOrigin += dv;
    CalcAperture();
    ForceNextPrepare();
    // Read again because the frame has moved, and CalcTERects builds its rectangles from this
    // value.
    GetInterior(interior);
}

void CEditText::CalcTERects() {
    LongRect interior;
    FollowTextPosition(&interior);
    TERec& te = **fMacTE;
    // A fixed line width is measured from the text's left edge, whatever the pane's width; without
    // one the lines end at the interior's right edge.
    te.destRect.right = short(fLineWidth <= 0 ? interior.right : te.destRect.left + fLineWidth);
    // The bottom only ever grows here, never shrinks.
    te.destRect.bottom = short(std::max<long>(te.destRect.bottom, interior.bottom));
    te.viewRect = Rect{short(interior.top), short(interior.left), short(interior.bottom), short(interior.right)};
    // The line starts depend on the destination's width, so they are computed anew.
    TECalText(fMacTE);
}

void CEditText::AdjustBounds() {
    const Rect& view = (**fMacTE).viewRect;
    long width = fLineWidth > 0 ? fLineWidth : view.right - view.left;
    // The width is rounded up to whole units so that the last part can be reached: 100 at a scale
    // of 8 gives 13, not 12.
    LongRect bounds{0, 0, SInt32(GetHeight(0, kAllLines)), SInt32((width + fHScale - 1) / fHScale)};
    SetBounds(&bounds);
}

// --- Text

void CEditText::CheckInsertion(long count, bool replacesSelection) {
    const TERec& te = **fMacTE;
    long length = te.teLength;
    // Text that will be replaced makes room. At length 31990 with 20 characters selected, 30 more
    // give exactly 32000 and pass; if the selection stays, the sum is 32020 and the call fails.
    long newLength = length + count - (replacesSelection ? te.selEnd - te.selStart : 0);
    if (newLength > kMaxTextLength) Failure(paramErr, kTooLongMessage);
    if (newLength > length) {
        // A trial block of the size of the growth, given back at once. It finds a lack of memory
        // while the text is still untouched.
        Handle probe = NewHandleCanFail(newLength - length);
        if (!probe) Fail(memFullErr);
        DisposeHandle(probe);
    }
}

// The old text is replaced as a whole, so the limit applies to the new length alone and memory is
// tried only for the difference. Both checks come before the record is changed.
void CEditText::SetTextPtr(const char* text, long length) {
    long old = (**fMacTE).teLength;
    if (length > kMaxTextLength) Failure(paramErr, kTooLongMessage);
    if (length > old) {
        Handle probe = NewHandleCanFail(length - old);
        if (!probe) Fail(memFullErr);
        DisposeHandle(probe);
    }
    Prepare();
    TESetText(text, length, fMacTE);
    AdjustBounds();
    Refresh();
}

void CEditText::SetTextString(const TCFString& text) { CAbstractText::SetTextString(text); }

void CEditText::InsertTextPtr(const char* text, long length, bool redraw) {
    // TEInsert puts the text in front of the selection and deletes nothing, so the selection is
    // not subtracted.
    CheckInsertion(length, false);
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        TEInsert(text, length, fMacTE);
    }
    AdjustBounds();
    if (redraw) Refresh();
}

void CEditText::InsertTextString(const TCFString& text, bool redraw) { CAbstractText::InsertTextString(text, redraw); }

// This is the record's own handle, not a copy: callers must not dispose of it.
Handle CEditText::GetTextHandle() { return (**fMacTE).hText; }

long CEditText::GetLength() { return (**fMacTE).teLength; }

// The result is a new handle that passes to the caller. An end past the text is cut back to its
// length, and an empty range gives a handle of size 0.
Handle CEditText::CopyTextRange(long start, long end) {
    end = std::min(end, GetLength());
    long size = std::max(0L, end - std::max(0L, start));
    Handle copy = NewHandleCanFail(size);
    if (!copy) Fail(memFullErr);
    // The text handle is dereferenced after the allocation, which may move the characters.
    if (size > 0) std::memcpy(*copy, *GetTextHandle() + start, size_t(size));
    return copy;
}

TCFString CEditText::GetTextRange(long start, long end) {
    start = std::max(0L, start);
    end = std::min(end, GetLength());
    // A Pascal string holds 255 characters at most. For 10 to 400 in a text of 300, end becomes
    // 300 and the 290 characters are cut to 255; a start past the end gives an empty string.
    long size = std::clamp(end - start, 0L, 255L);
    Str255 bytes;
    bytes[0] = UInt8(size);
    if (size > 0) std::memcpy(bytes + 1, *GetTextHandle() + start, size_t(size));
    return TCFString(bytes);
}

TCFString CEditText::GetTextString() { return GetTextRange(0, 255); }

// --- Style and layout

void CEditText::SetFontNumber(short font) {
    Prepare();
    (**fMacTE).txFont = font;
    TECalText(fMacTE);
    // The record stores its line height as a number taken from the former font, so the spacing is
    // worked out again.
    SetSpacingCmd(fSpacingCmd);
    AdjustBounds();
    Refresh();
    SetWholeLines(fWholeLines);
    Refresh();
}

void CEditText::SetFontStyle(short face) {
    StyleField& own = (**fMacTE).txFace;
    // The face bits are toggled: italic (2) on bold (1) gives 3, and bold again leaves 2. A face
    // of 0 clears them all to plain.
    own = face ? StyleField(own ^ face) : StyleField(0);
    TECalText(fMacTE);
    Refresh();
    SetWholeLines(fWholeLines);
}

void CEditText::SetFontSize(short size) {
    Prepare();
    (**fMacTE).txSize = size;
    TECalText(fMacTE);
    // Also refreshes the pane and adjusts the bounds, so neither is repeated here.
    SetSpacingCmd(fSpacingCmd);
}

void CEditText::SetTextMode(short mode) {
    (**fMacTE).txMode = mode;
    // The transfer mode changes no measure, so the lines need no new layout.
    Refresh();
}

void CEditText::SetAlignment(short alignment) {
    Prepare();
    TESetAlignment(alignment, fMacTE);
    Refresh();
}

// 40 gives flush right and 42 centred; 41 and all other numbers fall back to the default
// alignment. The command is stored as given.
void CEditText::SetAlignCmd(long command) {
    fAlignCmd = command;
    short alignment = teFlushDefault;
    if (command == 40) alignment = teFlushRight;
    if (command == 42) alignment = teCenter;
    SetAlignment(alignment);
}

void CEditText::SetSpacingCmd(long command) {
    fSpacingCmd = command;
    short ascent, descent, widMax, leading;
    GetTEFontInfo(&ascent, &descent, &widMax, &leading);
    short lineHeight = short(ascent + descent + leading);
    // 51 adds half a line and 52 a whole one. With a line of 12 and an ascent of 9, 51 gives 18
    // and 15, and 52 gives 24 and 21. The extra goes into the ascent too, so the gap lies above
    // the characters.
    short extra = command == 51 ? short(lineHeight / 2) : command == 52 ? lineHeight : short(0);
    (**fMacTE).lineHeight = short(lineHeight + extra);
    (**fMacTE).fontAscent = short(ascent + extra);
    TECalText(fMacTE);
    Refresh();
    SetWholeLines(fWholeLines);
    CalcAperture();
    AdjustBounds();
    Refresh();
}

void CEditText::SetLineWrap(bool wrap) {
    (**fMacTE).crOnly = short(wrap ? 1 : -1);
    TECalText(fMacTE);
}

// --- Measures

bool CEditText::EndsWithReturn() {
    long length = GetLength();
    // The length test comes first, as an empty text has no last character to read.
    return length > 0 && (*GetTextHandle())[length - 1] == kTEReturnChar;
}

// The record's nLines leaves out the empty line after a final return, so it is added here.
long CEditText::GetNumLines() { return (**fMacTE).nLines + (EndsWithReturn() ? 1 : 0); }

long CEditText::FindLine(long offset) {
    const TERec& te = **fMacTE;
    if (EndsWithReturn() && offset >= te.teLength) return te.nLines;
    long line = 0;
    while (line + 1 < te.nLines && te.lineStarts[line + 1] <= offset) ++line;
    return line;
}

// The empty line after a final return is as high as the line before it.
long CEditText::GetHeight(long startLine, long endLine) {
    const TERec& te = **fMacTE;
    // The two lines may come in either order.
    long first = std::min(startLine, endLine), last = std::max(startLine, endLine);
    if (!EndsWithReturn() || last <= te.nLines) return TEGetHeight(last, first, fMacTE);
    long emptyLine = TEGetHeight(te.nLines, te.nLines, fMacTE);
    return first > te.nLines ? emptyLine : TEGetHeight(te.nLines, first, fMacTE) + emptyLine;
}

long CEditText::GetCharOffset(const LongPt* point) {
    // Pane and record share coordinates, so the point is only narrowed to short, vertical value
    // first.
    return TEGetOffset(Point{short(point->v), short(point->h)}, fMacTE);
}

void CEditText::GetCharPoint(long offset, LongPt* point) {
    Point p = TEGetPoint(short(offset), fMacTE);
    *point = LongPt{p.v, p.h};
}

void CEditText::GetCharStyle(long offset, TextStyle* style) {
    short lineHeight, ascent;
    // TextEdit also returns line height and ascent; both are dropped.
    TEGetStyle(short(offset), style, &lineHeight, &ascent, fMacTE);
}

// mode works both ways: it names the attributes to test and comes back with those that are the
// same throughout the selection.
bool CEditText::GetTextStyle(short* mode, TextStyle* style) { return TEContinuousStyle(mode, style, fMacTE); }

// --- Editing

void CEditText::PerformEditCommand(long command) {
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        switch (command) {
        case kCutCommand:
        case kCopyCommand:
            TextScrap::Empty();
            if (command == kCutCommand)
                TECut(fMacTE);
            else
                TECopy(fMacTE);
            // Cut and copy fill TextEdit's private scrap; this passes it on to the system's scrap,
            // which was emptied beforehand.
            TEToScrap();
            TextScrap::Changed();
            break;
        case kPasteCommand:
            // Checked before anything is pasted, so a failure leaves the text as it was. TEPaste
            // reads the private scrap, which is why TEFromScrap has to come between.
            CheckInsertion(TextScrap::DataSize('TEXT'), true);
            TEFromScrap();
            TEPaste(fMacTE);
            break;
        case kClearCommand:
            TEDelete(fMacTE);
            break;
        default:
            break;
        }
    }
    // The bounds come first, so that scrolling to the selection works with the new text height.
    AdjustBounds();
    ScrollToSelection();
}

void CEditText::TypeChar(char theChar, short /*modifiers*/) {
    // Typing over a selection passes even in a full text, since the replaced characters are
    // subtracted.
    if (AddsCharacter(theChar)) CheckInsertion(1, true);
    Prepare();
    {
        CEditTextSetAppearance appearance(this);
        TEKey(CharParameter(UInt8(theChar)), fMacTE);
    }
    AdjustBounds();
    ScrollToSelection();
}

void CEditText::SetSelection(long start, long end, bool /*redraw*/) {
    Prepare();
    CEditTextSetAppearance appearance(this);
    TESetSelect(start, end, fMacTE);
}

void CEditText::GetSelection(long* start, long* end) {
    *start = (**fMacTE).selStart;
    *end = (**fMacTE).selEnd;
}

// Switches only the engine's highlight and caret; the selected range and gEditText stay as they
// are.
void CEditText::HideSelection(bool hide, bool redraw) {
    Prepare();
    CEditTextSetAppearance appearance(this);
    if (hide) {
        TEDeactivate(fMacTE);
    } else {
        TEActivate(fMacTE);
        if (redraw) gSleepTime = 0;
    }
}

// The pane's port is borrowed for the measure, its text state put back.
void CEditText::GetTEFontInfo(short* ascent, short* descent, short* widMax, short* leading) {
    Prepare();
    CGrafPtr port = nullptr;
    GetPort(&port);
    // Saved because GetFontInfo measures the port's current font, which has to be the record's for
    // a moment. The text mode is not touched, as it has no effect on the measures.
    short font = GetPortTextFont(port), size = GetPortTextSize(port);
    Style face = GetPortTextFace(port);
    const TERec& te = **fMacTE;
    TextFont(te.txFont);
    TextSize(te.txSize);
    TextFace(te.txFace);
    FontInfo info{};
    GetFontInfo(&info);
    TextFont(font);
    TextSize(size);
    TextFace(face);
    *ascent = info.ascent;
    *descent = info.descent;
    *widMax = info.widMax;
    *leading = info.leading;
}
