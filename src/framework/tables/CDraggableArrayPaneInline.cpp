// Renaming a draggable list's rows in place: a static text is put over the
// row's title and handed to the in-place editing client, which turns it into
// an editable field on a later pass of the event loop.
#include "src/framework/tables/CDraggableArrayPane.h"

#include "base/Clock.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/CInlineText.h"
#include "src/hiview/inline/InlineEditing.h"
#include "src/hiview/inline/SInlineParams.h"

namespace {

// The field ends this far inside the cell's right edge.
constexpr short kEditRightInset = 8;
// Up and down arrows.
constexpr Byte kUpArrowKey = 126;
constexpr Byte kDownArrowKey = 125;
constexpr char kUpArrowChar = 30;
constexpr char kDownArrowChar = 31;

} // namespace

bool CDraggableArrayPane::CanInlineEdit() { return fCanInlineEdit && IsInlineEditingEnabled(); }

bool CDraggableArrayPane::IsCurrentlyInlineEditing() { return CanInlineEdit() && IsInlineEditing(); }

// Only the row is compared, so every cell of the edited row answers true. The first test is needed
// because fEditedCell keeps its value after an edit has ended.
bool CDraggableArrayPane::IsCellBeingInlineEdited(Point cell) {
    return IsCurrentlyInlineEditing() && cell.v == fEditedCell.v;
}

void CDraggableArrayPane::GetTextRect(Point, Rect* rect) { *rect = Rect{0, 0, 0, 0}; }

TCFString CDraggableArrayPane::GetIEItemTitle(Point) { return TCFString(); }

bool CDraggableArrayPane::SetIEItemTitle(Point, TCFString&) { return true; }

// Sets or clears the timer that Dawdle watches. A click beside the title's text clears a start
// still pending from an earlier click, and with the empty default text rectangle no click ever
// sets it.
void CDraggableArrayPane::IEHandleClick(Point where, short, long) {
    LongPt framePt;
    Point cell;
    Rect text;
    bool onText = false;
    if (CellUnder(where, &cell, &framePt)) {
        GetTextRect(cell, &text);
        onText = framePt.v >= text.top && framePt.v < text.bottom && framePt.h >= text.left &&
                 framePt.h < text.right;
    }
    fAutoInlineDeadline = onText ? TickCount() + kAutoInlineDelay : 0;
}

void CDraggableArrayPane::Dawdle(long* maxSleep) {
    if (fAutoInlineDeadline != 0 && !IsCurrentlyInlineEditing()) {
        UInt32 now = TickCount();
        if (now >= fAutoInlineDeadline) {
            // Zero means that no start is pending. It is reset before the edit starts, so that an
            // idle call made during the start does not toggle the edit again.
            ResetAutoInlineTimer();
            ToggleInlineEdit();
        } else if (maxSleep && *maxSleep > long(fAutoInlineDeadline - now)) {
            *maxSleep = long(fAutoInlineDeadline - now);
        }
    }
    CArrayPane::Dawdle(maxSleep);
}

void CDraggableArrayPane::AdjustCursor(Point where, RgnHandle mouseRgn) {
    CArrayPane::AdjustCursor(where, mouseRgn);
    bool moved = where.h != fLastCursorPoint.h || where.v != fLastCursorPoint.v;
    // A pending edit starts as soon as the mouse moves, without waiting for the deadline.
    if (CanInlineEdit() && fAutoInlineDeadline != 0 && !IsCurrentlyInlineEditing() && moved) {
        ToggleInlineEdit();
        ResetAutoInlineTimer();
    }
    fLastCursorPoint = where;
}

void CDraggableArrayPane::ToggleInlineEdit() {
    if (IsCurrentlyInlineEditing()) {
        StopInlineEdit(false);
        return;
    }
    // The selection must be a single row, and the edit goes to column 0 whichever column was
    // clicked.
    if (CanInlineEdit() && CountSelectedCells() == 1) StartInlineEdit(Point{GetFirstSelection(), 0});
}

void CDraggableArrayPane::PrepareInlineEdit(Point cell, LongPt* position) {
    Rect text;
    GetTextRect(cell, &text);
    position->v = text.top;
    position->h = text.left;
    if (fSupervisor) fSupervisor->NotifyClean(nullptr);
}

void CDraggableArrayPane::SetupInlineEditParams(SInlineParams& params) { params.client = this; }

void CDraggableArrayPane::StartInlineEdit(Point cell) {
    if (!CanInlineEdit()) return;
    // Scrolling comes first because the field's place is worked out below in window coordinates,
    // which a later scroll would make stale.
    ScrollToSelection();
    // An earlier edit must end before fEditedCell changes below, since its commit writes the title
    // to whatever cell that field names.
    StopInlineEdit(true);
    DestroyIE();
    ThemeFontID font = GetIEThemeFontID();
    short height = 0;
    // The field's height is that of a single space in the editing font, so it does not depend on
    // the title and an empty title still gets a full line.
    CFDraw::StringWidth(TCFString(" "), CFDrawContext(font), nullptr, &height);
    LongPt position;
    PrepareInlineEdit(cell, &position);
    LongRect cellPixels;
    GetCellRect(cell, &cellPixels);
    // Runs from the title's left edge almost to the cell's right edge: with the cell ending at 200
    // the field ends at 192, before the shift of one pixel below.
    LongRect edit{position.v, position.h, position.v + height, cellPixels.right - kEditRightInset};
    Rect bounds;
    FrameToWindR(&edit, &bounds);
    OffsetRect(&bounds, 1, 0);
    CWindow* window = GetWindow();
    if (!window) return;
    ControlFontStyleRec style{};
    style.flags = kControlUseFontMask;
    style.font = ThemeToControlFontID(font);
    ControlRef control = nullptr;
    TCFString title = GetIEItemTitle(cell);
    FailOSErr(CreateStaticTextControl(window->GetMacWindow(), &bounds, title.StringRef(), &style, &control));
    // View and cell are recorded before the editing client takes over, because commit and teardown
    // work from these two fields.
    fEditView = CHIView(control);
    fEditedCell = cell;
    SInlineParams params;
    SetupInlineEditParams(params);
    CInlineText start(fEditView, params, true);
}

// Ends the edit by storing the title in the cell recorded at the start, whatever is selected by
// now. A title that SetIEItemTitle refuses is answered with paramErr and the cell is not redrawn.
long CDraggableArrayPane::CommitInlineEditData(TCFString& text, const SInlineRefCon*, bool) {
    DestroyIE();
    if (!SetIEItemTitle(fEditedCell, text)) return paramErr;
    RefreshIEItem(fEditedCell);
    return noErr;
}

void CDraggableArrayPane::TearDownInlineEdit() {
    DestroyIE();
    CInlineEditClient::TearDownInlineEdit();
    // The field had the keyboard during the edit; the list takes it back so that the arrow keys
    // work on the rows again.
    BecomeGopher(true);
}

bool CDraggableArrayPane::InlineEditTabulator(const SInlineRefCon*, unsigned long modifiers) {
    if (!CanInlineEdit()) return true;
    // Remembered before the stop below, which ends the edit and would make the question answer
    // false.
    bool wasEditing = IsCurrentlyInlineEditing();
    // An edit that declines to close stays where it is, and the selection does not move.
    if (!StopInlineEdit(false)) return true;
    bool back = modifiers & shiftKey;
    EventRecord key{keyDown, 0, TickCount(), Point{0, 0}, EventModifiers(modifiers)};
    // The move to the neighbouring row is made as an arrow key press, so it follows the same rules
    // as one typed by the user. Shift turns it into an up arrow.
    DoKeyDown(back ? kUpArrowChar : kDownArrowChar, back ? kUpArrowKey : kDownArrowKey, &key);
    // No edit is running at this point, so the toggle opens one on the row now selected.
    if (wasEditing) ToggleInlineEdit();
    return true;
}

// With kill the answer is always true. Without it the edit may decline, so callers have to check
// the result before they move on.
bool CDraggableArrayPane::StopInlineEdit(bool kill) {
    if (!kill) return AskInlineEditToClose();
    KillInlineEdit();
    return true;
}

// Starting, committing and tearing down all come through here, so it may run several times for one
// edit; the null view makes the later calls do nothing.
void CDraggableArrayPane::DestroyIE() {
    if (fEditView.IsNull()) return;
    // The text goes with the reference its creation gave us, unless its
    // window already took it along.
    if (!fEditView.GetSuperview().IsNull()) DisposeControl(fEditView.Get());
    fEditView = CHIView();
}
