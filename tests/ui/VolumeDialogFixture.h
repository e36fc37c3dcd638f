// The volume dialogs run headless through the application's own loop, with
// the bundle's resources and a scripted user: whenever the event queue is
// empty the test's next step runs, and once none is left the dialog in front
// is cancelled so that a test that went wrong still ends.
#pragma once

#include "tests/support/LoopApplicationTest.h"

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

class VolumeDialogTest : public LoopApplicationTest {
protected:
    template <class Director> static Director* Front() { return FrontDialog<Director>(); }
};

} // namespace volumedialogs
