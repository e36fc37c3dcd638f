/*
 * Presents notes, alerts and sheets and turns the user's choice into a result. Each of them goes
 * through SetupAlert first, which sees to the front process, the cursor and the timeout. Alerts
 * and notes then run with AlertFilter, which handles keys, passes update and idle events to the
 * current messenger and answers when the timeout has passed. The timeout is a static shared by
 * SetupAlert and the filter, so it must be set before the alert runs.
 */
#include "src/foundation/messages/CMessenger.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/Sheets.h"
#include "carbon/dialogs/StandardAlerts.h"
#include "src/foundation/messages/AlertBuilding.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/system/UCarbon.h"
#include "src/foundation/system/UEvents.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/messages/USheets.h"

#include <vector>

ModalFilterUPP CMessenger::cAlertFilterUPP = nullptr;
std::atomic<UInt32> CMessenger::cAlertTimeout{0};

namespace {

constexpr UInt8 kReturnChar = 13;
constexpr UInt8 kEnterChar = 3;
constexpr UInt8 kEscapeChar = 27;
// Five seconds at 60 ticks a second.
constexpr UInt32 kRefusedAlertTicks = 300;
constexpr unsigned long kButtonFlashTicks = 8;
constexpr DialogItemIndex kLastShortcutItem = 4;

bool IsEnabledButton(DialogRef dialog, DialogItemIndex item) {
    DialogItemType kind = 0;
    Handle handle = nullptr;
    Rect box;
    GetDialogItem(dialog, item, &kind, &handle, &box);
    // The kind is compared with its disabled bit still in place, so a disabled button does not
    // match.
    return kind == kButtonDialogItem;
}

// A letter typed chooses the button whose title begins with it, unless that
// button is the default or the cancel button (those have their own keys).
DialogItemIndex ShortcutItem(DialogRef dialog, UInt8 c, DialogItemIndex defaultItem,
                             DialogItemIndex cancelItem) {
    // Codes from 97 up drop by 32, so o (111) becomes O (79). The title's first letter is compared
    // as it stands.
    if (c >= 97) c = UInt8(c - 32);
    for (DialogItemIndex item = 1; item <= kLastShortcutItem; ++item) {
        if (item == defaultItem || item == cancelItem || !IsEnabledButton(dialog, item)) continue;
        DialogItemType kind;
        Handle handle = nullptr;
        Rect box;
        GetDialogItem(dialog, item, &kind, &handle, &box);
        Str255 title;
        GetDialogItemText(handle, title);
        // The length byte is tested first, as an empty title has no first letter.
        if (title[0] > 0 && title[1] == c) return item;
    }
    return 0;
}

// Return and Enter come first, then Escape or another cancel event, then the letters. Without a
// cancel item, Escape is treated like an ordinary character. 0 means that the key chooses nothing.
DialogItemIndex KeyItem(DialogRef dialog, const EventRecord& event) {
    UInt8 c = UInt8(event.message & charCodeMask);
    DialogItemIndex defaultItem = GetDialogDefaultItem(dialog);
    DialogItemIndex cancelItem = GetDialogCancelItem(dialog);
    if (c == kReturnChar || c == kEnterChar) return defaultItem;
    if (cancelItem && (c == kEscapeChar || UEvents::IsCancelEvent(&event))) return cancelItem;
    return ShortcutItem(dialog, c, defaultItem, cancelItem);
}

// Gives a key press the look of a click. An item that is disabled or no control is not flashed,
// but the filter still reports it as chosen.
void FlashButton(DialogRef dialog, DialogItemIndex item) {
    ControlRef control = nullptr;
    if (GetDialogItemAsControl(dialog, item, &control) != noErr || !IsEnabledButton(dialog, item)) return;
    HiliteControl(control, kControlButtonPart);
    unsigned long finalTicks;
    Delay(kButtonFlashTicks, &finalTicks);
    HiliteControl(control, kControlNoPart);
}

} // namespace

CMessenger::CMessenger(short id, short) : fID(id) {
    if (!cAlertFilterUPP) cAlertFilterUPP = &CMessenger::AlertFilter;
    // The messenger constructed last becomes the current one.
    UMessenger::cMessenger = this;
}

CMessenger::~CMessenger() {
    // Cleared only if it still points here, so a messenger installed later stays in place.
    if (UMessenger::cMessenger == this) UMessenger::cMessenger = nullptr;
}

short CMessenger::PostMessage(short listID, short index) {
    return short(RunOnMainThread([=, this] { return SInt32(PostMessageInternal(listID, index)); }));
}

short CMessenger::PostMessageInternal(short listID, short index) {
    SetupAlert();
    TCFString text = TCFString(listID, index)
                         .PlugParams(UMessenger::Param(0), UMessenger::Param(1), UMessenger::Param(2),
                                     UMessenger::Param(3));
    AlertStdCFStringAlertParamRec param;
    GetStandardAlertDefaultParams(&param, kStdCFStringAlertVersionOne);
    param.position = kWindowAlertPositionParentWindow;
    DialogRef alert = nullptr;
    OSStatus status = CreateStandardAlert(kAlertNoteAlert, text.StringRef(), nullptr, &param, &alert);
    if (status != noErr) LException::Throw(status);
    DialogItemIndex hit = 0;
    RunStandardAlert(alert, cAlertFilterUPP, &hit);
    // A note offers no choice to report, so the button hit is dropped.
    return 0;
}

short CMessenger::PresentStopAlert(short alertID, short cancelItem) {
    // Goes through the virtual method, so a subclass that overrides PresentAlert changes stop
    // alerts too.
    return PresentAlert(alertID, cancelItem);
}

short CMessenger::PresentAlert(short alertID, short cancelItem) {
    SetupAlert();
    std::vector<tAlertItemInfo> buttons;
    DialogRef alert = CreateStandardAlertFromALRT(alertID, cancelItem, buttons, nullptr);
    DialogItemIndex hit = 0;
    OSStatus status = RunStandardAlert(alert, cAlertFilterUPP, &hit);
    if (status != noErr) LException::Throw(status);
    // The hit is a 1-based place in display order: if the second button from the right is item 3,
    // hit 2 returns 3. A hit outside the list, as when the resource has no buttons, returns 1.
    if (hit < 1 || size_t(hit) > buttons.size()) return 1;
    return buttons[size_t(hit) - 1].itemNumber;
}

short CMessenger::PresentSheetAlert(short alertID, short cancelItem, WindowRef parent) {
    // The front window stands in for a missing parent. There may be none either, and then the
    // sheet is created with a null target.
    if (!parent) parent = FrontWindow();
    // Read before SetupAlert, so a missing alert resource raises before the front process, cursor
    // or timeout is touched.
    UInt16 stages = GetAlertStages(alertID);
    SetupAlert();
    std::vector<tAlertItemInfo> buttons;
    DialogRef sheet = CreateStandardSheetFromALRT(alertID, cancelItem, buttons,
                                                  parent ? GetWindowEventTarget(parent) : nullptr);
    // Needs the buttons as sorted by the call above, so it must come after it.
    tKeyMapping mapping = CreateKeyMapping(buttons, DefaultItemOfStages(stages), cancelItem);
    return USheets::RunModalSheetWindow(GetDialogWindow(sheet), &mapping, parent);
}

void CMessenger::BringToFront() {
    ProcessSerialNumber self{0, kCurrentProcess};
    SetFrontProcess(&self);
}

void CMessenger::SetupAlert() {
    if (!HandlingAppleEvent()) BringToFront();
    // Passes false because the line above has already settled whether to come to the front.
    bool interacting = RequestInteraction(false, kNoTimeOut);
    // The spinning stops before the arrow is set; otherwise the timer task could replace the arrow
    // again.
    StopSpinning();
    InitCursor();
    // Clears what an earlier alert left. Only when interaction is refused does a new limit follow:
    // at tick 1000 it becomes 1300, and the filter then answers with the default button.
    cAlertTimeout = 0;
    if (!interacting) cAlertTimeout = TickCount() + kRefusedAlertTicks;
}

void CMessenger::DoUpdateEvent(EventRecord*) {}

void CMessenger::DoIdleEvent(EventRecord*) {}

bool CMessenger::InBackground() {
    ProcessSerialNumber front, self;
    Boolean same = false;
    // When the process cannot be determined the program counts as in front, and RequestInteraction
    // returns true at once.
    if (GetFrontProcess(&front) != noErr || GetCurrentProcess(&self) != noErr) return false;
    SameProcess(&front, &self, &same);
    return !same;
}

bool CMessenger::RequestInteraction(unsigned char bringToFront, long timeout) {
    if (!InBackground()) return true;
    if (bringToFront) BringToFront();
    NMRec notification{};
    NMRecPtr request = nullptr;
    // Without icons the request stays null and the form of the notification is left to the system.
    if (fIconSuite) {
        notification.qType = nmType;
        notification.nmMark = 1;
        notification.nmIcon = fIconSuite;
        request = &notification;
    }
    return AEInteractWithUser(SInt32(timeout), request, fIdleProc) == noErr;
}

bool CMessenger::HandlingAppleEvent() {
    // With this answer SetupAlert brings the program to the front each time; an override that
    // returns true prevents that.
    return false;
}

bool CMessenger::UsingSheets() {
    return USheets::UsingSheets();
}

Boolean CMessenger::AlertFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit) {
    DialogItemIndex chosen = 0;
    // The filter is a static callback with no object of its own, so it looks up the current
    // messenger, which may be null.
    CMessenger* messenger = UMessenger::cMessenger;
    switch (event->what) {
    case keyDown:
    case autoKey:
        chosen = KeyItem(dialog, *event);
        break;
    case updateEvt:
    case activateEvt:
    case osEvt:
        if (messenger) messenger->DoUpdateEvent(event);
        break;
    case nullEvent:
        if (messenger) messenger->DoIdleEvent(event);
        break;
    default:
        break;
    }
    // Read once, so that the test for 0 and the comparison see the same value.
    UInt32 timeout = cAlertTimeout;
    // Checked on whatever event arrives, idle ones included; a key that has already chosen a
    // button takes precedence.
    if (!chosen && timeout && TickCount() > timeout) chosen = GetDialogDefaultItem(dialog);
    // False leaves the event to the dialog's standard handling; true ends the alert with the item
    // in itemHit.
    if (!chosen) return false;
    FlashButton(dialog, chosen);
    *itemHit = chosen;
    return true;
}
