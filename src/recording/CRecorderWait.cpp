// Waiting for the drive: a small dialog that stays up until a usable disc is
// in the drive (or the drive is no longer busy) or the user ends the wait.
// The dialog polls the drive three times a second. With nobody at the screen
// the interaction policy answers for the user: an answer of 0 leaves the
// dialog up, button 1 ends the wait.
#include "src/recording/CRecorder.h"

#include "base/Clock.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "src/foundation/messages/AlertBuilding.h"
#include "src/foundation/system/UEjectKey.h"

#include <vector>

namespace {
constexpr DialogItemIndex kStopButton = 1;
constexpr DialogItemIndex kNoDiscText = 3;
constexpr DialogItemIndex kBusyText = 5;
constexpr UInt32 kPollTicks = 20;

std::string UTF8(const TCFString& text) {
    char buffer[1024];
    return text.UTF8(sizeof buffer - 1, buffer);
}
} // namespace

// The wait dialog's items, read from its item list; throws when the list is
// missing.
class CRecorder::StWaitDialog {
public:
    explicit StWaitDialog(short dialogID) : fID(dialogID) {
        std::vector<tAlertItemInfo> items;
        ParseDITL(dialogID, items);
        for (const tAlertItemInfo& item : items) {
            if (item.itemNumber == kStopButton) fButton = UTF8(item.text);
            if (item.itemNumber == kNoDiscText) fNoDisc = UTF8(item.text);
            if (item.itemNumber == kBusyText) fBusy = UTF8(item.text);
        }
    }

    // One turn of the dialog with the given text shown: 1 when the user
    // ended the wait, else 0 once the next poll is due.
    DialogItemIndex RunOnce(DialogItemIndex textItem) {
        AlertRequest request;
        request.alertID = fID;
        request.type = kAlertNoteAlert;
        request.texts.push_back(textItem == kBusyText ? fBusy : fNoDisc);
        request.buttons.push_back({kStopButton, fButton});
        request.defaultItem = kStopButton;
        SInt16 answer = CurrentInteractionPolicy().AnswerAlert(request);
        if (InteractionObserver* observer = CurrentInteractionObserver())
            observer->AlertAnswered(request, answer);
        if (answer == kStopButton) return kStopButton;
        WaitForNextPoll();
        return 0;
    }

private:
    static void WaitForNextPoll() {
        UInt32 now = TickCount();
        if (SInt32(cNextCheck - now) > 0) Delay(cNextCheck - now, nullptr);
        cNextCheck = TickCount() + kPollTicks;
    }

    short fID;
    std::string fButton, fNoDisc, fBusy;
};

short CRecorder::WaitForDisc() {
    StWaitDialog dialog(fWaitDialogID);
    short status = TestUnitReady();
    cNextCheck = TickCount() + kPollTicks;
    UEjectKey::WasEjectKeyPressed();
    DialogItemIndex text = status == kUnitBusy ? kBusyText : kNoDiscText;
    for (;;) {
        if (dialog.RunOnce(text) == kStopButton) return -1;
        if (UEjectKey::WasEjectKeyPressed()) {
            status = TestUnitReady();
            if (status == kUnitNoMedium)
                CloseTray();
            else
                EjectSynchronous();
        }
        status = TestUnitReady();
        if (status == kUnitReady) return 0;
        if (status == kUnitNoMedium || status == kUnitError) text = kNoDiscText;
        if (status == kUnitBusy) text = kBusyText;
    }
}

short CRecorder::WaitUntilReady() {
    StWaitDialog dialog(fWaitDialogID);
    cNextCheck = TickCount() + kPollTicks;
    for (;;) {
        if (dialog.RunOnce(kBusyText) == kStopButton) return -1;
        short status = TestUnitReady();
        if (status == kUnitReady || status == kUnitNoMedium || status == kUnitError) break;
    }
    return TestUnitReady();
}
