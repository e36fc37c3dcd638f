// A modal progress dialog in the running program: it comes up, takes the
// menus away while it shows, and gives them back when it goes.
#include "tests/app/StartupFixture.h"

#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <memory>

namespace {

class ProgressModal : public StartupTest {};

TEST_F(ProgressModal, AModalDialogComesUpWithoutTheMenusAndGivesThemBack) {
    Start();
    long before = gBartender->SetMenuBarState(0);
    gBartender->SetMenuBarState(before);
    ASSERT_NE(before, 0);
    {
        auto dialog = std::make_unique<CProgressDLOG>();
        dialog->IProgressDLOG(0, true, true);
        dialog->ShowProgressDLOG(true);
        EXPECT_TRUE(dialog->GetWindow()->IsVisible());
        long during = gBartender->SetMenuBarState(0);
        gBartender->SetMenuBarState(during);
        EXPECT_EQ(during, 0);
    }
    long after = gBartender->SetMenuBarState(0);
    gBartender->SetMenuBarState(after);
    EXPECT_EQ(after, before);
}

} // namespace
