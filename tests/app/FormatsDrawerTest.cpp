// The formats drawer of the main window: the tab set, radio button and
// options pane each format shows, the advanced tab a format needs, the
// format a radio group chooses, options panes kept until the document
// closes, the level kept in the preferences, and the main window's picture
// with the drawer open.
#include "tests/support/DocumentFixture.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/ScreenPicture.h"

#include "carbon/windows/Drawers.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/drawer/CFormatsDrawer.h"
#include "src/disc/CDisc.h"
#include "src/disc/kinds/UDiscSubType.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

constexpr long kStandard = CFormatsDrawer::kStandardLevel;
constexpr long kAdvanced = CFormatsDrawer::kAdvancedLevel;

// Unpacks the code from its highest byte down, so 'Cmpr' becomes the text "Cmpr".
std::string CodeText(OSType code) {
    return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
}

// Starts a document before each test and works on that document's drawer. The helpers act as the
// user would, by setting a control and sending its command or by clicking at a screen point.
class FormatsDrawerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        StartWithDocument();
        // Drawer() dereferences this pointer unchecked, so a missing drawer has to stop the test
        // here.
        ASSERT_NE(gDoc->GetFormatsDrawer(), nullptr);
    }

    static CFormatsDrawer& Drawer() { return *gDoc->GetFormatsDrawer(); }
    // The subtype indexes the table directly and must be a valid one. The tab it yields counts
    // from 1.
    static long TabOf(long subtype) { return UDiscSubType::kDiscSubtypeMappings[subtype].tab; }

    // The user picks the standard or the advanced tab of the tab set shown.
    static void ChooseLevel(CFormatsDrawer& drawer, long level) {
        // The tab set is that of the format shown now, so a test has to show its format before it
        // chooses a level.
        long tab = TabOf(drawer.GetShownDiscSubtype());
        // The value is set before the command goes out, as in a real click; the command names the
        // tab control but carries no level.
        drawer.GetTabSet(tab).SetValue(SInt32(level));
        // Tabs count from 1 and this table from 0, hence tab - 1.
        HICommand command{0, CFormatsDrawer::kFormatTabMappings[tab - 1].tabControl, {nullptr, 0}};
        drawer.DoOptionsTabCommand(command);
    }

    // A click in the middle of a view of the open drawer, and the events it
    // makes handed on.
    static void ClickIn(const CHIView& view) {
        HIRect bounds = view.Bounds();
        ClickIn(view, CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)));
    }
    // Takes p in the view's own coordinates. It is converted to the window's and then moved by the
    // content area's corner to give the screen point the click needs.
    static void ClickIn(const CHIView& view, HIPoint p) {
        HIViewConvertPoint(&p, view, nullptr);
        Rect content{};
        GetWindowBounds(Drawer().GetMacWindow(), kWindowContentRgn, &content);
        HeadlessPresenter::Click(Point{SInt16(content.top + p.y), SInt16(content.left + p.x)});
        EventRecord event;
        // Stops at the first call that finds no event, and after 20 at the latest, so events that
        // keep coming cannot hang the test.
        for (int i = 0; i < 20 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // The option boxes the drawer window holds now, by their ids.
    static std::string ShownBoxes() {
        // The boxes are listed in this fixed order, whatever their order on screen, so results can
        // be compared as plain text such as "Cmpr Encr".
        std::string shown;
        for (OSType box : {'Cmpr', 'Encr', 'Dskt', 'HStd'}) {
            if (Drawer().FindHIViewByID(box, 0, false).IsNull()) continue;
            shown += (shown.empty() ? "" : " ") + CodeText(box);
        }
        return shown;
    }
};

TEST_F(FormatsDrawerTest, EachFormatShowsItsTabSetRadioButtonAndOptions) {
    struct Case {
        // The state before the change. The level afterwards can differ: going from subtype 0 on
        // the standard tab to subtype 2 ends on the advanced tab.
        long from, level, subtype;
        long levelAfter;
        const char* boxes;
    } cases[] = {
        {0, kStandard, 2, kAdvanced, ""}, // DVD is offered on the advanced tab only
        {0, kStandard, 1, kStandard, ""}, // the Mac-only pane goes, none comes
        {0, kAdvanced, 1, kAdvanced, "Dskt HStd"},
        {1, kStandard, 0, kStandard, "Cmpr Encr"},
        {1, kAdvanced, 0, kAdvanced, "Cmpr Encr Dskt HStd"},
        {0, kStandard, 7, kStandard, ""},  // MP3, on the audio tab set
        {0, kStandard, 15, kAdvanced, ""}, // bin/cue, on the copy tab set
    };
    for (const Case& c : cases) {
        Drawer().DiscSubtypeChanged(c.from);
        // This must follow the change to the starting format, because the level is set on the tab
        // set then shown.
        ChooseLevel(Drawer(), c.level);
        Drawer().DiscSubtypeChanged(c.subtype);
        long tab = TabOf(c.subtype);
        std::string label = std::to_string(c.from) + " -> " + std::to_string(c.subtype);
        EXPECT_EQ(Drawer().GetLevel(), c.levelAfter) << label;
        // Going through all the tab sets also catches an old one left visible beside the new one.
        for (long t = 1; t <= CFormatsDrawer::kNumTabs; ++t)
            EXPECT_EQ(Drawer().GetTabSet(t).IsVisible(), t == tab) << label << ", tab set " << t;
        EXPECT_EQ(Drawer().GetTabSet(tab).GetValue(), c.levelAfter) << label;
        // A radio group is found by its tab's code together with the level as id, so the standard
        // and advanced groups of one tab are separate views.
        CHIView radio =
            Drawer().FindHIViewByID(CFormatsDrawer::kRadioControlMap[tab], SInt32(c.levelAfter), true);
        EXPECT_EQ(radio.GetValue(), UDiscSubType::GetSubtypeIndex(c.subtype, tab)) << label;
        EXPECT_EQ(ShownBoxes(), c.boxes) << label;
        // A format without options must leave a null pane, not an empty one.
        EXPECT_EQ(Drawer().GetOptionsPane().IsNull(), *c.boxes == 0) << label;
    }
}

TEST_F(FormatsDrawerTest, TheStandardTabDoesNotStayWhileTheFormatNeedsTheAdvancedOne) {
    Drawer().DiscSubtypeChanged(2);
    // The tab control itself is first set to standard, so the drawer has to put back the control
    // as well as its own level.
    ChooseLevel(Drawer(), kStandard);
    EXPECT_EQ(Drawer().GetLevel(), kAdvanced);
    EXPECT_EQ(Drawer().GetTabSet(1).GetValue(), kAdvanced);
}

TEST_F(FormatsDrawerTest, ARadioGroupChoosesTheFormatAtItsPositionInItsTab) {
    struct Case {
        OSType command;
        long level;
        SInt32 value;
        long subtype;
    } cases[] = {
        {'RVfo', kStandard, 3, 12}, {'RDfo', kStandard, 2, 1}, {'RDfo', kAdvanced, 6, 5},
        {'RAfo', kStandard, 2, 7},  {'RAfo', kAdvanced, 4, 9}, {'RCfo', kAdvanced, 5, 17},
    };
    for (const Case& c : cases) {
        // Subtype 0 shows the data tab set, yet the groups of the other tabs can be set too, as
        // they are looked up by code and level.
        Drawer().DiscSubtypeChanged(0);
        ChooseLevel(Drawer(), c.level);
        Drawer().FindHIViewByID(c.command, SInt32(c.level), true).SetValue(c.value);
        HICommand command{0, c.command, {nullptr, 0}};
        // The group's value counts from 1 within its tab and level: in 'RDfo', 2 on the standard
        // level means subtype 1, and 6 on the advanced level means subtype 5.
        EXPECT_EQ(Drawer().GetDiscSubtype(command), c.subtype) << CodeText(c.command) << " " << c.value;
    }
    // A command of no radio group keeps the format shown.
    Drawer().DiscSubtypeChanged(1);
    HICommand other{0, 'Xyzw', {nullptr, 0}};
    EXPECT_EQ(Drawer().GetDiscSubtype(other), 1);
}

TEST_F(FormatsDrawerTest, OptionsPanesAreMadeOnceUntilTheDocumentCloses) {
    ChooseLevel(Drawer(), kStandard);
    Drawer().DiscSubtypeChanged(0);
    CHIView first = Drawer().GetOptionsPane();
    ASSERT_FALSE(first.IsNull());
    // Subtype 1 has no options on the standard level, so the pane leaves the window here and has
    // to come back as the same view.
    Drawer().DiscSubtypeChanged(1);
    Drawer().DiscSubtypeChanged(0);
    EXPECT_TRUE(Drawer().GetOptionsPane() == first);

    CFormatsDrawer::DocumentClosed();
    // Subtype 0 is already shown, so the detour over 1 makes the drawer ask for its pane again.
    Drawer().DiscSubtypeChanged(1);
    Drawer().DiscSubtypeChanged(0);
    EXPECT_FALSE(Drawer().GetOptionsPane().IsNull());
    EXPECT_FALSE(Drawer().GetOptionsPane() == first);
    EXPECT_EQ(ShownBoxes(), "Cmpr Encr");
}

TEST_F(FormatsDrawerTest, TheNextDrawerOpensOnTheLevelThisOneLeft) {
    auto* prefs = dynamic_cast<CKavorPrefs*>(gPrefs);
    ASSERT_NE(prefs, nullptr);
    for (bool advanced : {true, false}) {
        prefs->SetShowingAdvancedTab(advanced);
        // A second drawer beside the document's own. It is built in two steps, and its level is
        // looked at only after IFormatsDrawer has run.
        auto* drawer = new CFormatsDrawer(gDoc);
        drawer->IFormatsDrawer();
        EXPECT_EQ(drawer->GetLevel(), advanced ? kAdvanced : kStandard);
        EXPECT_EQ(drawer->GetTabSet(1).GetValue(), drawer->GetLevel());
        ChooseLevel(*drawer, advanced ? kStandard : kAdvanced);
        delete drawer;
        // Read after the drawer is gone. With advanced true it opened on the advanced tab, was
        // left on the standard one, and the preference must now be false.
        EXPECT_EQ(prefs->GetShowingAdvancedTab(), !advanced);
    }
}

TEST_F(FormatsDrawerTest, WhileDisabledAClickOnAFormatChangesNothing) {
    ChooseLevel(Drawer(), kStandard);
    Drawer().DiscSubtypeChanged(0);
    if (!Drawer().IsDrawerOpen()) Drawer().OpenDrawerWindow(kWindowEdgeRight, false, true);
    ASSERT_TRUE(Drawer().IsDrawerOpen());
    CHIView radio = Drawer().FindHIViewByID('RDfo', SInt32(kStandard), true);
    // The buttons front to back: the last one written comes first.
    CHIView macAndPC = radio.GetFirstSubview();
    CHIView macOnly = macAndPC.GetNextView();
    ASSERT_FALSE(macOnly.IsNull());
    struct Step {
        bool enabled;
        CHIView* button;
        SInt32 value;
    } steps[] = {{false, &macAndPC, 1}, {true, &macAndPC, 2}, {false, &macOnly, 2}, {true, &macOnly, 1}};
    // Each disabled step aims at the button not chosen, so a click that got through would show.
    // The value goes 1, then 2 once enabled, stays 2 while disabled, and returns to 1.
    for (const Step& step : steps) {
        if (step.enabled)
            Drawer().EnableFormatsDrawer();
        else
            Drawer().DisableFormatsDrawer();
        ClickIn(*step.button);
        EXPECT_EQ(radio.GetValue(), step.value) << step.enabled;
    }
}

// The user's road: a format clicked becomes the disc's, and a tab clicked
// shows the options of its level.
TEST_F(FormatsDrawerTest, ClicksOnFormatsAndTabsReachTheDisc) {
    ChooseLevel(Drawer(), kStandard);
    gDoc->UpdateFormatsDrawer();
    if (!Drawer().IsDrawerOpen()) Drawer().OpenDrawerWindow(kWindowEdgeRight, false, true);
    ASSERT_TRUE(Drawer().IsDrawerOpen());
    CHIView tabs = Drawer().GetTabSet(1);
    HIRect row = tabs.Bounds();
    // The two tabs stand side by side in the middle of the row.
    HIPoint standardTab = CGPointMake(row.size.width / 4, 11);
    HIPoint advancedTab = CGPointMake(row.size.width * 3 / 4, 11);
    // The steps build on one another: each begins with the format and level the one before left.
    // "ISO 9660" has no options, yet the level stays advanced, so "Mac only" then brings back all
    // four boxes.
    struct Step {
        const char* button; // a format on the shown tab, else a tab
        HIPoint tab;
        long subtype, level;
        const char* boxes;
    } steps[] = {
        {"Mac only", {}, 0, kStandard, "Cmpr Encr"},
        {nullptr, advancedTab, 0, kAdvanced, "Cmpr Encr Dskt HStd"},
        {"Mac and PC", {}, 1, kAdvanced, "Dskt HStd"},
        {"ISO 9660", {}, 3, kAdvanced, ""},
        {"Mac only", {}, 0, kAdvanced, "Cmpr Encr Dskt HStd"},
        {"HFS volume", {}, 5, kAdvanced, ""},
        {"Mac only", {}, 0, kAdvanced, "Cmpr Encr Dskt HStd"},
        {nullptr, standardTab, 0, kStandard, "Cmpr Encr"},
    };
    for (const Step& step : steps) {
        std::string label = step.button ? step.button : "a tab";
        if (step.button) {
            // Looked up anew for each step, since a click on a tab changes the level and with it
            // the group that is shown.
            CHIView radio = Drawer().FindHIViewByID('RDfo', SInt32(Drawer().GetLevel()), true);
            CHIView button = radio.GetFirstSubview();
            // Ends on a null view if no title matches, which the check below reports before
            // anything is clicked.
            while (!button.IsNull() && !(button.GetTitle() == TCFString(step.button)))
                button = button.GetNextView();
            ASSERT_FALSE(button.IsNull()) << label;
            ClickIn(button);
        } else {
            ClickIn(tabs, step.tab);
        }
        EXPECT_EQ(gDoc->GetDisc()->GetDiscSubtype(), step.subtype) << label;
        EXPECT_EQ(Drawer().GetShownDiscSubtype(), step.subtype) << label;
        EXPECT_EQ(Drawer().GetLevel(), step.level) << label;
        EXPECT_EQ(ShownBoxes(), step.boxes) << label;
        CHIView radio = Drawer().FindHIViewByID('RDfo', SInt32(Drawer().GetLevel()), true);
        // The subviews come front to back, the buttons' order reversed.
        std::vector<std::string> titles;
        for (CHIView button = radio.GetFirstSubview(); !button.IsNull(); button = button.GetNextView()) {
            char title[64];
            // Inserting at the front undoes the reversed order, so titles[0] belongs to the button
            // with value 1.
            titles.insert(titles.begin(), button.GetTitle().UTF8(sizeof title, title));
        }
        SInt32 value = radio.GetValue();
        // Checked before the value serves as an index: 0, no button chosen, would turn into a huge
        // one.
        ASSERT_TRUE(value >= 1 && value <= SInt32(titles.size())) << label;
        // The tab steps have no button name, but both leave subtype 0, so the null pointer is not
        // used here.
        EXPECT_EQ(titles[size_t(value - 1)], step.subtype == 0 ? "Mac only" : step.button)
            << label << ": the drawer's radio button";
    }
}

TEST_F(FormatsDrawerTest, PictureOfTheMainWindowWithTheDrawerOpen) {
    if (!golden::HaveCompare()) GTEST_SKIP() << "ImageMagick is not installed";
    ChooseLevel(Drawer(), kStandard);
    gDoc->UpdateFormatsDrawer();
    if (!Drawer().IsDrawerOpen()) Drawer().OpenDrawerWindow(kWindowEdgeRight, false, true);
    ASSERT_TRUE(Drawer().IsDrawerOpen());
    EventRecord event;
    // Handles the events that opening the drawer has left, up to ten, before the windows are drawn
    // for the picture.
    for (int i = 0; i < 10 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
    }
    gDoc->GetWindow()->Update();
    Drawer().Update();

    const char* name = "main-window-formats-drawer.png";
    // The process id keeps test processes running side by side from writing to the same picture.
    std::filesystem::path picture =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_TRUE(ComposeScreen({MainWindow(), Drawer().GetMacWindow()}, picture));
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/app/golden", name, 400);
}

} // namespace
