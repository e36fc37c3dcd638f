// The application's loop as the program runs it, driven by a test: when the
// event queue is empty the test's next step runs; once no step is left,
// Idle() acts, by default cancelling the dialog in front so that a test gone
// wrong still ends.
#pragma once

#include "carbon/events/Events.h"
#include "carbon/windows/MacWindows.h"
#include "carbon/windows/Sheets.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialogDirector.h"
#include "src/framework/windows/CWindow.h"

#include <deque>
#include <functional>
#include <utility>

class LoopApplication : public CApplication {
public:
    static constexpr long kCancelCommand = 101;

    void CreateDocument() override {}
    void Process1Event() override {
        EventRecord e;
        if (!EventAvail(everyEvent, &e)) {
            if (steps.empty()) {
                ranDry = true;
                Idle();
                return;
            }
            std::function<void()> step = std::move(steps.front());
            steps.pop_front();
            step();
            if (!EventAvail(everyEvent, &e)) return;
        }
        CApplication::Process1Event();
    }

    virtual void Idle() { CancelFrontDialog(); }

    static void CancelFrontDialog() {
        if (CWindow* front = CWindow::FromMacWindow(FrontWindow()))
            if (auto* dialog = dynamic_cast<CDialogDirector*>(front->GetDirector()))
                dialog->EndDialog(kCancelCommand, false);
    }

    std::deque<std::function<void()>> steps;
    bool ranDry = false;
};
