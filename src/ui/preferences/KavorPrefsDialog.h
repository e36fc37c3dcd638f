// The preferences window: saving new documents at quit, the file managers'
// "Add to Kavor Disc" action, the converted-items folder and its cleaning,
// the network recording service and the label program. Made on first use and kept for the
// run: closing only hides it. Every control writes its setting at once;
// there is no OK or Cancel.
#pragma once

#include "base/MacTypes.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/ui/network/CSetPasswordDialogTarget.h"

class KavorPrefsDialog : public CNibDialogDirector, public CSetPasswordDialogTarget {
public:
    // The data word of the password this window asks for.
    static constexpr UInt32 kPasswordData = 'Sizl';

    // Makes the window the first time, then brings it to the front.
    static void ShowKavorPrefsDialog();
    // The one window; null until first shown.
    static KavorPrefsDialog* Get() { return sKavorPrefsDialog; }
    // Only the application's end takes the window away.
    ~KavorPrefsDialog() override;

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

    bool AlwaysSaveAtQuit();
    void SetAlwaysSaveAtQuit(bool save);
    // False also when the installed state cannot be read.
    bool ContextualMenuPluginIsInstalled();
    // A failure beeps and changes nothing else.
    void SetContextualMenuPluginIsInstalled(bool installed);
    void UpdateSizzlevoireControls();
    // The set-password sheet over this window, with the stored password.
    void AskSizzlevoirePassword();
    // The set-password dialog's answer; another data word is ignored. An
    // empty password also drops the requirement.
    void PasswordChanged(const TCFString& password, void* data) override;

private:
    static void CreateKavorPrefsDialog();
    void IKavorPrefsDialog();
    void ShowConvertedItemsFolder();
    // The label program the disc tattoo's New Label and Edit Label start:
    // shown, chosen (a program or a desktop entry) or none.
    void ShowLabelApplication();
    void ChooseLabelApplication();
    CHIView View(OSType signature) const;

    static KavorPrefsDialog* sKavorPrefsDialog;

    CHIView fSaveAtQuit, fPlugin, fPluginRestart, fFolderPath, fLabelApplication;
    CHIView fOnTitle, fOffTitle, fOnText, fOffText, fTurnOn, fTurnOff, fSetPassword, fRequirePassword;
};
