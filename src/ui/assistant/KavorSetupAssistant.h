// The program's setup assistant: an introduction, the file managers' "Add to
// Kavor Disc" action, opening blank CDs and DVDs with Kavor, and the web
// page. It runs at start-up when this version of the program has not run it
// yet, and from its menu command. A panel's choices act when the user leaves
// it forwards; the action is installed only at Finish.
#pragma once

#include "src/ui/assistant/CSetupAssistant.h"

class KavorSetupAssistant : public CSetupAssistant {
public:
    static constexpr long kPanelCount = 4;
    // The texts of the assistant: item 5 is the web page's address.
    static constexpr short kStringsID = 8122;
    enum : short { kWebPageItem = 5, kInstallFailedItem = 7 };
    // False, after a beep, while an assistant runs already; otherwise whether
    // every panel was completed. Where nobody can answer, it fails with -50
    // and shows nothing.
    static bool RunKavorSetupAssistant(bool atStart);
    static bool IsRunning() { return sRunning; }

protected:
    bool LeavingPanel(long index, bool forward) override;

    void InstallYorrel();

private:
    void InstallBackupPackageIfChecked();
    void SetBlankDiscHandlers();
    void InstallAtFinish();
    bool IsChecked(long panel, OSType signature) const;

    static bool sRunning;
};
