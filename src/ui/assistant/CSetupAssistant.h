// A modal assistant of several panels shown one at a time under a title, with
// Previous, Next, Finish, Cancel and Quit. Panel i is the window named i of
// the window description "SetupAssistant", its title the panel's title.
// A subclass gives the panels their behaviour through the hooks.
//
// A run answers whether every panel is completed, not whether the user
// pressed Finish: cancelling after all panels are completed answers true.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialogDirector.h"

#include <memory>
#include <vector>

class CSetupAssistant : public CNibDialogDirector {
public:
    static constexpr long kFinishCommand = 100;

    class Panel {
    public:
        virtual ~Panel() = default;
        virtual void Finalize() {}
        virtual void IsCompleted(bool& /*completed*/) {}
        virtual void EnteringPanel() {}
        // False keeps the user on the panel.
        virtual bool LeavingPanel(bool /*forward*/) { return true; }

        TCFString fTitle;
        CHIView fView;
    };

    // Loads the window and the panels and shows the first panel; a missing
    // window description or panel is thrown.
    void ISetupAssistant(long panelCount, bool atStart);

    bool GetDidComplete();
    long GetCurrentPanel() const { return fCurrent; }
    long GetPanelCount() const { return long(fPanels.size()); }
    // The panel's view, numbered from 1.
    CHIView GetPanelView(long index) const { return fPanels.at(size_t(index - 1))->fView; }

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;

protected:
    virtual void LoadPanels(long count);
    virtual std::unique_ptr<Panel> CreatePanel(long index);
    virtual void FinalizePanel(long index, Panel& panel);
    virtual void SwitchToPanel(long index);
    virtual void DoFinish();
    virtual void EnteringPanel(long index);
    virtual bool LeavingPanel(long index, bool forward);
    // 0 is the current panel; any other but the current does nothing.
    virtual void UpdateButtons(long index);
    virtual bool PanelCompleted(long index, bool& completed);
    virtual void GotoPrevious();
    virtual void GotoNext();

    Panel& PanelAt(long index) const { return *fPanels.at(size_t(index - 1)); }

private:
    CHIView View(OSType signature) const;

    bool fDidFinish = false;
    long fCurrent = 0;
    bool fAtStart = false;
    std::vector<std::unique_ptr<Panel>> fPanels;
    CHIView fFinish, fNext, fPrevious, fContent, fTitle, fCancel, fQuit;
};

// Runs an assistant of class T modally and answers whether every panel was
// completed.
template <class T>
bool RunSetupAssistant(long panelCount, bool atStart) {
    std::unique_ptr<T> assistant(new T);
    assistant->ISetupAssistant(panelCount, atStart);
    assistant->DoModalDialog(CSetupAssistant::kFinishCommand);
    return assistant->GetDidComplete();
}
