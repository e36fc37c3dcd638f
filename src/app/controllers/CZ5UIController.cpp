/*
 * Switches the part of the main window that changes with the disc type. SwapIn takes the bottom
 * bar's buttons, makes and shows the custom view, and answers the current content pane; SwapOut
 * hides that view or destroys it. Controls and panes are looked up through the document at each
 * use, so the custom view is the one piece of the window held between calls. The document pointer
 * is used without a null test.
 */
#include "src/app/controllers/CZ5UIController.h"

#include "src/app/controllers/CZ5ContentPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UCarbon.h"
#include "src/framework/views/CPane.h"

#include <cmath>

// A null list forces the count to 0, so the loop in StealButtons never reads through it.
CZ5UIController::CZ5UIController(CRiduDORURDoc* document, bool takesNoButtons, const OSType* buttons,
                                 long count)
    : CBureaucrat(document), fDoc(document), fTakesNoButtons(takesNoButtons), fStealButtons(buttons),
      fNumStealButtons(buttons ? count : 0) {}

CZ5UIController::~CZ5UIController() = default;

OSStatus CZ5UIController::ProcessHICommand(HICommand&, EventHandlerCallRef, EventRef) {
    return kCommandNotHandled;
}

CBureaucrat* CZ5UIController::SwapIn() {
    StealButtons();
    // CreateCustomGUI makes nothing in this class, so the view may still be null afterwards and is
    // tested again before it is shown.
    if (fCustomGUIView.IsNull()) CreateCustomGUI();
    if (!fCustomGUIView.IsNull()) fCustomGUIView.Show();
    return GetCurrentContentPane();
}

// A view that is only hidden survives the switch to another disc type, so
// that coming back finds it as it was.
void CZ5UIController::SwapOut(bool destroy) {
    if (fCustomGUIView.IsNull()) return;
    if (destroy)
        DestroyCustomGUI();
    else
        fCustomGUIView.Hide();
}

void CZ5UIController::CreateCustomGUI() {}

void CZ5UIController::DestroyCustomGUI() {
    if (fCustomGUIView.IsNull()) return;
    fCustomGUIView.Hide();
    fCustomGUIView.RemoveFromSuperview();
    // Assigning an empty CHIView gives up the retain, and its null state makes the next SwapIn
    // call CreateCustomGUI again.
    fCustomGUIView = CHIView();
}

void CZ5UIController::UpdateFormatsDrawer() {}

void CZ5UIController::DisableUIForWriting() {
    if (CView* area = fDoc->GetContentArea()) area->Deactivate();
    if (CZ5ContentPane* pane = GetCurrentContentPane()) pane->Deactivate();
}

// The write controls took the bottom bar over; swapping in again takes the
// buttons back.
void CZ5UIController::EnableUIAfterWriting() {
    if (CView* area = fDoc->GetContentArea()) area->Activate();
    if (CZ5ContentPane* pane = GetCurrentContentPane()) pane->Activate();
    // SwapIn is virtual, so the keyboard goes to whatever the subclass answers, such as the audio
    // track list; a null answer leaves it where it is.
    if (CBureaucrat* gopher = SwapIn()) gopher->BecomeGopher(true);
}

void CZ5UIController::RefreshContentsPane() {
    if (CZ5ContentPane* pane = GetCurrentContentPane()) pane->Refresh();
}

void CZ5UIController::UpdateFillIndicator() {
    fDoc->MarkFillIndicatorDirty();
}

CRiduDORURDoc* CZ5UIController::GetDoc() const {
    return fDoc;
}

CWindow* CZ5UIController::GetWindow() const {
    CWindow* window = fDoc->GetWindow();
    if (!window) LException::Throw('nilP');
    return window;
}

// Another application may have changed what the pane shows (files moved in
// the file manager, say).
void CZ5UIController::Resume() {
    if (UCarbon::RunningOnX()) RefreshContentsPane();
}

void CZ5UIController::Suspend() {}

void CZ5UIController::StealButtons() {
    // Hiding comes before the placeholder test: the previous controller's buttons go even when
    // there is no placeholder, and then none are shown.
    fDoc->HideAllBottomZ5Buttons();
    CHIView placeholder = GetControl(kButtonPlaceholder);
    if (placeholder.IsNull()) return;
    HIRect start = placeholder.Frame();
    auto row = short(std::trunc(start.origin.y));
    auto column = short(std::trunc(start.origin.x));
    // With the placeholder at column 20, the data list puts '6NuD' and '6NuF' at 20, '6Add' at 80
    // and '6Rmv' at 140.
    for (long i = 0; i < fNumStealButtons; ++i) {
        OSType id = fStealButtons[i];
        if (id == kPlayerGroup) {
            for (OSType player : kPlayerButtons)
                fDoc->SetKavor6ControlVisible(player, true);
        } else {
            PlaceButton(id, column, row);
        }
        // The new-disc and new-folder buttons share one place.
        if (id != '6NuD') column = short(column + kButtonSpacing);
    }
}

CHIView CZ5UIController::GetCustomGUIContainer() const {
    return GetControl(kCustomGUIContainer);
}

CZ5ContentPane* CZ5UIController::GetCurrentContentPane() const {
    return fDoc->GetCurrentContentPane();
}

CHIView CZ5UIController::GetControl(OSType id) const {
    return fDoc->GetKavor6Control(id);
}

// A control the window lacks is skipped, but StealButtons still advances the column, so its place
// stays empty.
void CZ5UIController::PlaceButton(OSType id, short column, short row) const {
    CHIView button = GetControl(id);
    if (button.IsNull()) return;
    HIRect frame = button.Frame();
    frame.origin = CGPointMake(column, row);
    button.SetFrame(frame);
    fDoc->SetKavor6ControlVisible(id, true);
}
