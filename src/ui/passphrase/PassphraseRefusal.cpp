/*
 * Shows a note made of two message strings, as a sheet on a dialog or as a free-standing alert,
 * and waits for its dismissal; a failure to create the note is thrown.
 */
#include "src/ui/passphrase/PassphraseRefusal.h"

#include "carbon/dialogs/StandardAlerts.h"
#include "carbon/windows/Sheets.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/USheets.h"
#include "src/foundation/text/TCFString.h"

void PassphraseRefusal::Show(short reasonItem, WindowRef dialogWindow) {
    TCFString reason(kMessages, reasonItem);
    TCFString explanation(kMessages, kExplanationItem);
    DialogRef note = nullptr;
    if (dialogWindow) {
        FailOSErr(CreateStandardSheet(kAlertNoteAlert, reason.StringRef(), explanation.StringRef(), nullptr,
                                      GetWindowEventTarget(dialogWindow), &note));
        USheets::RunModalSheetWindow(GetDialogWindow(note), nullptr, dialogWindow);
        return;
    }
    FailOSErr(CreateStandardAlert(kAlertNoteAlert, reason.StringRef(), explanation.StringRef(), nullptr, &note));
    DialogItemIndex hit = 0;
    // The button hit is not looked at, since the note only informs.
    FailOSErr(RunStandardAlert(note, nullptr, &hit));
}
