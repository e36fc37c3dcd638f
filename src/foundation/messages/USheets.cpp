/*
 * Runs an alert sheet in its own event loop until one of its buttons has recorded a command. Keys
 * go through TypeKey and clicks through ClickAt; both end in Click, which simulates a press on the
 * button's control. The loop then finds the command in the sheet window, and ResultOf turns it
 * into 1, 2 or 3. CreateKeyMapping prepares the letter keys that TypeKey compares with.
 */
#include "src/foundation/messages/USheets.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/events/Events.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/system/UEvents.h"

namespace {

constexpr UInt8 kReturnChar = 13;
constexpr UInt8 kEnterChar = 3;
constexpr UInt8 kEscapeChar = 27;

UInt8 KeyOf(UInt8 c) {
    // The distance between the ASCII cases is 32: 'e' is 101 and becomes 69, 'E'. Mapping and
    // typed key both pass through here, so case does not matter.
    return (c >= 'a' && c <= 'z') ? UInt8(c - 32) : c;
}

void Click(DialogRef dialog, DialogItemIndex item) {
    ControlRef button = nullptr;
    // Item 0 means that the dialog has no such button, and the key then does nothing.
    if (item && GetDialogItemAsControl(dialog, item, &button) == noErr)
        HIViewSimulateClick(button, kControlButtonPart, 0, nullptr);
}

// A key typed on the sheet: Return and Enter the default button, Escape and
// Command-period the cancel button, a mapped letter its button.
void TypeKey(DialogRef dialog, const tKeyMapping* mapping, const EventRecord& event) {
    UInt8 c = UInt8(event.message & charCodeMask);
    if (c == kReturnChar || c == kEnterChar) return Click(dialog, GetDialogDefaultItem(dialog));
    if (c == kEscapeChar || UEvents::IsCancelEvent(&event)) return Click(dialog, GetDialogCancelItem(dialog));
    // An unused position holds 0 in the mapping, so a character of 0 must not get as far as the
    // comparison.
    if (!mapping || c == 0) return;
    for (DialogItemIndex position = 1; position <= 3; ++position) {
        // The position doubles as the dialog item number, so the mapped buttons have to be items 1
        // to 3 in that order. If two share a letter, the lower position wins.
        if (mapping->key[position] == KeyOf(c)) return Click(dialog, position);
    }
}

// A click on the sheet's button chooses it; a click on any other window is
// answered with a beep, the sheet being modal.
void ClickAt(DialogRef dialog, WindowRef sheet, Point global) {
    Rect bounds;
    if (GetWindowBounds(sheet, kWindowContentRgn, &bounds) != noErr) return;
    bool inside = global.v >= bounds.top && global.v < bounds.bottom && global.h >= bounds.left &&
                  global.h < bounds.right;
    if (!inside) return SysBeep(1);
    // Item rectangles are relative to the sheet's content. With bounds at top 100 and left 200, a
    // click at v 130, h 250 becomes 30, 50.
    Point local{short(global.v - bounds.top), short(global.h - bounds.left)};
    for (DialogItemIndex item = 1; item <= CountDITL(dialog); ++item) {
        DialogItemType kind = 0;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, item, &kind, &handle, &box);
        // The exact comparison of the kind passes over disabled buttons, whose kind carries an
        // extra bit.
        if (kind == kButtonDialogItem && local.v >= box.top && local.v < box.bottom && local.h >= box.left &&
            local.h < box.right)
            return Click(dialog, item);
    }
}

short ResultOf(UInt32 command) {
    switch (command) {
    case kHICommandOK:
        return 1;
    case kHICommandOther:
        return 2;
    // The cancel command and any other one count as cancel.
    default:
        return 3;
    }
}

} // namespace

tKeyMapping CreateKeyMapping(const std::vector<tAlertItemInfo>& buttons, short defaultItem,
                             short cancelItem) {
    tKeyMapping mapping;
    for (size_t i = 0; i < buttons.size() && i < 3; ++i) {
        const tAlertItemInfo& button = buttons[i];
        // A skipped button still uses up its position. With "Burn" as default, "Erase" and
        // "Cancel" as cancel item, only key[2] is set, to 'E'.
        if (button.itemNumber == defaultItem || button.itemNumber == cancelItem || button.text.IsEmpty())
            continue;
        unsigned short first = 0;
        button.text.Unicode(1, &first);
        // A title that starts outside ASCII gets no key, since one typed byte could not be matched
        // with it.
        mapping.key[i + 1] = first < 0x80 ? KeyOf(UInt8(first)) : 0;
    }
    return mapping;
}

bool USheets::UsingSheets() {
    return UCarbon::RunningOnX();
}

short USheets::RunModalSheetWindow(WindowRef sheet, const tKeyMapping* mapping, WindowRef parent) {
    // Fetched first, because the loop and the final disposal work on the dialog, not on the
    // window.
    DialogRef dialog = GetDialogFromWindow(sheet);
    OSStatus status = ShowSheetWindow(sheet, parent);
    if (status != noErr) LException::Throw(status);
    UInt32 command = 0;
    while (!GetSheetWindowChosenCommand(sheet, &command)) {
        // The workers run meanwhile; the sheet takes the keys typed and,
        // shown on a screen, the clicks.
        LXThreadYield();
        EventRecord event{};
        EventMask taken = keyDownMask | autoKeyMask | (GetWindowPort(sheet) ? mDownMask : 0);
        if (!GetNextEvent(taken, &event))
            UEvents::Wait(1);
        else if (event.what == mouseDown)
            ClickAt(dialog, sheet, event.where);
        else
            TypeKey(dialog, mapping, event);
    }
    HideSheetWindow(sheet);
    DisposeDialog(dialog);
    // Uses the command copied by the loop, as the sheet no longer exists at this point.
    return ResultOf(command);
}
