/*
 * Puts up a dialog without running a modal loop for it, so the caller's work goes on while the
 * note stands on the screen.
 */
#include "src/ui/sessions/StSessionNote.h"

#include "src/foundation/messages/DialogPlacement.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDLOGDirector.h"
#include "src/framework/dialogs/StStaticTextAsControls.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

StSessionNote::StSessionNote(short dialogID) {
    PositionDialog('DLOG', dialogID);
    fDialog = std::make_unique<CDLOGDirector>();
    {
        StStaticTextAsControls asControls;
        fDialog->IDLOGDirector(dialogID, gApplication, false);
    }
    // Reading the session keeps the event loop away: draw the note now.
    if (CWindow* window = fDialog->GetWindow()) {
        window->Show();
        window->Select();
        window->Update();
    }
    // Selecting the note can change the windows behind it; their redrawing would otherwise wait
    // until events are handled again.
    if (gDesktop) gDesktop->UpdateWindows();
}

StSessionNote::~StSessionNote() = default;

void StSessionNote::Dispose() { fDialog.reset(); }
