/*
 * Runs a row of panels numbered from 1, with fCurrent as the one on show. The buttons arrive as
 * commands in ProcessHICommand and lead to SwitchToPanel, which asks the old panel for leave,
 * shows the new one and lets EnteringPanel set the title and buttons. Whether a panel is completed
 * decides which buttons are enabled or visible, so a panel whose state changes while it shows
 * needs UpdateButtons called again.
 */
#include "src/ui/assistant/CSetupAssistant.h"

#include "carbon/hiview/HIView.h"
#include "src/framework/core/CApplication.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/hiview/nib/UIBCarbonRuntime.h"

#include <algorithm>
#include <string>

namespace {

const TCFString kNibName("SetupAssistant");

} // namespace

void CSetupAssistant::ISetupAssistant(long panelCount, bool atStart) {
    fDidFinish = false;
    // 0 means no panel yet, so the first switch asks no panel for leave.
    fCurrent = 0;
    fAtStart = atStart;
    INibDialogDirector(kNibName, kNibName, gApplication);
    fFinish = View('Fini');
    fNext = View('Next');
    fPrevious = View('Prev');
    fContent = View('Cont');
    fTitle = View('Titl');
    fCancel = View('not!');
    fQuit = View('notQ');
    // The views must be found before this: the panels are put into fContent, and the first switch
    // sets the title and buttons.
    LoadPanels(panelCount);
    SwitchToPanel(1);
}

CHIView CSetupAssistant::View(OSType signature) const {
    return GetNibDialog()->FindHIViewByID(signature, 0, true);
}

void CSetupAssistant::LoadPanels(long count) {
    for (long index = 1; index <= count; ++index) {
        std::unique_ptr<Panel> panel = CreatePanel(index);
        panel->fView = UIBCarbonRuntime::CreateContainerViewFromNib(kNibName, TCFString(std::to_string(index).c_str()),
                                                                    &panel->fTitle);
        fContent.AddSubview(panel->fView);
        panel->fView.SetFrame(fContent.Bounds());
        // Panels start hidden; SwitchToPanel shows the chosen one.
        panel->fView.Hide();
        fPanels.push_back(std::move(panel));
        // Called once the panel is in the list, so that the hook can already reach it through
        // PanelAt.
        FinalizePanel(index, *fPanels.back());
    }
}

std::unique_ptr<CSetupAssistant::Panel> CSetupAssistant::CreatePanel(long) {
    return std::make_unique<Panel>();
}

void CSetupAssistant::FinalizePanel(long, Panel& panel) {
    panel.Finalize();
}

void CSetupAssistant::SwitchToPanel(long index) {
    // Needs at least one panel, as the upper bound may not lie below 1. With three panels, Next on
    // the third asks for 4, gets 3 and stops at the test below.
    index = std::clamp(index, 1L, GetPanelCount());
    if (index == fCurrent) return;
    // A refusal returns before anything has changed, so the old panel stays on show.
    if (fCurrent && !LeavingPanel(fCurrent, index > fCurrent)) return;
    fCurrent = index;
    for (long each = 1; each <= GetPanelCount(); ++each) PanelAt(each).fView.SetVisible(each == index);
    // Follows the change of visibility, so that the focus moves among the controls now on show.
    AdvanceKeyboardFocus(GetNibDialog()->GetMacWindow());
    EnteringPanel(index);
}

void CSetupAssistant::EnteringPanel(long index) {
    fTitle.SetStaticText(PanelAt(index).fTitle);
    UpdateButtons(index);
    PanelAt(index).EnteringPanel();
}

bool CSetupAssistant::LeavingPanel(long index, bool forward) {
    return PanelAt(index).LeavingPanel(forward);
}

bool CSetupAssistant::PanelCompleted(long index, bool& completed) {
    // A panel may leave the value alone, so the caller's initial value stands; callers here start
    // with true, which makes a panel without the hook count as completed.
    PanelAt(index).IsCompleted(completed);
    return completed;
}

void CSetupAssistant::UpdateButtons(long index) {
    if (index == 0) index = fCurrent;
    // Lets a panel report a change while another is on show without disturbing that one's buttons.
    if (index != fCurrent) return;
    const bool last = index == GetPanelCount();
    fPrevious.SetEnabled(index > 1);
    bool completed = true;
    PanelCompleted(index, completed);
    GetNibDialog()->SetDefaultHIButton(last ? fFinish : fNext);
    fNext.SetVisible(!last);
    fFinish.SetVisible(last);
    fNext.SetEnabled(completed);
    fFinish.SetEnabled(completed);
    const bool allCompleted = GetDidComplete();
    // Exactly one of the two shows: Quit at the start while a panel is incomplete, otherwise
    // Cancel.
    fCancel.SetVisible(allCompleted || !fAtStart);
    fQuit.SetVisible(!allCompleted && fAtStart);
}

bool CSetupAssistant::GetDidComplete() {
    for (long index = 1; index <= GetPanelCount(); ++index) {
        bool completed = true;
        if (!PanelCompleted(index, completed)) return false;
    }
    return true;
}

void CSetupAssistant::DoFinish() {
    // The last panel can refuse here just as it can when the user moves on, and the dialog then
    // stays open.
    if (fCurrent && !LeavingPanel(fCurrent, true)) return;
    fDidFinish = true;
    EndDialog(kFinishCommand, false);
}

void CSetupAssistant::GotoPrevious() {
    SwitchToPanel(fCurrent - 1);
}

void CSetupAssistant::GotoNext() {
    SwitchToPanel(fCurrent + 1);
}

OSStatus CSetupAssistant::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    switch (command.commandID) {
    case 'Fini': DoFinish(); return noErr;
    case 'Next': GotoNext(); return noErr;
    case 'Prev': GotoPrevious(); return noErr;
    default: return CNibDialogDirector::ProcessHICommand(command, callRef, event);
    }
}
