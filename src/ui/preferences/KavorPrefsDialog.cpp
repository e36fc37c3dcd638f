/*
 * Runs the one preferences window and ties its controls to stored settings, the file manager
 * action, the converted-items folder and the label program. Making the window loads the current
 * values into the controls; after that, ProcessHICommand reacts to their commands and applies a
 * change at once, with no OK step. The Show and Update methods then bring the display back in line
 * with what is stored. A password is asked for in a separate dialog, whose result comes in through
 * PasswordChanged.
 */
#include "src/ui/preferences/KavorPrefsDialog.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/ui/label/UMura.h"
#include "src/ui/network/CSetPasswordDialog.h"
#include "src/ui/plugin/UKavorThisCMP.h"

#include <cstdint>

KavorPrefsDialog* KavorPrefsDialog::sKavorPrefsDialog = nullptr;

namespace {

constexpr short kRefusedBeep = 1;
// Shown for a converted-items folder that cannot be had.
constexpr const char* kNoFolderText = "?? !";
constexpr short kDocumentStrings = 8101;
constexpr short kPasswordPromptItem = 70;
constexpr short kLabelStrings = 8105;
constexpr short kNoLabelProgramItem = 22, kChooseLabelProgramItem = 23;
constexpr unsigned long kChooseProgramOptions = 0xE5;

} // namespace

KavorPrefsDialog::~KavorPrefsDialog() {
    // A dialog whose making failed was never put in the pointer, so its deletion leaves the
    // pointer alone.
    if (sKavorPrefsDialog == this) sKavorPrefsDialog = nullptr;
}

void KavorPrefsDialog::ShowKavorPrefsDialog() {
    if (!sKavorPrefsDialog) CreateKavorPrefsDialog();
    sKavorPrefsDialog->GetWindow()->Select();
}

void KavorPrefsDialog::CreateKavorPrefsDialog() {
    auto* dialog = new KavorPrefsDialog;
    try {
        dialog->IKavorPrefsDialog();
    } catch (...) {
        delete dialog;
        throw;
    }
    // Set only after the window is complete, so a failed attempt leaves null and the next call
    // starts afresh.
    sKavorPrefsDialog = dialog;
}

void KavorPrefsDialog::IKavorPrefsDialog() {
    INibDialogDirector(TCFString("Kavor"), TCFString("Preferences"), gApplication);
    // Closing only hides the window, so the object and sKavorPrefsDialog stay valid and the next
    // request selects the same one.
    GetWindow()->SetHideOnClose(true);
    CHITabsView tabs(View('Tabs'));
    tabs.UncoverTabRow();
    tabs.SetValue(1);
    fSaveAtQuit = View('iSQu');
    fPlugin = View('iCMM');
    fPluginRestart = View('CMCR');
    fFolderPath = View('Ppth');
    fLabelApplication = View('Plab');
    fOnTitle = View('Tit1');
    fOffTitle = View('Tit0');
    fOnText = View('Exp1');
    fOffText = View('Exp0');
    fTurnOn = View('ShR1');
    fTurnOff = View('ShR0');
    fSetPassword = View('SPas');
    fRequirePassword = View('ReqP');
    fSaveAtQuit.SetValue(AlwaysSaveAtQuit() ? 1 : 0);
    fPlugin.SetValue(ContextualMenuPluginIsInstalled() ? 1 : 0);
    fPluginRestart.SetVisible(UKavorThisCMP::NeedsRestart());
    ShowConvertedItemsFolder();
    ShowLabelApplication();
    View('Pcop').SetValue(gPrefs->GetConvertedItemsCleanWhen());
    UpdateSizzlevoireControls();
}

// A control the window lacks stops its making.
CHIView KavorPrefsDialog::View(OSType signature) const {
    return GetNibDialog()->FindHIViewByID(signature, 0, true);
}

OSStatus KavorPrefsDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    // Several of these codes are also the signatures of the controls that View looks up. Commands
    // handled here return noErr; others go to the base class.
    switch (command.commandID) {
    case 'iSQu': SetAlwaysSaveAtQuit(fSaveAtQuit.GetValue() != 0); break;
    case 'iCMM':
        SetContextualMenuPluginIsInstalled(fPlugin.GetValue() != 0);
        // The box is set from the folders again: after an install that left files missing it goes
        // back to unticked.
        fPlugin.SetValue(ContextualMenuPluginIsInstalled() ? 1 : 0);
        break;
    case 'Pcop': gPrefs->SetConvertedItemsCleanWhen(short(View('Pcop').GetValue())); break;
    case 'Pcdl': UKavorConvertedItems::CleanConvertedItemsFolder(UKavorConvertedItems::kNow); break;
    case 'Pcpt':
        UKavorConvertedItems::Change();
        ShowConvertedItemsFolder();
        break;
    case 'ShR1':
        gPrefs->SetSizzlevoireEnabled(true);
        UpdateSizzlevoireControls();
        break;
    case 'ShR0':
        gPrefs->SetSizzlevoireEnabled(false);
        UpdateSizzlevoireControls();
        break;
    case 'ReqP': {
        // Stored before the password is asked for, because the refresh below reads the stored
        // value, not the box.
        gPrefs->SetSizzlevoireRequiresPassword(fRequirePassword.GetValue() == 1);
        // The controls follow the stored state even when asking fails.
        struct Refresh {
            KavorPrefsDialog* window;
            // Runs on leaving the case by break as well as by exception.
            ~Refresh() { window->UpdateSizzlevoireControls(); }
        } refresh{this};
        if (fRequirePassword.GetValue() == 1) AskSizzlevoirePassword();
        break;
    }
    case 'SPas': AskSizzlevoirePassword(); break;
    case 'Plch': ChooseLabelApplication(); break;
    case 'Plno':
        UMura::SetLabelApplication(TCFString());
        ShowLabelApplication();
        break;
    default: return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
    return noErr;
}

bool KavorPrefsDialog::AlwaysSaveAtQuit() {
    return gPrefs->GetAlwaysSaveAtQuit();
}

void KavorPrefsDialog::SetAlwaysSaveAtQuit(bool save) {
    gPrefs->SetAlwaysSaveAtQuit(save);
}

bool KavorPrefsDialog::ContextualMenuPluginIsInstalled() {
    try {
        return UKavorThisCMP::IsInstalled();
    } catch (const LException&) {
        // The answer feeds a check box, so a lookup that throws is shown as not installed.
        return false;
    }
}

void KavorPrefsDialog::SetContextualMenuPluginIsInstalled(bool installed) {
    try {
        if (installed) UKavorThisCMP::Install();
        else UKavorThisCMP::Deinstall();
        // Reached only when neither call threw; after a failure the restart note stays as it was.
        fPluginRestart.SetVisible(UKavorThisCMP::NeedsRestart());
    } catch (const LException&) {
        SysBeep(kRefusedBeep);
    }
}

void KavorPrefsDialog::UpdateSizzlevoireControls() {
    // When enabled with no password required, the first three views show, the next three hide, the
    // check box is enabled and unticked, and fSetPassword is disabled.
    const bool on = gPrefs->GetSizzlevoireEnabled();
    const bool required = gPrefs->GetSizzlevoireRequiresPassword();
    for (CHIView* view : {&fOnTitle, &fOnText, &fTurnOff}) view->SetVisible(on);
    for (CHIView* view : {&fOffTitle, &fOffText, &fTurnOn}) view->SetVisible(!on);
    fRequirePassword.SetEnabled(on);
    fRequirePassword.SetValue(required ? 1 : 0);
    fSetPassword.SetEnabled(on && required);
}

void KavorPrefsDialog::AskSizzlevoirePassword() {
    // kPasswordData goes along as a tag, not as a pointer to anything; PasswordChanged compares
    // what it gets with it.
    CSetPasswordDialog::ShowSetPasswordDialog(gPrefs->GetSizzlevoirePassword(),
                                              TCFString(kDocumentStrings, kPasswordPromptItem), *this,
                                              reinterpret_cast<void*>(uintptr_t(kPasswordData)), GetWindow());
}

void KavorPrefsDialog::PasswordChanged(const TCFString& password, void* data) {
    // Answers tagged for some other request are ignored.
    if (data != reinterpret_cast<void*>(uintptr_t(kPasswordData))) return;
    gPrefs->SetSizzlevoirePassword(password);
    // An empty password cannot be required, so the requirement is dropped, and the update below
    // unticks the box and disables fSetPassword.
    if (password.IsEmpty()) gPrefs->SetSizzlevoireRequiresPassword(false);
    UpdateSizzlevoireControls();
}

void KavorPrefsDialog::ShowConvertedItemsFolder() {
    TFSSpec folder;
    // GetConvertedItemsFolder fills folder and tells whether it could; the path is read only on
    // success.
    fFolderPath.SetStaticText(UKavorConvertedItems::GetConvertedItemsFolder(folder)
                                  ? folder.GetFullPath(kCFURLPOSIXPathStyle)
                                  : TCFString(kNoFolderText));
}

void KavorPrefsDialog::ShowLabelApplication() {
    const TCFString named = UMura::GetLabelApplication();
    // With no program chosen, item 22 of the label strings is shown instead of a blank.
    fLabelApplication.SetStaticText(named.IsEmpty() ? TCFString(kLabelStrings, kNoLabelProgramItem) : named);
}

// The path is kept as the words of a command line: a program whose path
// holds spaces stays one word.
void KavorPrefsDialog::ChooseLabelApplication() {
    TFSSpec chosen;
    const TCFString prompt(kLabelStrings, kChooseLabelProgramItem);
    // Without a choice, the stored program and its display stay unchanged.
    if (!UNavigation::AskChooseAnyFile(chosen, nullptr, kChooseProgramOptions, &prompt, nullptr, nullptr, false))
        return;
    UMura::SetLabelApplication(UMura::QuoteProgramPath(chosen.GetFullPath(kCFURLPOSIXPathStyle)));
    ShowLabelApplication();
}
