#include "src/ui/assistant/KavorSetupAssistant.h"

#include "base/MacErrors.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/processes/Sound.h"
#include "corefoundation/CFURL.h"
#include "files/LaunchServices.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/TCFType.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/system/UCarbon.h"
#include "src/assets/UKavorDigitalHub.h"
#include "src/ui/plugin/UKavorThisCMP.h"

bool KavorSetupAssistant::sRunning = false;

namespace {

constexpr short kSecondStartBeep = 7;
constexpr unsigned char kBackupPackage[] = "\x0B" "Yorrel.mpkg";

} // namespace

bool KavorSetupAssistant::RunKavorSetupAssistant(bool atStart) {
    if (sRunning) {
        SysBeep(kSecondStartBeep);
        return false;
    }
    // A modal window nobody answers would wait for ever.
    if (CurrentInteractionPolicy().RefusesInteraction()) Fail(paramErr);
    struct Running {
        Running() { sRunning = true; }
        ~Running() { sRunning = false; }
    } running;
    return RunSetupAssistant<KavorSetupAssistant>(kPanelCount, atStart);
}

bool KavorSetupAssistant::IsChecked(long panel, OSType signature) const {
    return GetPanelView(panel).FindSubviewByID(signature, 0, true).GetValue() == 1;
}

bool KavorSetupAssistant::LeavingPanel(long index, bool forward) {
    if (forward && index == 2) InstallBackupPackageIfChecked();
    if (forward && index == 3) SetBlankDiscHandlers();
    if (forward && index == kPanelCount) InstallAtFinish();
    return CSetupAssistant::LeavingPanel(index, forward);
}

void KavorSetupAssistant::InstallBackupPackageIfChecked() {
    try {
        if (IsChecked(2, 'Chk2')) InstallYorrel();
    } catch (const LException& e) {
        ErrorAlert(e);
    }
}

// The backup package is not part of this program's bundle, and nothing on
// this system would install it, so its box stays hidden; should it be
// checked all the same, the user hears why nothing was installed.
void KavorSetupAssistant::InstallYorrel() {
    FSRef package;
    OSStatus status = UCarbon::GetResourceFSRef(kBackupPackage, package);
    if (status == noErr) status = unimpErr;
    UMessenger::ParamText(TCFString(), TCFString::Int(long(status)), TCFString(), TCFString());
    UMessenger::PostMessage(kStringsID, kInstallFailedItem);
}

// Whether the desktop took the choice is not the assistant's concern.
void KavorSetupAssistant::SetBlankDiscHandlers() {
    try {
        if (IsChecked(3, 'Chk1')) UKavorDigitalHub::SetKavorAsDefaultCDHandler();
        if (IsChecked(3, 'Chk2')) UKavorDigitalHub::SetKavorAsDefaultDVDHandler();
    } catch (const LException&) {
    }
}

// Failures are shown and the assistant goes on.
void KavorSetupAssistant::InstallAtFinish() {
    try {
        if (IsChecked(2, 'Chk1')) UKavorThisCMP::Install();
    } catch (const LException& e) {
        ErrorAlert(e);
    }
    if (!IsChecked(kPanelCount, 'Chk1')) return;
    auto url = TCFType<CFURLRef>::MakeAdopter(
        CFURLCreateWithString(nullptr, TCFString(kStringsID, kWebPageItem).StringRef(), nullptr));
    // A text that is no address opens nothing.
    if (!url.Get()) return;
    if (OSStatus status = LSOpenCFURLRef(url.Get(), nullptr))
        ErrorAlert(status, nullptr);
}
