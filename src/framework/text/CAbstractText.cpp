/*
 * Routes keys, commands and menu updates of a text pane to the text operations its subclasses
 * implement. Edit and style commands end the current typing, make a task, announce it up the chain
 * and then run it, while successive keys go to one shared typing task. fTypingTask is the task
 * that may still take keys and fLastTask the one made last; both are cleared together when typing
 * can't go on. Scrolling, pagination and whole-line fitting rest on the subclass's line measures,
 * where FindLine counts from 0 and GetHeight from 1.
 */
#include "src/framework/text/CAbstractText.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/menus/Menus.h"
#include "carbon/processes/Sound.h"
#include "src/framework/text/TextScrap.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CTextEditTask.h"
#include "src/framework/text/CTextStyleTask.h"
#include "src/framework/views/CScrollPane.h"

#include <algorithm>
#include <cstring>

short CAbstractText::cFirstTaskIndex = 0;

namespace {

enum : Byte {
    kHomeKey = 115,
    kPageUpKey = 116,
    kEndKey = 119,
    kPageDownKey = 121,
    // The four arrow codes are consecutive, so one range test covers them.
    kFirstArrowKey = 123,
    kLastArrowKey = 126,
};
enum : short { kFontMenu = 10, kSizeMenu = 11, kStyleMenu = 12 };
enum : long { kPlainCommand = 30, kFirstFaceCommand = 31, kLastFaceCommand = 37 };

short TemplateWord(const char* data, size_t offset) {
    return short(ReadBE16(reinterpret_cast<const UInt8*>(data) + offset));
}

// The menu of a command an item without a number sends: -(menu × 65536 + item).
short MenuOfCommand(long command) { return command < 0 ? short(-command >> 16) : 0; }

// A negative command carries its menu in the high word: item 3 of the Font menu sends -(10 × 65536
// + 3) = -655363, and negating and shifting by 16 gives 10 again. Numbered commands are matched by
// range instead.
bool IsStyleCommand(long command) {
    short menu = MenuOfCommand(command);
    return menu == kFontMenu || menu == kSizeMenu || (command >= kPlainCommand && command <= kLastFaceCommand) ||
           (command >= 40 && command <= 42) || (command >= 50 && command <= 52);
}

} // namespace

short AdjustHeightForSmoothFont(CView* /*view*/, short height) { return height; }

long FindItemCmd(short menuID, const TCFString& text) {
    if (!gBartender) return 0;
    short item = gBartender->FindItemText(menuID, text);
    return item ? gBartender->FindCmdNumber(menuID, item) : 0;
}

CAbstractText::CAbstractText() {
    SetWantsClicks(true);
    SetCanBeGopher(true);
}

// The application deletes the task this pane made last; the task's own
// destructor then clears the pane's references, while they still exist.
CAbstractText::~CAbstractText() {
    if (fLastTask || fTypingTask) NotifyClean(nullptr);
    fTypingTask = nullptr;
    fLastTask = nullptr;
}

void CAbstractText::IAbstractText(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                  short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                  short lineWidth) {
    IPanorama(enclosure, supervisor, width, AdjustHeightForSmoothFont(enclosure, height), hPlace, vPlace, hSizing,
              vSizing);
    fLineWidth = lineWidth;
    fHorizontalScroll = false;
}

void CAbstractText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPanorama::IViewTemp(enclosure, supervisor, data);
    // The words at offsets 38 to 44 follow the panorama's part, so data must hold at least 46
    // bytes.
    fLineWidth = TemplateWord(data, 38);
    short flags = TemplateWord(data, 40);
    // Only the flag is set here; the frame itself is cut when SetWholeLines runs, as it does after
    // each ResizeFrame.
    fWholeLines = (flags & 0x0100) != 0;
    fHorizontalScroll = (flags & 0x0200) != 0;
    bool editable = TemplateWord(data, 42) != 0;
    bool stylable = TemplateWord(data, 44) != 0;
    // Whether the text is selectable is not in these words, so the pane's present click setting is
    // passed back in. If that is off, Specify turns editing and styling off too.
    Specify(editable, GetWantsClicks(), stylable);
}

// --- Keys

void CAbstractText::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // Command keys and the scrolling keys are handled before the editable test, so a read-only
    // text can still be scrolled from the keyboard.
    if ((event && (event->modifiers & cmdKey)) || keyCode == kHomeKey || keyCode == kPageUpKey ||
        keyCode == kPageDownKey) {
        CPanorama::DoKeyDown(theChar, keyCode, event);
        return;
    }
    if (keyCode == kEndKey) {
        ScrollToEnd();
        return;
    }
    if (!fEditable) return;
    if (keyCode >= kFirstArrowKey && keyCode <= kLastArrowKey) {
        // Arrow keys move the selection directly and make no task, so they add no undo step of
        // their own.
        TypeChar(theChar, event ? event->modifiers : 0);
        SelectionChanged();
        return;
    }
    // A typing task that can take no more keys is let go, and the block below makes a new one for
    // this key. Otherwise the key joins the existing task, so a run of typing forms one task.
    if (fTypingTask && !fTypingTask->CanStillType()) {
        Notify(nullptr);
        fTypingTask = nullptr;
        fLastTask = nullptr;
    }
    if (!fTypingTask) {
        CTextEditTask* task = MakeEditTask(CTextEditTask::kTyping);
        if (!task) return;
        fLastTask = task;
        fTypingTask = task;
        Notify(task);
    }
    fTypingTask->DoTyping(theChar, keyCode, event);
}

void CAbstractText::DoAutoKey(char theChar, Byte keyCode, EventRecord* event) {
    if (event && (event->modifiers & cmdKey)) return;
    DoKeyDown(theChar, keyCode, event);
}

void CAbstractText::ScrollToEnd() {
    if (!fScrollPane) return;
    long h, v;
    GetExtent(&h, &v);
    // An extent of 100 with a span of 20 scrolls to 80; a text shorter than the pane stays at 0.
    LongPt end{SInt32(std::max(0L, v - fScrollPane->GetVSpan())), 0};
    ScrollTo(&end, true);
}

// --- Commands

void CAbstractText::DoCommand(long command) {
    switch (command) {
    case kCutCommand:
    case kPasteCommand:
    case kClearCommand:
        // A read-only text beeps for the commands that would change it, while Copy enters below
        // this test and still works.
        if (!fEditable) {
            SysBeep(3);
            return;
        }
        [[fallthrough]];
    case kCopyCommand:
        DoEditCommand(command);
        return;
    case kSelectAllCommand:
        Prepare();
        SelectAll(true);
        SelectionChanged();
        return;
    default:
        break;
    }
    if (IsStyleCommand(command)) {
        // A style command stops here even when the text is not stylable; it is not passed on to
        // the panorama.
        if (fStylable) DoStyleCommand(command);
        return;
    }
    CPanorama::DoCommand(command);
}

void CAbstractText::DoEditCommand(long command) {
    // Typing ends first, so the next key starts a task of its own instead of joining one that is
    // older than this command.
    EndTyping();
    CTextEditTask* task = MakeEditTask(command);
    if (!task) return;
    fLastTask = task;
    // Copy leaves the text as it was, so it is announced with NotifyClean and the commands that
    // edit with Notify.
    if (command == kCopyCommand)
        NotifyClean(task);
    else
        Notify(task);
    task->Do();
}

void CAbstractText::DoStyleCommand(long command) {
    EndTyping();
    CTextStyleTask* task = MakeStyleTask(command);
    if (!task) return;
    fLastTask = task;
    Notify(task);
    task->Do();
}

CTextEditTask* CAbstractText::MakeEditTask(long command) {
    auto* task = new CTextEditTask;
    try {
        // Any failure during setup deletes the half-made task and answers null, on which the
        // callers drop the key or command without an error.
        task->ITextEditTask(this, command, cFirstTaskIndex);
    } catch (...) {
        delete task;
        return nullptr;
    }
    return task;
}

CTextStyleTask* CAbstractText::MakeStyleTask(long command) {
    auto* task = new CTextStyleTask;
    try {
        // Five names, for typing, Cut, Copy, Paste and Clear, come before the style names, so a
        // first index of 1 gives 6. An index of 0 means no names and must stay 0.
        task->ITextStyleTask(this, command, cFirstTaskIndex > 0 ? short(cFirstTaskIndex + 5) : short(0));
    } catch (...) {
        delete task;
        return nullptr;
    }
    return task;
}

// --- Menus

void CAbstractText::UpdateMenus() {
    CPanorama::UpdateMenus();
    if (!gBartender) return;
    if (GetWantsClicks()) gBartender->EnableCmd(kSelectAllCommand);
    long start, end;
    GetSelection(&start, &end);
    if (start != end) {
        gBartender->EnableCmd(kCopyCommand);
        if (fEditable) {
            gBartender->EnableCmd(kCutCommand);
            gBartender->EnableCmd(kClearCommand);
        }
    }
    if (fEditable && TextScrap::DataSize('TEXT') > 0) gBartender->EnableCmd(kPasteCommand);
    if (!fStylable) return;
    short mode = doFont | doFace | doSize;
    TextStyle style{};
    // The mode goes in as a request and comes back with only the attributes shared by the whole
    // selection, so a mixed font, size or face gets no check mark. Face bit n belongs to command
    // 31 + n: a face of 3 checks 31 and 32, and a face of 0 checks 30.
    GetTextStyle(&mode, &style);
    CheckFontAndSize(style, mode);
    if (mode & doFace) {
        if (style.tsFace == 0)
            gBartender->CheckMarkCmd(kPlainCommand, true);
        else
            for (long command = kFirstFaceCommand; command <= kLastFaceCommand; ++command)
                if (style.tsFace & (1 << (command - kFirstFaceCommand))) gBartender->CheckMarkCmd(command, true);
    }
    if (long align = GetAlignCmd()) gBartender->CheckMarkCmd(align, true);
    if (long spacing = GetSpacingCmd()) gBartender->CheckMarkCmd(spacing, true);
}

// The menus are searched only when the font or the size differs from the
// last update's.
void CAbstractText::CheckFontAndSize(const TextStyle& style, short mode) {
    if (mode & doFont) {
        if (style.tsFont != fFontNumberSeen) {
            Str255 name;
            GetFontName(style.tsFont, name);
            // A result of 0 is remembered too, so a font that has no menu item is not searched for
            // at every update.
            fFontCmdSeen = FindItemCmd(kFontMenu, TCFString(name));
            fFontNumberSeen = style.tsFont;
        }
        if (fFontCmdSeen) gBartender->CheckMarkCmd(fFontCmdSeen, true);
    }
    if (mode & doSize) {
        // Size 0 stands for the default and is shown as 12. As size is then never 0, the initial
        // fSizeSeen of 0 makes the first update search the menu.
        short size = style.tsSize ? style.tsSize : short(12);
        if (size != fSizeSeen) {
            fSizeCmdSeen = FindItemCmd(kSizeMenu, TCFString::Int(size));
            fSizeSeen = size;
        }
        if (fSizeCmdSeen) gBartender->CheckMarkCmd(fSizeCmdSeen, true);
    }
}

// --- Gopher and cursor

bool CAbstractText::BecomeGopher(bool becoming) {
    // A refusal returns before activation or menus are touched, so the pane's state still matches
    // its role.
    if (!CBureaucrat::BecomeGopher(becoming)) return false;
    if (becoming)
        Activate();
    else
        Deactivate();
    if (fStylable && gBartender)
        for (short menu : {kFontMenu, kSizeMenu, kStyleMenu}) {
            if (becoming)
                gBartender->EnableMenu(menu);
            else
                gBartender->DisableMenu(menu);
        }
    return true;
}

void CAbstractText::AdjustCursor(Point where, RgnHandle mouseRgn) {
    if (GetWantsClicks() && gIBeamCursor)
        SetCursor(*gIBeamCursor);
    else
        CPanorama::AdjustCursor(where, mouseRgn);
}

// --- Text

void CAbstractText::SetTextString(const TCFString& text) {
    Str255 bytes;
    text.PString(bytes, 255);
    SetTextString(bytes);
}

void CAbstractText::SetTextString(ConstStr255Param text) {
    SetTextPtr(reinterpret_cast<const char*>(text + 1), text[0]);
}

void CAbstractText::SetTextHandle(Handle text) {
    // The block must not move while SetTextPtr reads through the raw pointer. The old state is put
    // back rather than simply unlocking, so a handle the caller had locked stays locked.
    SInt8 state = HGetState(text);
    HLock(text);
    SetTextPtr(*text, GetHandleSize(text));
    HSetState(text, state);
}

void CAbstractText::InsertTextHandle(Handle text, bool redraw) {
    SInt8 state = HGetState(text);
    HLock(text);
    InsertTextPtr(*text, GetHandleSize(text), redraw);
    HSetState(text, state);
}

void CAbstractText::InsertTextString(const TCFString& text, bool redraw) {
    Str255 bytes;
    text.PString(bytes, 255);
    InsertTextPtr(reinterpret_cast<const char*>(bytes + 1), bytes[0], redraw);
}

void CAbstractText::Specify(bool editable, bool selectable, bool stylable) {
    fEditable = selectable && editable;
    fStylable = selectable && stylable;
    SetWantsClicks(selectable);
    SetCanBeGopher(selectable);
}

void CAbstractText::GetSpecification(bool* editable, bool* selectable, bool* stylable) const {
    *editable = fEditable;
    *selectable = GetWantsClicks();
    *stylable = fStylable;
}

void CAbstractText::SetFontName(ConstStr255Param name) {
    short font = -1;
    GetFNum(name, &font);
    if (font >= 0) SetFontNumber(font);
}

// The script is Roman only: a character is one byte.
void CAbstractText::GetCharBefore(long* offset, Str255 character) {
    Handle text = GetTextHandle();
    character[0] = 0;
    if (*offset <= 0 || !text || GetLength() == 0) return;
    *offset = std::min(*offset, GetLength()) - 1;
    character[0] = 1;
    character[1] = UInt8((*text)[*offset]);
}

// Offset 3 in a text of 4 bytes yields the last byte and moves to 4, where the next call answers
// an empty string. A loop can therefore stop on length 0.
void CAbstractText::GetCharAfter(long* offset, Str255 character) {
    Handle text = GetTextHandle();
    character[0] = 0;
    if (*offset < 0 || *offset >= GetLength() || !text) return;
    character[0] = 1;
    character[1] = UInt8((*text)[*offset]);
    ++*offset;
}

// --- Selection

void CAbstractText::SelectionChanged() {
    BroadcastChange(kSelectionChanged, nullptr);
    if (fTypingTask) fTypingTask->SelectionChanged();
}

void CAbstractText::SelectAll(bool redraw) { SetSelection(0, GetLength(), redraw); }

void CAbstractText::ScrollToSelection() {
    long start, end;
    GetSelection(&start, &end);
    // The line numbers count from 0, so the + 1 below turns them into GetHeight's numbering from
    // 1.
    long firstLine = FindLine(start);
    long lastLine = start == end ? firstLine : FindLine(end);
    long visible = fFrame.bottom - fFrame.top;
    long firstBottom = GetHeight(0, firstLine + 1);
    long lastTop = lastLine > 0 ? GetHeight(0, lastLine) : 0;
    LongPt position = fPosition;
    long top = fPosition.v * fVScale;
    if (GetNumLines() < 2)
        position.v = 0;
    else if (firstBottom >= top + visible)
        position.v = SInt32((firstBottom - visible) / fVScale);
    else if (lastTop < top)
        position.v = SInt32(lastTop / fVScale);
    if (fHorizontalScroll) {
        LongPt point;
        // The end of the selection is followed when its line is now at the top, otherwise the
        // start. A point at 500 in a frame 300 wide with a scale of 10 scrolls to 20; one within
        // the first 300 pixels scrolls back to 0.
        GetCharPoint(position.v * fVScale == lastTop ? end : start, &point);
        position.h = SInt32(std::max(0L, long(point.h - (fFrame.right - fFrame.left)) / fHScale));
    }
    // When nothing moves, this returns before the selection is needlessly hidden and shown.
    // Otherwise it is hidden for the length of the scroll and redrawn at its new place.
    if (position.h == fPosition.h && position.v == fPosition.v) return;
    HideSelection(true, false);
    ScrollTo(&position, true);
    HideSelection(false, true);
}

// --- Geometry and printing

void CAbstractText::ResizeFrame(const Rect* delta) {
    CPanorama::ResizeFrame(delta);
    // Applied again after each resize, because the new height may hold a different number of whole
    // lines.
    SetWholeLines(fWholeLines);
}

void CAbstractText::Paginate(CPrinter* printer, short pageWidth, short pageHeight) {
    if (fFixedLineHeights) {
        long line = std::max(1L, Get1Height(1));
        // The page is cut to a multiple of the line height so that no line is split: 700 with
        // lines of 11 becomes 693. A page lower than one line still gets one, and the minimum of 1
        // above prevents division by zero.
        CPanorama::Paginate(printer, pageWidth, short(std::max(line, pageHeight / line * line)));
        return;
    }
    printer->ResetPagination();
    printer->SetStripWidth(1, pageWidth);
    short strip = 1;
    long pageTop = 0, top = 0;
    for (long line = 1, lines = GetNumLines(); line <= lines; ++line) {
        long height = Get1Height(line);
        // The break goes above the line that would overflow: three lines of 40 on a page of 100
        // break at 80, and the last page closes at 120. The second test lets a line taller than
        // the page start on it instead of leaving an empty page before it.
        if (top + height > pageTop + pageHeight && top > pageTop) {
            printer->SetVertPageBreak(strip++, top);
            pageTop = top;
        }
        top += height;
    }
    if (top > pageTop) printer->SetVertPageBreak(strip, top);
}

// --- Whole lines

void CAbstractText::SetWholeLines(bool wholeLines) {
    fWholeLines = wholeLines;
    // The full height is restored first, so repeated calls never cut an already cut frame, and
    // WholeLinesHeight may read this bottom edge. The aperture depends on the frame and is
    // computed last.
    fFrame.bottom = fFrame.top + fHeight;
    if (wholeLines) fFrame.bottom = fFrame.top + WholeLinesHeight(fHeight);
    CalcAperture();
}

long CAbstractText::WholeLinesHeight(long frameHeight) {
    if (fFixedLineHeights) {
        long line = Get1Height(1);
        if (line <= 0) return frameHeight;
        // A height of 25 with lines of 11 gives 22. A height of 8 gives 11, as one line is kept
        // even when it does not fit.
        return std::max(1L, frameHeight / line) * line;
    }
    LongPt topLeft{fFrame.top, fFrame.left}, bottomLeft{fFrame.bottom, fFrame.left};
    // With varying heights, the lines at the frame's top and bottom edges are found, then lines
    // are dropped from the end until the rest fit. The first line is kept whatever its height.
    long first = FindLine(GetCharOffset(&topLeft)) + 1;
    long last = FindLine(GetCharOffset(&bottomLeft)) + 1;
    while (last > first && GetHeight(first, last) > frameHeight) --last;
    return GetHeight(first, last);
}
