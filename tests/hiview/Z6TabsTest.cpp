// The image tab bar: where the row of tabs lies, which parts clicks on tabs
// and captions hit, what they send, the captions' place and style, rollover
// and the pictures, drawn from the bundle's "Z6Tabs" images.
#include "HIViewFixture.h"
#include "WindowGolden.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6Tabs.h"

#include <vector>

namespace {

// Builds one tab bar and four static text captions in a test window, then drives the bar through
// its own methods and through simulated mouse input. SetUp leaves tab 2 selected, the captions
// attached and a handler on the window that writes the commands it hears into fSeen. A test then
// moves or clicks the mouse, lets the events run and compares the bar's value, fSeen, the hilite
// or a stored picture. Mouse positions are worked out for a bar at x = 0, so a test that shifts
// the bar has to bring it back before it clicks.
constexpr UInt32 kBarCommand = 'DTyp';
// The bar's frame in the content view.
constexpr CGFloat kBarTop = 20;
constexpr CGFloat kBarHeight = 60;

// The two lists grow together: entry i of sources is the control that sent entry i of commands.
struct Seen {
    std::vector<UInt32> commands;
    std::vector<ControlRef> sources;
};

// Returning noErr ends the handling of the command here. data is the fixture's fSeen, which has to
// outlive the installed handler.
OSStatus RecordCommand(EventHandlerCallRef, EventRef event, void* data) {
    HICommandExtended command{};
    GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
    static_cast<Seen*>(data)->commands.push_back(command.commandID);
    static_cast<Seen*>(data)->sources.push_back(command.source.control);
    return noErr;
}

class Z6TabsTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        Pump();
        // The captions in front of the bar, where the bar will not put them.
        fBar = MakeView<Z6Tabs>(Rect4(0, 0, 400, kBarHeight));
        for (SInt32 k = 1; k <= Z6Tabs::kTabCount; ++k) fCaptions.push_back(MakeCaption(k));
        // Values are pinned into the range, so it has to reach beyond 1 to 4: tests set 0, 5 and
        // -1 to select no tab.
        fBar.SetMinimum(-5);
        fBar.SetMaximum(10);
        fBar.SetValue(2);
        fBar.SetTitle("Z6Tabs");
        SetControlCommandID(fBar, kBarCommand);
        fTabs = GetTViewFromControl<Z6Tabs>(fBar, true);
        // The bar meets its captions at its next change of bounds.
        fBar.SetFrame(Rect4(0, kBarTop, 400, kBarHeight));
        static const EventTypeSpec kProcess{kEventClassCommand, kEventCommandProcess};
        InstallEventHandler(GetWindowEventTarget(fWindow), RecordCommand, 1, &kProcess, &fSeen, &fCommandHandler);
    }
    // The handler holds a bare pointer to fSeen, so it is removed first, before the views are let
    // go.
    void TearDown() override {
        RemoveEventHandler(fCommandHandler);
        fCaptions.clear();
        fBar = CHIView::Null;
        HIViewTest::TearDown();
    }

    // tab counts from 1. A Rect lists top, left, bottom, right, so caption 3 starts at left 150
    // and top 200, 40 wide and 16 high. That is far from its tab, which shows later that the bar
    // really moved and widened it.
    CHIView MakeCaption(SInt32 tab) {
        static const CFStringRef kTexts[] = {CFSTR("Data"), CFSTR("Audio"), CFSTR("Video"), CFSTR("Copy")};
        Rect bounds{200, SInt16(50 * tab), 216, SInt16(50 * tab + 40)};
        ControlRef control = nullptr;
        EXPECT_EQ(CreateStaticTextControl(fWindow, &bounds, kTexts[tab - 1], nullptr, &control), noErr);
        CHIView caption(control);
        caption.SetHIViewID(ControlID{Z6Tabs::kCaptionSignature, tab});
        return caption;
    }

    // Stops at the first call that returns no event; the limit of 50 keeps an endless stream of
    // events from hanging the test.
    static void Pump() {
        EventRecord event;
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    // A content point on the screen.
    Point Global(CGFloat x, CGFloat y) const {
        Rect content{};
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        // A Point lists v before h, so y comes first.
        return Point{SInt16(content.top + y), SInt16(content.left + x)};
    }
    // A point on tab k's icon, and one on its caption.
    Point OnTab(SInt32 tab) const { return Global(fTabs->GetTabRect(tab).origin.x + 30, kBarTop + 20); }
    // A caption starts 60 - 19 = 41 below the bar's top and is 16 high, so 49 lies halfway down
    // it.
    Point OnCaption(SInt32 tab) const { return Global(fTabs->GetTabRect(tab).origin.x + 30, kBarTop + 49); }

    void ClearSeen() { fSeen = Seen{}; }

    CHIView fBar;
    Z6Tabs* fTabs = nullptr;
    std::vector<CHIView> fCaptions;
    Seen fSeen;
    EventHandlerRef fCommandHandler = nullptr;
};

// The row is 254 wide: four steps of 63 from line to line, and the last line's own 2. In a bar 100
// wide the first line lands at 14 + (100 - 254) / 2 = -63, left of the bar's own edge.
TEST_F(Z6TabsTest, TheRowIsCentredThenMovedRightAndCutTowardZero) {
    ASSERT_EQ(fTabs->GetLineWidth(), 2) << "the bundle's lines are 2 wide";
    struct Case {
        CGFloat width;
        SInt32 firstLine;
    } cases[] = {
        {400, 87}, // 14 + (400 - 254) / 2
        {401, 87}, // 87.5
        {100, -63},
        {99, -63}, // -63.5: toward zero, not down
    };
    for (const Case& c : cases) {
        fBar.SetFrame(Rect4(0, kBarTop, c.width, kBarHeight));
        EXPECT_EQ(fTabs->GetLinePosition(0), c.firstLine) << c.width;
        for (SInt32 i = 1; i < Z6Tabs::kLineCount; ++i)
            EXPECT_EQ(fTabs->GetLinePosition(i), c.firstLine + i * 63) << c.width << " line " << i;
    }
    fBar.SetFrame(Rect4(0, kBarTop, 400, kBarHeight));
    // A tab begins where its line ends, at 87 + 2 = 89, and the next ones follow in steps of 2 +
    // 61 = 63.
    const CGFloat tabLefts[] = {89, 152, 215, 278};
    for (SInt32 k = 1; k <= Z6Tabs::kTabCount; ++k) {
        HIRect tab = fTabs->GetTabRect(k);
        EXPECT_EQ(tab.origin.x, tabLefts[k - 1]) << k;
        EXPECT_EQ(tab.size.width, 61) << k;
        EXPECT_EQ(tab.origin.y, 0) << k;
        EXPECT_EQ(tab.size.height, kBarHeight) << k;
    }
}

// Tab k answers as part 100 + k. The tab named by the value answers with no part, so there is
// nothing to press on it.
TEST_F(Z6TabsTest, EveryTabButTheSelectedOneIsAPartOfItsOwn) {
    struct Case {
        SInt32 value;
        ControlPartCode parts[4];
    } cases[] = {
        {2, {101, kControlNoPart, 103, 104}},
        {4, {101, 102, 103, kControlNoPart}},
        // A value naming no tab leaves every tab to be hit.
        {0, {101, 102, 103, 104}},
        {5, {101, 102, 103, 104}},
        {-1, {101, 102, 103, 104}},
    };
    for (const Case& c : cases) {
        fBar.SetValue(c.value);
        for (SInt32 k = 1; k <= Z6Tabs::kTabCount; ++k) {
            HIRect tab = fTabs->GetTabRect(k);
            // Points are in the bar's own coordinates. One so close to the corner shows that the
            // hit area reaches the tab's edges.
            EXPECT_EQ(fTabs->HitTest(CGPointMake(tab.origin.x + 1, 1)), c.parts[k - 1]) << c.value << " tab " << k;
        }
        EXPECT_EQ(fTabs->HitTest(CGPointMake(88, 30)), kControlNoPart) << "the line left of tab 1";
    }

    // Regions are cut toward zero to whole points.
    fBar.SetFrame(Rect4(0, kBarTop, 400.75, 60.5));
    // For tab 3, 14 + (400.75 - 254) / 2 = 87.375 is cut to 87, so it runs from 87 + 2 + 2 * 63 =
    // 215 to 276. The height of 60.5 becomes 60.
    struct RegionCase {
        ControlPartCode part;
        Rect expected;
    } regions[] = {
        {kControlStructureMetaPart, {0, 0, 60, 400}},
        {kControlContentMetaPart, {0, 0, 60, 400}},
        {103, {0, 215, 60, 276}},
    };
    for (const RegionCase& r : regions) {
        RgnHandle region = NewRgn();
        EXPECT_EQ(fTabs->GetRegion(r.part, region), noErr) << r.part;
        Rect box{};
        GetRegionBounds(region, &box);
        EXPECT_EQ(box.left, r.expected.left) << r.part;
        EXPECT_EQ(box.right, r.expected.right) << r.part;
        EXPECT_EQ(box.bottom, r.expected.bottom) << r.part;
        DisposeRgn(region);
    }
    RgnHandle region = NewRgn();
    // 105 would be a fifth tab. Its region is left unhandled, while a hit on it is a parameter
    // error.
    EXPECT_EQ(fTabs->GetRegion(105, region), eventNotHandledErr);
    DisposeRgn(region);
    EXPECT_EQ(fTabs->ControlHit(105, 0), paramErr);
}

// The cases run in order on one bar, and each starts from the value the one before it left. "The
// selected tab" sends nothing because the first case already picked tab 3, so reordering the rows
// changes what they test.
TEST_F(Z6TabsTest, ClicksOnTabsAndCaptionsPickTheTabAndSendTheBarsCommand) {
    struct Case {
        const char* what;
        Point down;
        Point up;
        SInt32 value;   // afterwards
        bool sent;      // the bar's command reached the window
    } cases[] = {
        {"another tab", OnTab(3), OnTab(3), 3, true},
        {"the selected tab", OnTab(3), OnTab(3), 3, false},
        {"a tab released on the next", OnTab(1), OnTab(2), 3, false},
        {"another tab's caption", OnCaption(4), OnCaption(4), 4, true},
        {"the selected tab's caption", OnCaption(4), OnCaption(4), 4, false},
        {"a caption released outside", OnCaption(1), Global(150, 200), 4, false},
        {"a caption released on its tab's icon", OnCaption(1), OnTab(1), 1, true},
    };
    fBar.SetValue(2);
    for (const Case& c : cases) {
        ClearSeen();
        // A press counts when the release hits the same tab; icon and caption are the same target,
        // as the last case shows.
        HeadlessPresenter::Drag(c.down, c.up);
        Pump();
        EXPECT_EQ(fBar.GetValue(), c.value) << c.what;
        if (c.sent) {
            EXPECT_EQ(fSeen.commands, std::vector<UInt32>{kBarCommand}) << c.what;
            // A click on a caption has to name the bar as its source too, not the caption.
            EXPECT_EQ(fSeen.sources, std::vector<ControlRef>{fBar.Get()}) << c.what;
        } else {
            EXPECT_TRUE(fSeen.commands.empty()) << c.what;
        }
        // No part may stay pressed, not even after a release elsewhere.
        EXPECT_EQ(GetControlHilite(fBar), kControlNoPart) << c.what;
    }
}

TEST_F(Z6TabsTest, CaptionsFollowTheirTabsAndAreStyledOnce) {
    // Another look given to caption 1 after the bar styled it stays.
    ControlFontStyleRec own{};
    own.flags = kControlUseFontMask;
    own.font = kControlFontBigSystemFont;
    fCaptions[0].SetData(kControlFontStyleTag, kControlEntireControl, sizeof own, &own);

    // Caption 3 goes before the bar does; the bar goes on without it.
    DisposeControl(fCaptions[2]);
    fCaptions[2] = CHIView::Null;

    // Going to 50 and back makes two changes of bounds, and ends at x = 0, where OnCaption is
    // right again.
    for (CGFloat x : {50.0, 0.0}) {
        fBar.SetFrame(Rect4(x, kBarTop, 400, kBarHeight));
        for (SInt32 k : {1, 2, 4}) {
            HIRect frame = fCaptions[k - 1].Frame();
            EXPECT_EQ(frame.origin.x, x + fTabs->GetTabRect(k).origin.x) << x << " caption " << k;
            // 20 + 60 - 19 = 61 in the content view, so the caption overlaps the lower part of the
            // bar.
            EXPECT_EQ(frame.origin.y, kBarTop + kBarHeight - 19) << x << " caption " << k;
            EXPECT_EQ(frame.size.width, 61) << k;
            EXPECT_EQ(frame.size.height, 16) << k;
        }
    }
    ControlFontStyleRec style{};
    fCaptions[1].GetData(kControlFontStyleTag, kControlEntireControl, sizeof style, nullptr, &style);
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseForeColorMask | kControlUseJustMask |
                               kControlAddToMetaFontMask);
    EXPECT_EQ(style.font, kControlFontSmallSystemFont);
    EXPECT_EQ(style.just, teJustCenter);
    EXPECT_EQ(style.foreColor.red, 0x32C8);
    EXPECT_EQ(style.foreColor.green, 0x32C8);
    EXPECT_EQ(style.foreColor.blue, 0x32C8);
    fCaptions[0].GetData(kControlFontStyleTag, kControlEntireControl, sizeof style, nullptr, &style);
    EXPECT_EQ(style.font, kControlFontBigSystemFont) << "styled once only";

    // The remaining captions still click their tabs.
    fBar.SetValue(1);
    // The bar was put on tab 1 first, so that a click on caption 4 has something to change.
    HeadlessPresenter::Click(OnCaption(4));
    Pump();
    EXPECT_EQ(fBar.GetValue(), 4);
}

// The value stays 2 throughout, so the last case shows that the selected tab rolls over as well.
TEST_F(Z6TabsTest, TheMouseOverATabRollsItOver) {
    EventRecord ignored;
    struct Case {
        Point where;
        SInt32 rollover;
    } cases[] = {
        {OnTab(3), 3}, {OnTab(1), 1}, {Global(20, 200), 0}, {OnTab(2), 2},
    };
    for (const Case& c : cases) {
        HeadlessPresenter::MoveMouse(c.where);
        // An empty event mask takes nothing from the queue; the call gives the mouse move its turn
        // to be handled before the check.
        EventAvail(0, &ignored);
        EXPECT_EQ(fTabs->GetRolloverTab(), c.rollover) << c.where.h;
    }
}

TEST_F(Z6TabsTest, Pictures) {
    EventRecord ignored;
    HeadlessPresenter::MoveMouse(OnTab(3));
    EventAvail(0, &ignored);
    ASSERT_EQ(fTabs->GetRolloverTab(), 3);
    // One picture holds three looks: tab 2 selected since SetUp, tab 3 under the mouse and tab 4
    // pressed as part 104.
    fBar.Hilite(104);
    ExpectWindowLooksLike(fWindow, "Z6Tabs-selected-rollover-pressed.png");

    // Inactive, the tab under the mouse shows its normal icon.
    fBar.Hilite(kControlNoPart);
    DeactivateControl(HIViewGetRoot(fWindow));
    ExpectWindowLooksLike(fWindow, "Z6Tabs-inactive.png");

    // Values naming no tab draw every line and no selected tab.
    ActivateControl(HIViewGetRoot(fWindow));
    // The mouse leaves the tabs, or tab 3 would be drawn rolled over in the next pictures.
    HeadlessPresenter::MoveMouse(Global(20, 250));
    EventAvail(0, &ignored);
    for (SInt32 value : {0, 5, -1}) {
        fBar.SetValue(value);
        // The three values share one picture, so they have to look alike.
        ExpectWindowLooksLike(fWindow, "Z6Tabs-no-selected-tab.png");
    }
}

} // namespace
