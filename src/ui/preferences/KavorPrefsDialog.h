// The preferences window: saving new documents at quit, the file managers'
// "Add to Kavor Disc" action, the converted-items folder and its cleaning,
// and the network recording service. Made on first use and kept for the
// run: closing only hides it. Every control writes its setting at once;
// there is no OK or Cancel.
//
// The network recording service is not built: its controls show what the
// preferences hold, and turning it on or setting its password fails with
// -50.
#pragma once

#include "base/MacTypes.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class KavorPrefsDialog : public CNibDialogDirector {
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
    // The set-password dialog's answer; another data word is ignored. An
    // empty password also drops the requirement.
    void PasswordChanged(const TCFString& password, UInt32 data);

private:
    static void CreateKavorPrefsDialog();
    void IKavorPrefsDialog();
    void AskSizzlevoirePassword();
    // The network recording service is not built: turning it on is refused
    // with why.
    [[noreturn]] static void RefuseSharing();
    void ShowConvertedItemsFolder();
    CHIView View(OSType signature) const;

    static KavorPrefsDialog* sKavorPrefsDialog;

    CHIView fSaveAtQuit, fPlugin, fPluginRestart, fFolderPath;
    CHIView fOnTitle, fOffTitle, fOnText, fOffText, fTurnOn, fTurnOff, fSetPassword, fRequirePassword;
};
