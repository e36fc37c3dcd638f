/*
 * Builds alerts and sheets from strings and runs the alerts. MakeAlert fills one OpaqueDialogPtr
 * with both the request the policy sees and the dialog items, for CreateStandardAlert and
 * CreateStandardSheet alike. RunStandardAlert shows the alert, asks the policy, and falls back to
 * the event loop when the answer is not one of its buttons; it then reports and disposes of the
 * alert. A dialog pointer must therefore not be used after a successful run.
 */
#include "carbon/dialogs/StandardAlerts.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "carbon/dialogs/AlertFace.h"
#include "carbon/dialogs/DialogRecord.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/processes/Sound.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/Sheets.h"
#include "corefoundation/CFBase.h"

#include <vector>

namespace {

constexpr UInt8 kReturnChar = 13;
constexpr UInt8 kEnterChar = 3;
constexpr UInt8 kEscapeChar = 27;
// One tick, a sixtieth of a second: 16,666,666 ns after integer division.
constexpr std::int64_t kTickNanos = 1000000000LL / 60;

std::string UTF8Of(CFStringRef text) {
    if (!text) return {};
    // The length counts UTF-16 units, and each needs at most three bytes in UTF-8 (a surrogate
    // pair takes four for two units). The extra byte is for the terminator.
    CFIndex room = CFStringGetLength(text) * 3 + 1;
    std::vector<char> buffer(size_t(room), 0);
    if (!CFStringGetCString(text, buffer.data(), room, kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

std::string MacRomanOf(CFStringRef text) {
    if (!text) return {};
    // Mac Roman needs one byte per unit, plus the terminator. A failed conversion gives an empty
    // string.
    CFIndex room = CFStringGetLength(text) + 1;
    std::vector<char> buffer(size_t(room), 0);
    if (!CFStringGetCString(text, buffer.data(), room, kCFStringEncodingMacRoman)) return {};
    return buffer.data();
}

// The marker -1 is no real string object, so it has to be recognised before any CFString call sees
// the title.
std::string TitleOf(CFStringRef title, const char* standard) {
    return title == reinterpret_cast<CFStringRef>(-1) ? std::string(standard) : UTF8Of(title);
}

std::string MacRomanTitleOf(CFStringRef title, const char* standard) {
    return title == reinterpret_cast<CFStringRef>(-1) ? std::string(standard) : MacRomanOf(title);
}

// Records the button twice: in UTF-8 for the policy and in Mac Roman for the dialog item.
// Positions count from 1, so position must lie within the items MakeAlert has already made.
void AddButton(OpaqueDialogPtr& alert, DialogItemIndex position, CFStringRef title, const char* standard) {
    alert.request.buttons.push_back(AlertButton{position, TitleOf(title, standard)});
    DialogItemRecord& item = alert.items[size_t(position) - 1];
    item.kind = kButtonDialogItem;
    item.text = MacRomanTitleOf(title, standard);
}

OSStatus MakeAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                   const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    if (!outAlert) return paramErr;
    *outAlert = nullptr;
    AlertStdCFStringAlertParamRec defaults;
    GetStandardAlertDefaultParams(&defaults, kStdCFStringAlertVersionOne);
    const AlertStdCFStringAlertParamRec& p = param ? *param : defaults;
    auto* alert = new OpaqueDialogPtr;
    alert->window.dialog = alert;
    alert->isStandardAlert = true;
    // All three slots exist whatever buttons are given, so positions stay fixed: with no cancel
    // button, the other button is still item 3 and slot 2 remains a disabled user item.
    alert->items.resize(3);
    for (DialogItemRecord& item : alert->items) {
        item.owner = alert;
        item.kind = kUserDialogItem | kItemDisableBit;
    }
    alert->request.type = alertType;
    alert->request.texts.push_back(UTF8Of(error));
    if (explanation && CFStringGetLength(explanation) > 0)
        alert->request.texts.push_back(UTF8Of(explanation));
    AddButton(*alert, kAlertStdAlertOKButton, p.defaultText ? p.defaultText : kAlertDefaultOKText, "OK");
    if (p.cancelText) AddButton(*alert, kAlertStdAlertCancelButton, p.cancelText, "Cancel");
    if (p.otherText) AddButton(*alert, kAlertStdAlertOtherButton, p.otherText, "");
    // A position without a button becomes 0: cancelButton 2 with a null cancelText gives no cancel
    // item, and Escape then does nothing.
    alert->defaultItem = alert->request.HasButton(p.defaultButton) ? p.defaultButton : 0;
    alert->cancelItem = alert->request.HasButton(p.cancelButton) ? p.cancelButton : 0;
    alert->request.defaultItem = alert->defaultItem;
    alert->request.cancelItem = alert->cancelItem;
    *outAlert = alert;
    return noErr;
}

// Also serves as the test for "nothing chosen", since no button has position 0.
bool IsButton(DialogRef alert, DialogItemIndex item) {
    return alert->request.HasButton(item);
}

// What the alert does with an event its filter left alone.
DialogItemIndex StandardKeyAnswer(DialogRef alert, const EventRecord& event) {
    // Key repeats count as well as first presses. The result may be 0 when the alert has no
    // default or cancel item, and the loop then goes on.
    if (event.what != keyDown && event.what != autoKey) return 0;
    UInt8 c = UInt8(event.message & charCodeMask);
    if (c == kReturnChar || c == kEnterChar) return alert->defaultItem;
    bool commandPeriod = (event.modifiers & cmdKey) && c == '.';
    if (c == kEscapeChar || commandPeriod) return alert->cancelItem;
    return 0;
}

// A click on one of the shown alert's buttons chooses it. The alert is
// modal: a click on any other window is answered with a beep.
DialogItemIndex StandardClickAnswer(DialogRef alert, const EventRecord& event) {
    if (event.what != mouseDown || !alert->window.port) return 0;
    const Rect& bounds = alert->window.bounds;
    // Global to window coordinates: with bounds at top 100, left 200, a click at v 130, h 250
    // becomes 30, 50. The bottom and right edges lie outside.
    Point local{short(event.where.v - bounds.top), short(event.where.h - bounds.left)};
    bool inside = local.v >= 0 && local.h >= 0 && event.where.v < bounds.bottom && event.where.h < bounds.right;
    if (!inside) SysBeep(1);
    return inside ? carbon_internal::AlertButtonAt(alert, local) : 0;
}

// The alert before a user who has not answered: its events, one null event
// a tick while the queue is empty.
DialogItemIndex RunOnEvents(DialogRef alert, ModalFilterUPP filter) {
    for (;;) {
        EventRecord event{};
        bool real = GetNextEvent(everyEvent, &event);
        DialogItemIndex hit = 0;
        // The filter's choice counts only if it returns true and names a real button. Otherwise
        // the standard handling goes on with the same event, including any change the filter made
        // to it.
        if (filter && filter(alert, &event, &hit) && IsButton(alert, hit)) return hit;
        hit = StandardKeyAnswer(alert, event);
        if (IsButton(alert, hit)) return hit;
        hit = StandardClickAnswer(alert, event);
        if (IsButton(alert, hit)) return hit;
        // Sleeps only after a null event, so waiting events are handled without delay.
        if (!real) CurrentClock().Sleep(kTickNanos);
    }
}

} // namespace

OSStatus GetStandardAlertDefaultParams(AlertStdCFStringAlertParamRec* param, UInt32 version) {
    if (!param || version != kStdCFStringAlertVersionOne) return paramErr;
    *param = AlertStdCFStringAlertParamRec{
        version, true, false, nullptr, nullptr, nullptr, kAlertStdAlertOKButton, 0, kWindowDefaultPosition,
        0};
    return noErr;
}

OSStatus CreateStandardAlert(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, DialogRef* outAlert) {
    return MakeAlert(alertType, error, explanation, param, outAlert);
}

// Sheets are refused, and after paramErr the alert still belongs to the caller.
OSStatus RunStandardAlert(DialogRef inAlert, ModalFilterUPP filterProc, DialogItemIndex* outItemHit) {
    if (!inAlert || !inAlert->isStandardAlert || inAlert->window.isSheet) return paramErr;
    // A presenter with a display shows the alert as a window of its own.
    if (carbon_internal::CurrentPresenterObserver()) carbon_internal::GiveAlertFace(inAlert, nullptr);
    ShowHide(&inAlert->window, true);
    DialogItemIndex answer = CurrentInteractionPolicy().AnswerAlert(inAlert->request);
    // Any answer that is not a button lands here, kAlertLeftToEvents (0) among them.
    if (!IsButton(inAlert, answer)) answer = RunOnEvents(inAlert, filterProc);
    ShowHide(&inAlert->window, false);
    // Must come before DisposeDialog, as the request is part of the alert.
    carbon_internal::ReportAlert(inAlert->request, answer);
    if (outItemHit) *outItemHit = answer;
    DisposeDialog(inAlert);
    return noErr;
}

OSStatus CreateStandardSheet(AlertType alertType, CFStringRef error, CFStringRef explanation,
                             const AlertStdCFStringAlertParamRec* param, EventTargetRef notifyTarget,
                             DialogRef* outSheet) {
    // The status is checked before outSheet is followed, because MakeAlert also fails for a null
    // outSheet.
    OSStatus status = MakeAlert(alertType, error, explanation, param, outSheet);
    if (status != noErr) return status;
    (*outSheet)->window.isSheet = true;
    (*outSheet)->window.parent = notifyTarget ? notifyTarget->window : nullptr;
    return noErr;
}

// Call it before RunStandardAlert, which passes the request on and then disposes of the alert.
// Null and other dialogs are ignored.
void SetStandardAlertResourceID(DialogRef alert, SInt16 alertID) {
    if (alert && alert->isStandardAlert) alert->request.alertID = alertID;
}
