// The tabs view: only the selected tab's pane shows and takes input, the
// focus moves into it, a pane missing from the layout leaves nothing shown,
// the tab row counts as the view's structure, and tab names change.
#include "HIViewFixture.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/CHITabsView.h"
#include "src/hiview/attachments/CHITabsViewAttachment.h"
#include "src/hiview/views/TContainerView.h"

#include <vector>

namespace {

class TabsView : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        ControlTabEntry tabs[] = {{nullptr, CFSTR("General"), true},
                                  {nullptr, CFSTR("Recorder"), true},
                                  {nullptr, CFSTR("Audio"), true}};
        // The order is top, left, bottom, right, so the view is 380 wide and 250 tall. The region
        // test takes its edge points 379 and 380 from this width.
        Rect bounds{10, 10, 260, 390};
        HIViewRef view = nullptr;
        ASSERT_EQ(CreateTabsControl(fWindow, &bounds, kControlTabSizeLarge, kControlTabDirectionNorth, 3, tabs, &view),
                  noErr);
        fTabs = CHIView(view);
    }
    void TearDown() override {
        // The views are dropped before the base class tears down, so no member still holds one by
        // then.
        fTabs = CHIView::Null;
        fPanes.clear();
        fFields.clear();
        HIViewTest::TearDown();
    }

    // Pane n with two edit fields, in the tab view or inside the given view;
    // every pane starts shown and enabled.
    CHIView AddPane(SInt32 n, const CHIView& parent = CHIView::Null) {
        CHIView pane = MakeView<TContainerView>(Rect4(10, 40, 360, 200), parent.IsNull() ? fTabs : parent);
        // The ID ties a pane to its tab: the signature is shared and the number is the tab's,
        // counted from 1. The depth at which the pane sits does not matter.
        pane.SetHIViewID(ControlID{CHITabsViewAttachment::kPaneSignature, n});
        for (int i = 0; i < 2; ++i) {
            Rect at{short(10 + 30 * i), 10, short(30 + 30 * i), 200};
            HIViewRef field = nullptr;
            EXPECT_EQ(CreateEditUnicodeTextControl(fWindow, &at, CFSTR(""), false, nullptr, &field), noErr);
            // The create call places the field in the window itself, so it is taken out there and
            // added to the pane, where hiding or disabling the pane reaches it.
            HIViewRemoveFromSuperview(field);
            pane.AddSubview(CHIView(field));
            // Fields are stored in pairs in the order the panes are added: the first pane added
            // has 0 and 1, the second 2 and 3.
            fFields.push_back(CHIView(field));
        }
        fPanes.push_back(pane);
        return pane;
    }

    CHIView Focus() const {
        ControlRef focus = nullptr;
        GetKeyboardFocus(fWindow, &focus);
        return CHIView(focus);
    }

    static std::string StateOf(const CHIView& pane) {
        // Latent visibility is the pane's own setting, whatever its parents show, so a hidden
        // parent cannot pass for a hidden pane.
        return std::string(HIViewIsLatentlyVisible(pane) ? "shown" : "hidden") +
               (IsControlEnabled(pane) ? " enabled" : " disabled");
    }

    CHIView fTabs;
    std::vector<CHIView> fPanes;
    std::vector<CHIView> fFields;
};

TEST_F(TabsView, OnlyTheSelectedTabsPaneIsShownAndEnabled) {
    AddPane(1);
    // Found at any depth below the tab view.
    CHIView box = MakeView<TContainerView>(Rect4(0, 30, 380, 220), fTabs);
    AddPane(2, box);
    AddPane(3);
    CHITabsView tabs(fTabs);
    // The order 1, 3, 2 moves both forwards and backwards, and pane 2 sits one level deeper than
    // the others.
    for (SInt32 selected : {1, 3, 2}) {
        SCOPED_TRACE(selected);
        fTabs.SetValue(selected);
        for (SInt32 n = 1; n <= 3; ++n)
            EXPECT_EQ(StateOf(fPanes[size_t(n - 1)]), n == selected ? "shown enabled" : "hidden disabled") << n;
    }
}

TEST_F(TabsView, ATabWhosePaneIsMissingShowsNothingAndLeavesTheFocus) {
    AddPane(1);
    AddPane(3);
    CHITabsView tabs(fTabs);
    CHIView focusBefore = Focus();
    fTabs.SetValue(2);
    EXPECT_EQ(StateOf(fPanes[0]), "hidden disabled");
    // The list goes by order of adding, so index 1 is pane 3 here.
    EXPECT_EQ(StateOf(fPanes[1]), "hidden disabled");
    EXPECT_EQ(Focus(), focusBefore);
}

// A second attachment would move the focus on a second time, to the pane's
// second field.
TEST_F(TabsView, TheFocusGoesToTheShownPanesFirstFieldOnce) {
    AddPane(1);
    AddPane(2);
    CHITabsView tabs(fTabs);
    EXPECT_EQ(Focus(), fFields[0]) << "the first pane, at attaching";
    // Wrapping the same view again must find the attachment already there. With two of them,
    // selecting tab 2 would end on field 3 instead of field 2.
    CHITabsView again(fTabs);
    fTabs.SetValue(2);
    EXPECT_EQ(Focus(), fFields[2]);
    fTabs.SetValue(1);
    EXPECT_EQ(Focus(), fFields[0]);
}

// As a tab view answers for its pane alone, below the tab row.
OSStatus AnswerPaneArea(EventHandlerCallRef, EventRef event, void*) {
    RgnHandle region = nullptr;
    GetEventParameter(event, kEventParamControlRegion, typeQDRgnHandle, nullptr, sizeof region, nullptr, &region);
    // The arguments are left, top, right, bottom. The region belongs to the sender, so it is
    // filled in and not disposed of.
    SetRectRgn(region, 20, 50, 360, 250);
    return noErr;
}

TEST_F(TabsView, TheTabRowsTop40PointsJoinTheStructure) {
    const EventTypeSpec partRegion{kEventClassControl, kEventControlGetPartRegion};
    // Carbon calls the handler installed last first, so this one has to go in before the
    // attachment to act as the view's own answer beneath it.
    InstallEventHandler(fTabs.GetEventTarget(), &AnswerPaneArea, 1, &partRegion, nullptr, nullptr);
    CHITabsView tabs(fTabs);
    struct Point2 {
        short h, v;
        bool inStructure;
    } points[] = {{0, 0, true}, {379, 39, true}, {0, 40, false}, {380, 39, false}, {19, 100, false}, {20, 100, true}};
    for (ControlPartCode part : {kControlStructureMetaPart, kControlContentMetaPart, kControlEntireControl}) {
        RgnHandle region = NewRgn();
        EXPECT_EQ(GetControlRegion(fTabs, part, region), noErr);
        for (const Point2& p : points) {
            // The pane area starts at 50, so of the six points the other parts contain just (20,
            // 100). The structure also takes in the strip from 0 to 39 across the full width,
            // while (0, 40) lies below the strip and left of the pane.
            bool expected = part == kControlStructureMetaPart ? p.inStructure : p.v >= 50 && p.inStructure;
            EXPECT_EQ(bool(PtInRgn(Point{p.v, p.h}, region)), expected) << part << " at " << p.h << "," << p.v;
        }
        DisposeRgn(region);
    }
}

TEST_F(TabsView, ATabNameChangesAndAMissingViewThrows) {
    CHITabsView tabs(fTabs);
    tabs.SetTabName(2, TCFString("Burning"));
    ControlTabInfoRecV1 info{};
    ASSERT_EQ(GetControlData(fTabs, 2, kControlTabInfoTag, sizeof info, &info, nullptr), noErr);
    EXPECT_EQ(info.version, 1);
    EXPECT_EQ(TCFString(info.name), TCFString("Burning"));
    // The name comes back retained, so the caller has to release it.
    CFRelease(info.name);
    EXPECT_THROW(CHITabsView().SetTabName(1, TCFString("None")), LException);
}

} // namespace
