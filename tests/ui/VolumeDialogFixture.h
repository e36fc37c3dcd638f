// The volume dialogs run headless through the application's own loop, with
// the bundle's resources and a scripted user: whenever the event queue is
// empty the test's next step runs, and once none is left the dialog in front
// is cancelled so that a test that went wrong still ends.
#pragma once

#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"

#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/events/Events.h"
#include "carbon/windows/Sheets.h"
#include "resources/Resources.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialogDirector.h"
#include "src/framework/windows/CWindow.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/Utf8.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace volumedialogs {

// A user's actions, one a step.
using Steps = std::vector<std::function<void()>>;

// The director of the dialog in front, of the class asked for.
template <class Director> Director* FrontDialog() {
    CWindow* front = CWindow::FromMacWindow(FrontWindow());
    return front ? dynamic_cast<Director*>(front->GetDirector()) : nullptr;
}

class VolumeDialogTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath(KAVOR_BINARY_DIR "/bundle/Resources/Kavor.rsrc", 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
    }
    void TearDown() override {
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        ModelTest::TearDown();
    }

    template <class Director> static Director* Front() { return FrontDialog<Director>(); }

    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
    short fResources = -1;
};

} // namespace volumedialogs
