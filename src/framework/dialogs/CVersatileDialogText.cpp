/*
 * Adds a length limit, a replaceable filter and in-place width changes to a dialog text field.
 * Typed characters pass through the filter, then the limit, and then reach the base class. With
 * fInlineEdit set, typing, setting, inserting and edit commands each end in AdjustInlineWidth,
 * which measures the text and resizes the pane. AdjustTextWidth separately switches the text
 * engine between one long line and the visible interior around a click.
 */
#include "src/framework/dialogs/CVersatileDialogText.h"

#include "carbon/drawing/QuickDraw.h"
#include "carbon/processes/Sound.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/dialogs/CVersatileTextFilter.h"
#include "src/framework/text/TextScrap.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

constexpr UInt8 kBackspace = 8, kTab = 9, kReturn = 13, kFirstArrow = 28, kLastArrow = 31, kDelete = 127;
constexpr short kBeep = 1;
// Room for the insertion point after the last character.
constexpr long kInlineMargin = 2;

// Editing keys that no filter may change.
bool TakenAsIs(UInt8 c) { return c == kBackspace || (c >= kFirstArrow && c <= kLastArrow) || c == kDelete; }

// Characters counted against the maximum. Bytes from 0x80 up are letters
// of the system's encoding, not control characters.
bool CountsAgainstLimit(UInt8 c) { return c == kTab || c == kReturn || c >= 32; }

} // namespace

CVersatileDialogText::~CVersatileDialogText() = default;

// With 30 characters of which 5 are selected, adding 1 gives 30 + 1 - 5 = 26. The unsigned
// comparison turns a negative fMaxLength into a huge number, which is how it comes to mean no
// limit.
bool CVersatileDialogText::TooManyCharacters(long added) {
    long start, end;
    GetSelection(&start, &end);
    auto after = static_cast<unsigned long>(GetLength() + added - (end - start));
    return after > static_cast<unsigned long>(fMaxLength);
}

char CVersatileDialogText::ConvertChar(char ch) { return fFilter ? fFilter->ConvertChar(this, ch) : ch; }

bool CVersatileDialogText::Validate() { return fFilter ? fFilter->Validate(this) : CDialogText::Validate(); }

// --- Typing and editing

void CVersatileDialogText::TypeChar(char theChar, short modifiers) {
    if (modifiers & cmdKey) return;
    auto c = UInt8(theChar);
    bool asIs = TakenAsIs(c);
    // Conversion comes before the limit check, so the limit judges the character that would really
    // be typed, and a filter's 0 drops it without a beep.
    if (!asIs) c = UInt8(ConvertChar(theChar));
    if (c == 0) return;
    if (CountsAgainstLimit(c)) {
        if (TooManyCharacters(1)) {
            SysBeep(kBeep);
            return;
        }
    } else if (!asIs) {
        // A control character that is no editing key, such as 27, is dropped silently.
        return;
    }
    CDialogText::TypeChar(char(c), modifiers);
    if (fInlineEdit) AdjustInlineWidth(true);
}

void CVersatileDialogText::SetTextString(const TCFString& text) {
    CDialogText::SetTextString(text);
    if (fInlineEdit) AdjustInlineWidth(true);
}

void CVersatileDialogText::InsertTextString(const TCFString& text, bool redraw) {
    CDialogText::InsertTextString(text, redraw);
    if (fInlineEdit) AdjustInlineWidth(true);
}

void CVersatileDialogText::PerformEditCommand(long command) {
    // The check uses the size of the scrap's text and runs before the base class changes anything,
    // so a refused paste leaves the selection intact.
    if (command == kPasteCommand && TooManyCharacters(TextScrap::DataSize('TEXT'))) {
        SysBeep(kBeep);
        return;
    }
    CDialogText::PerformEditCommand(command);
    if (fInlineEdit) AdjustInlineWidth(true);
}

// --- In-place editing

void CVersatileDialogText::AdjustInlineWidth(bool redraw) {
    // The font calls below act on the current port, so the field's own port has to be prepared
    // first.
    Prepare();
    const TERec& te = **fMacTE;
    TextFont(te.txFont);
    TextSize(te.txSize);
    TextFace(Style(te.txFace));
    long width = std::max(1L, CFDraw::StringWidth(GetTextString(), CFDrawContext(kThemeCurrentPortFont)) + kInlineMargin);
    TextFace(normal);

    if (fEnclosure) {
        LongRect enclosure;
        fEnclosure->GetFrame(&enclosure);
        LongPt place{fFrame.top, fFrame.left};
        FrameToEncl(&place);
        // A field starting at 250 in an enclosure that ends at 300 gets at most 50 pixels, even if
        // its text asks for 42 + 20.
        width = std::min(width, enclosure.right - long(place.h));
    }
    long delta = width - (fFrame.right - fFrame.left);
    if (delta == 0) return;

    // Just the right edge moves; delta is negative when the text got shorter.
    Rect change{0, 0, 0, short(delta)};
    ChangeSize(&change, redraw);
    // Listeners hear of the change after the pane has its new size. The pointer is to a local
    // variable, so it holds good only during the call.
    BroadcastChange(kInlineWidthChanged, &delta);
    if (!redraw) return;
    Prepare();
    RefreshBorder();
    Refresh();
    if (CWindow* window = GetWindow(); window && ReallyVisible()) window->Update();
}

// The text engine's rectangles follow the interior as CalcTERects makes
// them, without laying the lines out again: a click lands on the lines the
// user sees.
void CVersatileDialogText::AdjustTextWidth(bool forClick) {
    if (!fInlineEdit) return;
    Prepare();
    // A line width of 0 makes the text end at the interior's right edge below; 4000 keeps it on
    // one line.
    fLineWidth = forClick ? 0 : kOneLineWidth;
    LongRect interior;
    FollowTextPosition(&interior);
    TERec& te = **fMacTE;
    te.destRect.right = short(fLineWidth > 0 ? te.destRect.left + fLineWidth : interior.right);
    te.viewRect = Rect{short(interior.top), short(interior.left), short(interior.bottom), short(interior.right)};
}

// --- Pane

void CVersatileDialogText::Draw(Rect* area) {
    // A bordered field that takes no clicks draws nothing here. Otherwise CEditText draws
    // directly, bypassing CDialogText.
    if (!GetWantsClicks() && fBorder) return;
    CEditText::Draw(area);
}

bool CVersatileDialogText::BecomeGopher(bool becoming) {
    // The notice goes out before the base class is asked, so listeners get it even if the base
    // class then refuses.
    if (!becoming) BroadcastChange(kInlineResigned, nullptr);
    return CDialogText::BecomeGopher(becoming);
}

void CVersatileDialogText::DoClick(Point hitPt, short modifiers, long when) {
    Prepare();
    // The click layout must be in place before the base class handles the click, and the one-line
    // layout comes back afterwards.
    AdjustTextWidth(true);
    CDialogText::DoClick(hitPt, modifiers, when);
    AdjustTextWidth(false);
}

bool CVersatileDialogText::AutoScroll(const LongPt* mouse) {
    if (fInlineEdit) return false;
    return CDialogText::AutoScroll(mouse);
}
