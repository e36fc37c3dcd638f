/*
 * Fills a sheet from the camera's settings, runs it modally and copies the controls back when the
 * user imports or writes. The import-by-writing button ends the dialog with its own command ID as
 * the result, which is how the runner tells it from a plain confirmation. The write itself is
 * queued as a chore, so it starts only after the settings are stored.
 */
#include "src/assets/dv/CDVImportSettingsDialog.h"

#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CBureaucrat.h"
#include "src/framework/core/CChore.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"

#include <memory>

namespace {

constexpr long kConfirmed = 100;
constexpr long kWriteCommand = 25001;
// Indexed by menu item less one. Items 11 and 12 both hold 0, which stands for no limit.
constexpr long kMinutes[] = {1, 2, 5, 10, 15, 20, 25, 30, 45, 60, 0, 0};
constexpr long kNoLimitItem = 12;
constexpr long kLastTimedItem = 10;

// Writes the disc right after the current event.
class CDelayedWriteChore : public CChore {
public:
    void Perform(long*) override {
        // The target is looked up when the chore runs, not when it is queued.
        if (gGopher) gGopher->DoCommand(kWriteCommand);
    }
};

} // namespace

long CDVImportSettingsDialog::MenuItemToImportDuration(long item) {
    // Item 7 gives 20 minutes, so 1200 seconds; an item outside the menu gives 0.
    return item >= 1 && item <= 12 ? kMinutes[item - 1] * 60 : 0;
}

// A limit between the table's values shows the next lower one.
long CDVImportSettingsDialog::ImportDurationToMenuItem(long seconds) {
    // 1000 seconds are 16 whole minutes and show as item 5, 15 minutes. Anything under a minute, 0
    // included, matches no timed item and shows as no limit.
    const long minutes = seconds / 60;
    for (long item = kLastTimedItem; item >= 1; --item)
        if (kMinutes[item - 1] <= minutes) return item;
    return kNoLimitItem;
}

OSStatus CDVImportSettingsDialog::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    if (command.commandID == UInt32(kImportByWriting)) {
        EndDialog(kImportByWriting, true);
        return noErr;
    }
    return CNibDialogDirector::ProcessHICommand(command, callRef, event);
}

bool CDVImportSettingsDialog::RunDVImportSettingsDialog(KavorMediaAssetCamera* camera) {
    auto dialog = std::make_unique<CDVImportSettingsDialog>();
    dialog->INibDialogDirector(TCFString("Kavor"), TCFString("DVImportSettings"), gApplication);
    CNibDialog* nib = dialog->GetNibDialog();
    nib->FindHIViewByID('Anam', 0, true).SetStaticText(camera->GetDefaultAssetDescription(1));
    nib->FindHIViewByID('Acod', 0, true).SetStaticText(camera->GetDefaultAssetDescription(2));
    const OSType descriptions[] = {'Ads1', 'Ads2', 'Ads3'};
    for (long i = 0; i < 3; ++i)
        nib->FindHIViewByID(descriptions[i], 0, true).SetEditText(camera->GetAssetDescription(i + 1));
    CHIView rewind = nib->FindHIViewByID('RwBI', 0, true);
    CHIView limit = nib->FindHIViewByID('ImpL', 0, true);
    // The control's values count from 1: 1 rewinds, 2 does not. Reading it back below relies on
    // the same numbers.
    rewind.SetValue(camera->GetRewindBeforeDVImport() ? 1 : 2);
    limit.SetValue(ImportDurationToMenuItem(camera->GetDVImportDurationLimit()));
    if (gDesktop && gDesktop->GetTopWindow()) dialog->GetWindow()->SetSheetWindowParent(gDesktop->GetTopWindow());
    const long result = dialog->DoModalDialog(kConfirmed);
    // Any other result leaves the camera untouched. The views are still read here, so the dialog
    // object must outlive the modal run.
    if (result == kConfirmed || result == kImportByWriting) {
        for (long i = 0; i < 3; ++i)
            camera->SetAssetDescription(i + 1, nib->FindHIViewByID(descriptions[i], 0, true).GetEditText());
        camera->SetRewindBeforeDVImport(rewind.GetValue() == 1);
        camera->SetDVImportDurationLimit(MenuItemToImportDuration(limit.GetValue()));
    }
    if (result == kImportByWriting && gApplication) gApplication->AssignUrgentChore(new CDelayedWriteChore);
    return result == kConfirmed;
}
