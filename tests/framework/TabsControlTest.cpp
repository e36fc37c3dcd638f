// Tab controls with a panel per tab: panels filled from their item lists,
// only the chosen tab's panel shown, the content frame of each side and
// size of tabs, the panel table's bound, and the tab pane's background for
// the controls of a panel.
#include "tests/framework/DITLFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "src/foundation/graphics/CBackgroundEnvirons.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/dialogs/CDLOGDialog.h"
#include "src/framework/dialogs/CDialogText.h"
#include "src/framework/dialogs/CTabsControl.h"
#include "src/framework/views/CStaticTextControl.h"

#include <vector>

namespace {

using namespace ditl;
using panes::EdgesOf;

// Builds tab controls in the fixture's window, some from resources added in SetUp and some
// straight from a size and a definition, and checks which panels they make and show. The item
// lists 801, 803 and 804 become panes inside the panels, and the tests find those panes again by
// their place in the list, counted from 1. A click goes through the headless presenter and the
// desktop to the control, which changes its value, shows another panel and tells its dependents.
// Two tests also watch CDLOGDialog::sStaticTextAsControls, a static switch that has to be off
// again once a control is made, even when the making fails.
constexpr short kTabs = 300;     // 'CNTL', 'tab#' and 'tabP'
constexpr short kFailing = 301;  // a 'tabP' naming a missing list
const Rect kBounds{10, 10, 210, 310};
// A Pascal string of length 0, for controls made without a title.
const UInt8 kNoTitle[1] = {0};
// Item rectangles are in window coordinates. With kBounds at (10, 10) the first panel starts at
// (42, 18), so the label at (52, 28) lies 10 pixels inside it both ways.
const Rect kNameLabel{52, 28, 72, 100}, kNameField{52, 110, 68, 280};

// Hears the values a control tells.
class ValueListener : public CCollaborator {
public:
    void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
        // The reason is checked before the cast, since info is read as a short for a value change
        // only.
        if (reason == CControl::kValueChanged) heard.push_back(*static_cast<short*>(info));
    }
    std::vector<short> heard;
};

class TabsControl : public DITLTest {
protected:
    void SetUp() override {
        DITLTest::SetUp();
        fResources->AddBytes('CNTL', kTabs, ControlTemplate(kBounds, kControlTabLargeNorthProc, kTabs, "Settings"));
        fResources->AddBytes('tab#', kTabs, TabNames({"General", "Writing", "Network", "Advanced"}));
        // One entry for each of the four tabs. The 0 for tab 2 names no item list and gives a
        // panel with nothing in it.
        fResources->AddBytes('tabP', kTabs, PanelList({801, 0, 803, 804}));
        // 801 is added below but 899 is not, so the list starts with a good entry and then fails.
        fResources->AddBytes('tabP', kFailing, PanelList({801, 899}));
        AddItems(801, {{kNameLabel, kStatic, "Name:"}, {kNameField, kEdit, "Untitled"}});
        AddItems(803, {{Rect{52, 28, 70, 200}, kCheckBox, "Verify#31"}});
        // The user item becomes a plain pane rather than a control, which the background test
        // needs beside the button.
        AddItems(804, {{Rect{52, 28, 72, 120}, kButton, "Reset#32"}, {Rect{80, 28, 120, 120}, kUser, ""}});
    }

    CTabsControl* Make(short cntlID = kTabs) {
        auto* tabs = new CTabsControl;
        tabs->ITabsControl(cntlID, fWindow, fWindow);
        return tabs;
    }
    // Panels are numbered from 1, so element 0 of the answer stands for tab 1.
    static std::vector<bool> Shown(CTabsControl* tabs) {
        std::vector<bool> shown;
        for (short n = 1; n <= tabs->GetNumTabPanels(); ++n)
            shown.push_back(tabs->GetTabPanel(n)->IsVisible());
        return shown;
    }
    // A point of the window on tab n, found by asking the control.
    static Point OnTab(CTabsControl* tabs, short n) {
        Rect bounds;
        GetControlBounds(tabs->GetMacControl(), &bounds);
        // Tries each pixel of a row 10 below the control's top until TestControl answers part n.
        // That row crosses the tabs only when they run along the top, as they do in the controls
        // from Make.
        for (short h = bounds.left; h < bounds.right; ++h) {
            Point where{short(bounds.top + 10), h};
            if (TestControl(tabs->GetMacControl(), where) == n) return where;
        }
        // ADD_FAILURE does not stop the test, so a point is still returned: (0, 0), which is
        // outside kBounds.
        ADD_FAILURE() << "no tab " << n;
        return Point{};
    }
    void Click(Point local) {
        Rect content;
        GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
        // The presenter takes screen coordinates, so the content's top left corner is added to the
        // local point.
        HeadlessPresenter::Click(Point{short(content.top + local.v), short(content.left + local.h)});
        EventRecord e;
        // Takes the queued mouse events until none are left. Only the mouse-down is dispatched; a
        // mouse-up still in the queue is dropped, so that it cannot reach a later click.
        while (GetNextEvent(mDownMask | mUpMask, &e))
            if (e.what == mouseDown) fDesktop->DispatchClick(&e);
    }
};

TEST_F(TabsControl, ClickingTheThirdOfFourTabsShowsOnlyItsPanelAndTellsThree) {
    CTabsControl* tabs = Make();
    ASSERT_EQ(tabs->GetNumTabPanels(), 4);
    EXPECT_EQ(Shown(tabs), (std::vector<bool>{true, false, false, false}));
    ValueListener listener;
    // Added after the control is made, so that only the click's change is heard.
    tabs->AddDependent(&listener);
    Click(OnTab(tabs, 3));
    // The listener is a local variable and the control outlives it, so it has to be taken off
    // before the test ends.
    tabs->RemoveDependent(&listener);
    EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, false, true, false}));
    EXPECT_EQ(tabs->GetValue(), 3);
    EXPECT_EQ(listener.heard, std::vector<short>{3});
    EXPECT_TRUE(tabs->GetTabPanel(3)->FindViewByID(1)->ReallyVisible()) << "the panel's check box shows with it";
    EXPECT_FALSE(tabs->GetTabPanel(1)->FindViewByID(2)->ReallyVisible());
}

TEST_F(TabsControl, AValueWithoutAPanelMovesNoPanelButIsStillTold) {
    CTabsControl* tabs = Make();
    // Starts from 2 rather than 1, so that a fall back to the first panel would be noticed.
    tabs->SetValue(2);
    ValueListener listener;
    tabs->AddDependent(&listener);
    // 0 and 5 lie just outside the panels 1 to 4.
    tabs->SetValue(0);
    tabs->SetValue(5);
    tabs->RemoveDependent(&listener);
    EXPECT_EQ(Shown(tabs), (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(listener.heard, (std::vector<short>{0, 5}));
}

TEST_F(TabsControl, TheContentFrameLeavesOutTheTabStripAndAnEightPixelInset) {
    struct Case {
        // The expected edges are top, left, bottom, right in a control 300 wide and 200 high.
        // Large tabs take 24 pixels and small ones 19, on their own side only. Large north gives a
        // top of 24 + 8 = 32 and small east a right edge of 300 - 19 - 8 = 273.
        short definition;
        panes::Edges content;
    } cases[] = {
        {kControlTabLargeNorthProc, {32, 8, 192, 292}}, {kControlTabSmallNorthProc, {27, 8, 192, 292}},
        {kControlTabLargeSouthProc, {8, 8, 168, 292}},  {kControlTabSmallSouthProc, {8, 8, 173, 292}},
        {kControlTabLargeEastProc, {8, 8, 192, 268}},   {kControlTabSmallEastProc, {8, 8, 192, 273}},
        {kControlTabLargeWestProc, {8, 32, 192, 292}},  {kControlTabSmallWestProc, {8, 27, 192, 292}},
    };
    for (const Case& c : cases) {
        auto* tabs = new CTabsControl;
        // No 'tabP' 399 is added. That is no failure, unlike a panel list that names a missing
        // item list.
        tabs->INewTabsControl(300, 200, 0, 0, kNoTitle, true, c.definition, fWindow, fWindow, 399);
        LongRect content;
        tabs->GetContentFrame(&content);
        EXPECT_EQ(EdgesOf(content), c.content) << c.definition;
        EXPECT_EQ(tabs->GetNumTabPanels(), 0) << "no panel list, no panels";
        delete tabs;
    }
}

TEST_F(TabsControl, PanelsFillTheContentFrameFromTheirListsWithStaticTextsAsControls) {
    CTabsControl* tabs = Make();
    // The switch is off beforehand, so the label can become a CStaticTextControl only if filling
    // the panels turns it on for a while.
    ASSERT_FALSE(CDLOGDialog::sStaticTextAsControls);
    CPane* general = tabs->GetTabPanel(1);
    EXPECT_EQ(EdgesOf(InWindow(general)), (panes::Edges{10 + 32, 10 + 8, 210 - 8, 310 - 8}));
    auto* label = dynamic_cast<CStaticTextControl*>(general->FindViewByID(1));
    auto* field = dynamic_cast<CDialogText*>(general->FindViewByID(2));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(label->GetEnclosure(), general);
    EXPECT_EQ(EdgesOf(InWindow(label)), EdgesOf(kNameLabel));
    EXPECT_EQ(EdgesOf(InWindow(field)), EdgesOf(kNameField));
    EXPECT_FALSE(CDLOGDialog::sStaticTextAsControls) << "the switch is put back";
    EXPECT_EQ(tabs->GetTabPanel(2)->FindViewByID(1), nullptr) << "list 0: an empty panel";
    EXPECT_NE(dynamic_cast<CCheckBox*>(tabs->GetTabPanel(3)->FindViewByID(1)), nullptr);
    // Holds for the empty panel 2 as well.
    for (short n = 1; n <= 4; ++n)
        EXPECT_TRUE(tabs->GetTabPanel(n)->GetWantsClicks()) << n;
}

TEST_F(TabsControl, APanelListLongerThanTheTableFillsTheTableAndNoMore) {
    struct Case {
        const char* what;
        std::vector<UInt8> list;
        short panels;
    };
    std::vector<UInt8> thirtyOne;
    // The list is a 16-bit count followed by one 16-bit item list ID per tab. The IDs are all 0,
    // so no item lists are needed for the 31 entries.
    Append16(thirtyOne, 31);
    for (int i = 0; i < 31; ++i)
        Append16(thirtyOne, 0);
    // The second argument of PanelList replaces the count it would write. A count of 5 before
    // three entries must give 3 panels, as nothing past the resource's end may be taken for an
    // entry.
    const Case cases[] = {
        {"31 tabs", thirtyOne, 29},
        {"a count above what the list holds", PanelList({0, 0, 0}, 5), 3},
        {"a negative count", PanelList({0}, -2), 0},
        {"no count at all", {}, 0},
    };
    // Each case adds its list under an ID of its own, so none can find the list of the case
    // before.
    short id = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fResources->AddBytes('tabP', id, c.list);
        auto* tabs = new CTabsControl;
        tabs->INewTabsControl(300, 200, 0, 0, kNoTitle, true, kControlTabLargeNorthProc, fWindow, fWindow, id);
        EXPECT_EQ(tabs->GetNumTabPanels(), c.panels);
        if (c.panels > 0) {
            // Choosing the last panel, number 29 in the first case, shows that the table's final
            // entry works and is not merely counted.
            tabs->SetValue(c.panels);
            EXPECT_TRUE(tabs->GetTabPanel(c.panels)->IsVisible());
            EXPECT_FALSE(tabs->GetTabPanel(1)->IsVisible());
        }
        delete tabs;
        ++id;
    }
}

TEST_F(TabsControl, OnlyTheControlsOfAPanelTakeTheTabPanesBackground) {
    CTabsControl* tabs = Make();
    CPane* advanced = tabs->GetTabPanel(4);
    auto* button = dynamic_cast<CButton*>(advanced->FindViewByID(1));
    auto* plain = dynamic_cast<CPane*>(advanced->FindViewByID(2));
    ASSERT_TRUE(button && plain);
    // Neither 0 nor 5 names one of the four panels, so both calls must leave the button without
    // environs.
    tabs->ApplyTabPanelBackground(0);
    tabs->ApplyTabPanelBackground(5);
    EXPECT_EQ(button->GetEnvirons(), nullptr);
    tabs->ApplyTabPanelBackground(4);
    auto* background = dynamic_cast<CBackgroundEnvirons*>(button->GetEnvirons());
    ASSERT_NE(background, nullptr);
    // The environs object is made either way; only the kind of background in it depends on whether
    // Appearance is there.
    EXPECT_EQ(background->GetAppearanceBackground(),
              UTCLAppearance::HasAppearance() ? CBackgroundEnvirons::kTabPaneBackground
                                              : CBackgroundEnvirons::kNoBackground);
    EXPECT_EQ(plain->GetEnvirons(), nullptr);
}

TEST_F(TabsControl, AFailingPanelListFailsTheControlAndPutsTheSwitchBack) {
    fResources->AddBytes('CNTL', kFailing,
                         ControlTemplate(kBounds, kControlTabLargeNorthProc, kFailing, "Settings"));
    auto* tabs = new CTabsControl;
    // The exception leaves a control that is only partly set up, and deleting it afterwards must
    // still work.
    EXPECT_EQ(Raised([&] { tabs->ITabsControl(kFailing, fWindow, fWindow); }), resNotFound);
    EXPECT_FALSE(CDLOGDialog::sStaticTextAsControls);
    delete tabs;
    auto* missing = new CTabsControl;
    // Here the 'CNTL' itself is missing, so the failure comes from the control's own template and
    // not from a panel's items.
    EXPECT_EQ(Raised([&] { missing->ITabsControl(398, fWindow, fWindow); }), resNotFound);
    delete missing;
}

} // namespace
