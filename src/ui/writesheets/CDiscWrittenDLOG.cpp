/*
 * Settles what follows a write, without a window where the answer is already clear and otherwise
 * through a modal dialog whose ending command becomes the answer. That command comes either from a
 * button, by way of ProcessHICommand, or from the deadline that SpendTime watches. The controls
 * and the sound flag are set up before idling starts, because the periodical passes use them.
 */
#include "src/ui/writesheets/CDiscWrittenDLOG.h"

#include "base/Clock.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/icons/IconServices.h"
#include "carbon/processes/Sound.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"
#include "src/ui/iteminfo/CInfoIconView.h"

#include <memory>

namespace {

constexpr long kNoTimeout = -1;
constexpr UInt32 kPassTicks = 60;

struct DialogDeleter {
    void operator()(CDiscWrittenDLOG* dialog) const { delete dialog; }
};

bool InBackground() {
    return UMessenger::DefaultMessenger()->InBackground();
}

// Scripts run with interaction refused: a question nobody can answer is
// answered as if the user were away.
bool InteractionRefused() {
    return CurrentInteractionPolicy().RefusesInteraction();
}

} // namespace

long CDiscWrittenDLOG::RunDialog(long kind, const TCFString& text, bool offerVerify) {
    bool playSoundLater = true;
    // In the background the sound must come before the request for attention, which may wait; the
    // dialog's first pass then stays silent.
    if (InBackground()) {
        PlayBING();
        playSoundLater = false;
    }
    // Without verification, kind 1 gives mount and kind 2 gives done at once; kind 3 goes on to
    // the dialog.
    if (!offerVerify && kind != kKindAlwaysAsk) return kind == kKindMount ? kAnswerMount : kAnswerDone;
    if (offerVerify) {
        // When the user does not come within the 300 ticks, verification is chosen without showing
        // the dialog.
        if (!UMessenger::RequestInteraction(false, kAttentionTicks) || InteractionRefused())
            return kAnswerVerify;
    } else {
        UMessenger::RequestInteraction(false, kNoTimeout);
        if (InteractionRefused()) return kAnswerDone;
    }

    // Taken before the dialog exists, so that its own window cannot be picked as the parent.
    CWindow* parent = gDesktop ? gDesktop->GetTopWindow() : nullptr;
    std::unique_ptr<CDiscWrittenDLOG, DialogDeleter> dialog(new CDiscWrittenDLOG);
    dialog->IDiscWrittenDLOG(text, offerVerify, playSoundLater);
    if (parent) dialog->GetWindow()->SetSheetWindowParent(parent);
    dialog->StartIdling();
    switch (dialog->DoModalDialog(kOKCommand)) {
    case kVerifyCommand:
        return kAnswerVerify;
    case kMountCommand:
        return kAnswerMount;
    default:
        return kAnswerDone;
    }
}

// This build has no sound player and the bundle no completion sound: the
// system beep stands in for it.
void CDiscWrittenDLOG::PlayBING() {
    SysBeep(1);
}

CDiscWrittenDLOG::~CDiscWrittenDLOG() {
    // Ends the periodical passes before the members they use are destroyed.
    StopIdling();
    if (fIconRef) ReleaseIconRef(fIconRef);
}

void CDiscWrittenDLOG::IDiscWrittenDLOG(const TCFString& text, bool offerVerify, bool playSoundLater) {
    fPlaySoundLater = playSoundLater;
    fFirstPass = true;
    CInfoIconView::Register();
    INibDialogDirector(TCFString(kNibName), TCFString("DoneWriting"), gApplication);
    CNibDialog* dialog = GetNibDialog();
    CHIView icon = dialog->FindHIViewByID('dIco', 0, true);
    CHIView status = dialog->FindHIViewByID('dSta', 0, true);
    fVerify = dialog->FindHIViewByID('dVer', 0, true);
    fMount = dialog->FindHIViewByID('dMnt', 0, true);

    // The reference is kept in the field for the destructor to release; on failure the icon view
    // is left as the nib made it.
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, kGenericApplicationIcon, &fIconRef) == noErr) {
        ControlButtonContentInfo content{};
        content.contentType = kControlContentIconRef;
        content.u.iconRef = fIconRef;
        icon.SetControlButtonContentInfo(content);
    }
    // Without a text of the caller's the window's own says the disc was written.
    if (!text.IsEmpty()) status.SetStaticText(text);
    // Hiding the button also switches off the automatic start, since SpendTime tests its
    // visibility.
    if (!offerVerify) fVerify.Hide();
    // A simulated write leaves no new disc to mount.
    if (CRecorder::GetSimulationMode()) fMount.Deactivate();
    // Return and Escape both answer with OK: nothing more to do.
    dialog->SetDefaultHIButton('ok  ', 0);
    dialog->SetCancelHIButton('ok  ', 0);
}

OSStatus CDiscWrittenDLOG::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    if (command.commandID == kVerifyCommand || command.commandID == kMountCommand) {
        // The modal run ends with the command's own four-character code, which RunDialog's switch
        // turns into an answer.
        EndDialog(long(command.commandID), false);
        return noErr;
    }
    return CNibDialogDirector::ProcessHICommand(command, callRef, event);
}

void CDiscWrittenDLOG::Dawdle(long* maxSleep) {
    CNibDialogDirector::Dawdle(maxSleep);
    // Only ever shortens the sleep: 300 ticks become 60, while 20 stay 20.
    if (maxSleep && *maxSleep > long(kPassTicks)) *maxSleep = long(kPassTicks);
}

void CDiscWrittenDLOG::SpendTime(const EventRecord&) {
    UInt32 now = TickCount();
    // The deadline counts from the first pass, not from construction. A first pass at tick 1000
    // sets it to 1600 | 1 = 1601 and the next pass to 1060.
    if (fFirstPass) {
        if (fPlaySoundLater) PlayBING();
        fFirstPass = false;
        // 0 stands for no deadline.
        fVerifyDeadline = (now + kVerifyDelayTicks) | 1;
        fNextPass = now + kPassTicks;
        return;
    }
    // The signed difference keeps working when the tick count wraps: with now at 5 and the pass
    // due at 0xFFFFFFF0 it is 21, so the pass is due.
    if (SInt32(now - fNextPass) < 0) return;
    fNextPass = now + kPassTicks;
    if (fVerifyDeadline == 0 || SInt32(now - fVerifyDeadline) < 0) return;
    // Cleared before acting, so verification starts itself at most once.
    fVerifyDeadline = 0;
    if (!fVerify.IsVisible()) return;
    if (InBackground())
        EndDialog(long(kVerifyCommand), false);
    else
        fVerify.SimulateClick(0);
}
