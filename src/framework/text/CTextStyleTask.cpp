/*
 * Carries out one style command on a text pane and reverses it. Do saves the present style,
 * alignment and spacing, decodes the command number and notes in fWhatChanged what kind of change
 * it made. Undo uses that note to put back just the one attribute, and keeps the state it replaced
 * so that the next call swaps again. SaveStyle and RestoreStyle are virtual, so a subclass can
 * save something richer than a single style.
 */
#include "src/framework/text/CTextStyleTask.h"

#include "carbon/menus/Menus.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CAbstractText.h"

namespace {

enum : short { kFontMenu = 10, kSizeMenu = 11 };
enum : long { kPlainCommand = 30, kFirstFaceCommand = 31, kLastFaceCommand = 37 };

// The text of the item a negative command stands for: -(menu × 65536 + item).
bool ItemTextOf(long command, short menuID, Str255 text) {
    // Item 3 of menu 11 arrives as -720899: negated, its high half is 11 and its low half 3.
    if (command >= 0 || short(-command >> 16) != menuID || !gBartender) return false;
    MenuRef menu = gBartender->FindMacMenu(menuID);
    if (!menu) return false;
    GetMenuItemText(menu, MenuItemIndex(-command & 0xFFFF), text);
    return true;
}

short DecimalOf(ConstStr255Param text) {
    long value = 0;
    // Reads the Pascal string from index 1 and stops at the first character that is no digit: "12
    // pt" gives 12, and text without a leading digit gives 0.
    for (short i = 1; i <= text[0] && text[i] >= '0' && text[i] <= '9'; ++i) value = value * 10 + (text[i] - '0');
    return short(value);
}

} // namespace

CTextStyleTask::~CTextStyleTask() {
    if (fText && fText->GetLastTask() == this) fText->SetLastTask(nullptr);
}

void CTextStyleTask::ITextStyleTask(CAbstractText* text, long styleCommand, short nameIndex) {
    ITask(nameIndex);
    fText = text;
    fStyleCommand = styleCommand;
}

void CTextStyleTask::Do() {
    // Has to come before the command is carried out, or Undo would have the new style to go back
    // to.
    SaveStyle();
    fSavedAlignCmd = fText->GetAlignCmd();
    fSavedSpacingCmd = fText->GetSpacingCmd();
    long command = fStyleCommand;
    Str255 item;
    fWhatChanged = 0;
    if (ItemTextOf(command, kSizeMenu, item)) {
        fText->SetFontSize(DecimalOf(item));
        fWhatChanged = kSizeChange;
    } else if (ItemTextOf(command, kFontMenu, item)) {
        fText->SetFontName(item);
        fWhatChanged = kFontChange;
    } else if (command == kPlainCommand) {
        fText->SetFontStyle(0);
        fWhatChanged = kFaceChange;
    } else if (command >= kFirstFaceCommand && command <= kLastFaceCommand) {
        // Consecutive commands stand for consecutive face bits: 31 gives 1, 33 gives 4 and 37
        // gives 64.
        fText->SetFontStyle(short(1 << (command - kFirstFaceCommand)));
        fWhatChanged = kFaceChange;
    } else if (command >= 40 && command <= 42) {
        fText->SetAlignCmd(command);
        fWhatChanged = kAlignChange;
    } else if (command >= 50 && command <= 52) {
        fText->SetSpacingCmd(command);
        fWhatChanged = kSpacingChange;
    }
}

void CTextStyleTask::SaveStyle() {
    short mode = doAll;
    TextStyle style{};
    fText->GetTextStyle(&mode, &style);
    fSavedFont = style.tsFont;
    fSavedFace = style.tsFace;
    fSavedSize = style.tsSize;
    fSavedColor = style.tsColor;
}

// What the text has now becomes the saved state, so that the next call
// (Redo calls Undo) swaps back.
void CTextStyleTask::Undo() {
    CTask::Undo();
    fText->Prepare();
    short mode = doAll;
    TextStyle present{};
    fText->GetTextStyle(&mode, &present);
    long align = fText->GetAlignCmd(), spacing = fText->GetSpacingCmd();
    // Still needs the old saved values, so the present ones wait in locals until it is done.
    RestoreStyle();
    fSavedFont = present.tsFont;
    fSavedFace = present.tsFace;
    fSavedSize = present.tsSize;
    fSavedColor = present.tsColor;
    fSavedAlignCmd = align;
    fSavedSpacingCmd = spacing;
}

// Plain cleared every bit and has nothing to toggle back.
void CTextStyleTask::RestoreStyle() {
    switch (fWhatChanged) {
    case kFontChange:
        // Do sets the font by its menu name, but the saved style holds a number, so the way back
        // goes by number.
        fText->SetFontNumber(fSavedFont);
        break;
    case kFaceChange:
        // Sends the same bit again, which relies on SetFontStyle toggling it.
        if (fStyleCommand != kPlainCommand) fText->SetFontStyle(short(1 << (fStyleCommand - kFirstFaceCommand)));
        break;
    case kSizeChange:
        fText->SetFontSize(fSavedSize);
        break;
    case kAlignChange:
        fText->SetAlignCmd(fSavedAlignCmd);
        break;
    case kSpacingChange:
        fText->SetSpacingCmd(fSavedSpacingCmd);
        break;
    default:
        break;
    }
}
