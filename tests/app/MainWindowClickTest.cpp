// Real clicks in the running main window, injected on the screen and taken
// through the event loop and the view system as a user's would be.
#include "tests/support/DocumentFixture.h"

#include "src/app/discpanes/CDiscPane.h"
#include "src/app/discpanes/CRiduDORURPane.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/framework/core/CSwitchboard.h"

namespace {

class MainWindowClickTest : public DocumentTest {
protected:
    // A click at a point of a pane's frame, on the screen; the events it
    // makes go where the event loop sends them.
    static void ClickInPane(CPane* pane, Point inPane) {
        LongRect frame{};
        pane->GetFrame(&frame);
        Rect inWindow{};
        pane->FrameToWindR(&frame, &inWindow);
        Rect content{};
        GetWindowBounds(MainWindow(), kWindowContentRgn, &content);
        HeadlessPresenter::Click(
            Point{short(content.top + inWindow.top + inPane.v), short(content.left + inWindow.left + inPane.h)});
        EventRecord event;
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i)
            gApplication->GetSwitchboard()->DispatchEvent(&event);
    }
};

// The disc pane lies on the bare content area, among no views of its own:
// its title bar, left of the title, opens the formats drawer and closes it;
// just below the title bar a click does nothing.
TEST_F(MainWindowClickTest, AClickOnTheDiscPanesTitleBarTogglesTheFormatsDrawer) {
    CRiduDORURDoc& document = StartWithDocument();
    document.SetDiscType(2);
    HIViewRender(HIViewGetRoot(MainWindow()));
    CDiscPane* pane = document.GetDiscPane();
    ASSERT_NE(pane, nullptr);
    ASSERT_GT(pane->GetTitleRight(), 30) << "the title is drawn";
    ASSERT_TRUE(IsWindowActive(MainWindow()));
    const bool before = document.GetFormatsDrawer()->IsDrawerOpen();
    const struct {
        short v;
        bool open;
    } clicks[] = {
        {CDiscPane::kTitleBarBottom, before},
        {CDiscPane::kTitleBarBottom - 1, !before},
        {10, before},
    };
    for (const auto& click : clicks) {
        ClickInPane(pane, Point{click.v, 30});
        EXPECT_EQ(document.GetFormatsDrawer()->IsDrawerOpen(), click.open) << "a click at " << click.v;
    }
}

} // namespace
