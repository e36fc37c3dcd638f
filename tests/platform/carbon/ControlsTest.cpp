// Scroll bars made from 'CNTL' templates: the parts a point hits, the value
// kept within the range, the proportional thumb, and tracking clicks and thumb
// drags injected through the headless presenter.
#include "ModelFixture.h"
#include "TempResourceFile.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/controls/Controls.h"

#include <vector>

namespace {

// Makes classic scroll bars from 'CNTL' resources in a headless window and checks their range, hit
// testing, tracking and drawing. Points given to the control are local to the window's content,
// while mouse events are injected in global coordinates, so tests convert them with this
// rectangle. The mouse event is queued before TrackControl is called, and a recording action
// routine notes which parts were reported meanwhile.
constexpr Rect kWindowBounds{100, 200, 400, 600}; // global content

// The maximum comes before the minimum. Numbers are big-endian in a 22-byte head, followed by the
// title's length byte and its characters, so a title may have at most 255.
std::vector<UInt8> Template(Rect r, SInt16 value, bool visible, SInt16 max, SInt16 min, SInt16 procID,
                            SInt32 refCon, const std::string& title = "") {
    std::vector<UInt8> t(22 + 1 + title.size());
    WriteBE16(&t[0], UInt16(r.top));
    WriteBE16(&t[2], UInt16(r.left));
    WriteBE16(&t[4], UInt16(r.bottom));
    WriteBE16(&t[6], UInt16(r.right));
    WriteBE16(&t[8], UInt16(value));
    t[10] = visible;
    WriteBE16(&t[12], UInt16(max));
    WriteBE16(&t[14], UInt16(min));
    WriteBE16(&t[16], UInt16(procID));
    WriteBE32(&t[18], UInt32(refCon));
    t[22] = UInt8(title.size());
    std::copy(title.begin(), title.end(), t.begin() + 23);
    return t;
}

// An action routine is a plain function with no room for a test object, so its calls are gathered
// in a global, which SetUp empties for each test.
std::vector<std::pair<ControlRef, ControlPartCode>> gActions;

void RecordAction(ControlRef control, ControlPartCode part) { gActions.emplace_back(control, part); }

class ControlsTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        gActions.clear();
        fWindow = NewWindow(kDocumentWindowClass, 0, kWindowBounds);
        ShowWindow(fWindow);
    }
    void TearDown() override {
        // Bars from Bar are noted by it; a test that calls GetNewControl itself must add the
        // control to fControls.
        for (ControlRef c : fControls) DisposeControl(c);
        ModelTest::TearDown();
    }

    // A visible bar of the procedure, range 0..100 at value.
    ControlRef Bar(Rect r, SInt16 value, SInt16 procID = kControlScrollBarLiveProc) {
        // IDs count up from 300, so a test that adds its own 'CNTL' 300 should not use Bar as
        // well.
        fResources.AddBytes('CNTL', fNextID, Template(r, value, true, 100, 0, procID, 0));
        ControlRef c = GetNewControl(fNextID++, fWindow);
        EXPECT_NE(c, nullptr);
        fControls.push_back(c);
        return c;
    }

    // Takes h before v, the other way round from Point. Global(8, 190) is v 290, h 208.
    static Point Global(short h, short v) { return Point{short(kWindowBounds.top + v), short(kWindowBounds.left + h)}; }

    TempResourceFile fResources;
    WindowRef fWindow = nullptr;
    SInt16 fNextID = 300;
    std::vector<ControlRef> fControls;
};

TEST_F(ControlsTest, TemplateGivesBoundsRangeProcedureAndReference) {
    fResources.AddBytes('CNTL', 300, Template(Rect{10, 20, 210, 36}, 150, false, 120, 5, 386, 0x12345678, "bar"));
    ControlRef c = GetNewControl(300, fWindow);
    ASSERT_NE(c, nullptr);
    fControls.push_back(c);
    Rect r;
    GetControlBounds(c, &r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 210);
    EXPECT_EQ(r.right, 36);
    // The template asks for 150 with a maximum of 120.
    EXPECT_EQ(GetControlValue(c), 120) << "the value is kept within the range";
    EXPECT_EQ(GetControlMaximum(c), 120);
    EXPECT_EQ(GetControlMinimum(c), 5);
    EXPECT_EQ(GetControlProcID(c), kControlScrollBarLiveProc);
    EXPECT_EQ(GetControlReference(c), 0x12345678);
    EXPECT_FALSE(IsControlVisible(c));
    EXPECT_TRUE(IsControlActive(c));
    EXPECT_EQ(GetControlOwner(c), fWindow);
}

TEST_F(ControlsTest, MissingShortOrForeignTemplatesMakeNoControl) {
    EXPECT_EQ(GetNewControl(999, fWindow), nullptr);
    // Twenty bytes end before the 22-byte head does, so the template can't be read in full.
    fResources.AddBytes('CNTL', 301, std::vector<UInt8>(20, 0));
    EXPECT_EQ(GetNewControl(301, fWindow), nullptr);
    fResources.AddBytes('CNTL', 302, Template(Rect{0, 0, 20, 60}, 0, true, 1, 0, 3 /* no such procedure */, 0));
    EXPECT_EQ(GetNewControl(302, fWindow), nullptr);
    // This template is good; the missing window is what makes the call fail.
    fResources.AddBytes('CNTL', 303, Template(Rect{0, 0, 200, 16}, 0, true, 100, 0, 386, 0));
    EXPECT_EQ(GetNewControl(303, nullptr), nullptr);
}

TEST_F(ControlsTest, ValueStaysWithinMinimumAndMaximum) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 50);
    SetControlValue(c, 500);
    EXPECT_EQ(GetControlValue(c), 100);
    SetControlValue(c, -5);
    EXPECT_EQ(GetControlValue(c), 0);
    SetControlValue(c, 80);
    // Lowering the maximum pulls a value of 80 down to 30 at once, without another
    // SetControlValue.
    SetControlMaximum(c, 30);
    EXPECT_EQ(GetControlValue(c), 30);
    // The minimum now passes the maximum of 30, and the value follows the minimum.
    SetControlMinimum(c, 40);
    EXPECT_EQ(GetControlValue(c), 40);
    SetControlMaximum(c, -1);
    EXPECT_EQ(GetControlValue(c), 40) << "a maximum below the minimum leaves the value at the minimum";
}

// A bar of range 0 to 100, a point on it and the part expected there. A view size of 0 asks for
// the fixed thumb, a larger one for a proportional thumb.
struct PartCase {
    bool vertical;
    SInt16 value;
    SInt32 viewSize;
    short along; // distance from the bar's start
    ControlPartCode part;
};

class ControlPartsTest : public ControlsTest, public ::testing::WithParamInterface<PartCase> {};

// A 200-pixel bar: arrows 0..15 and 184..199, a track of 168 pixels.
TEST_P(ControlPartsTest, PointHitsPart) {
    const PartCase& p = GetParam();
    Rect r = p.vertical ? Rect{20, 30, 220, 46} : Rect{20, 30, 36, 230};
    ControlRef c = Bar(r, p.value);
    SetControlViewSize(c, p.viewSize);
    // The point runs along the bar's length and stays 8 pixels in across its width of 16.
    Point at = p.vertical ? Point{short(r.top + p.along), short(r.left + 8)} : Point{short(r.top + 8), short(r.left + p.along)};
    EXPECT_EQ(TestControl(c, at), p.part);
}

// The thumb starts at 16 + value * (168 - thumb) / 100. At 50 with a 16-pixel thumb that is 92, so
// it covers 92 to 107: 90 pages up, 99 hits it and 108 pages down. With a view of 100 the thumb is
// 168 * 100 / 200 = 84 pixels, covering 16 to 99 at value 0 and 100 to 183 at value 100.
INSTANTIATE_TEST_SUITE_P(
    Bars, ControlPartsTest,
    ::testing::Values(
        // Fixed 16-pixel thumb.
        PartCase{true, 0, 0, 0, kControlUpButtonPart}, PartCase{true, 0, 0, 15, kControlUpButtonPart},
        PartCase{true, 0, 0, 16, kControlIndicatorPart}, PartCase{true, 0, 0, 31, kControlIndicatorPart},
        PartCase{true, 0, 0, 32, kControlPageDownPart}, PartCase{true, 0, 0, 183, kControlPageDownPart},
        PartCase{true, 0, 0, 184, kControlDownButtonPart}, PartCase{true, 0, 0, 199, kControlDownButtonPart},
        PartCase{true, 100, 0, 16, kControlPageUpPart}, PartCase{true, 100, 0, 168, kControlIndicatorPart},
        PartCase{false, 50, 0, 99, kControlIndicatorPart}, PartCase{false, 50, 0, 90, kControlPageUpPart},
        PartCase{false, 50, 0, 108, kControlPageDownPart}, PartCase{false, 0, 0, 5, kControlUpButtonPart},
        PartCase{false, 0, 0, 190, kControlDownButtonPart},
        // A view as large as the range takes half the track: 84 pixels.
        PartCase{true, 0, 100, 99, kControlIndicatorPart}, PartCase{true, 0, 100, 100, kControlPageDownPart},
        PartCase{true, 100, 100, 99, kControlPageUpPart}, PartCase{true, 100, 100, 100, kControlIndicatorPart}));

TEST_F(ControlsTest, NoPartOutsideHiddenInactiveOrWithoutRange) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 0);
    // The right edge of 16 is already outside the bar.
    EXPECT_EQ(TestControl(c, Point{20, 16}), kControlNoPart) << "right of the bar";
    DeactivateControl(c);
    EXPECT_EQ(TestControl(c, Point{5, 8}), kControlNoPart);
    ActivateControl(c);
    EXPECT_EQ(TestControl(c, Point{5, 8}), kControlUpButtonPart);
    // With minimum and maximum both 0 there is nothing to scroll, yet the arrows still answer.
    SetControlMaximum(c, 0);
    EXPECT_EQ(TestControl(c, Point{20, 8}), kControlNoPart) << "no thumb, no track";
    EXPECT_EQ(TestControl(c, Point{190, 8}), kControlDownButtonPart);
    HideControl(c);
    EXPECT_EQ(TestControl(c, Point{5, 8}), kControlNoPart);
}

TEST_F(ControlsTest, ArrowClickRunsActionRoutineAndAnswersPart) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 0);
    SetControlAction(c, RecordAction);
    HeadlessPresenter::Click(Global(8, 190));
    // kControlOwnAction calls the routine set with SetControlAction instead of one passed in.
    EXPECT_EQ(TrackControl(c, Point{190, 8}, kControlOwnAction), kControlDownButtonPart);
    ASSERT_EQ(gActions.size(), 1u);
    EXPECT_EQ(gActions[0].first, c);
    EXPECT_EQ(gActions[0].second, kControlDownButtonPart);
    EXPECT_EQ(GetControlHilite(c), kControlNoPart);
}

TEST_F(ControlsTest, ReleaseOutsideThePartAnswersNoPart) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 50);
    // The press at v 180 is below the thumb, which covers 92 to 107, so it pages down. The release
    // at h 60 is off the 16-pixel bar. The action has run once by then, even though the answer is
    // no part.
    HeadlessPresenter::Drag(Global(8, 180), Global(60, 180));
    EXPECT_EQ(TrackControl(c, Point{180, 8}, RecordAction), kControlNoPart);
    ASSERT_EQ(gActions.size(), 1u);
    EXPECT_EQ(gActions[0].second, kControlPageDownPart);
}

TEST_F(ControlsTest, ThumbDraggedToTheEndReachesMaximumAndTellsLiveRoutine) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 0);
    // The mouse travels 280 pixels where the thumb has 152 to go, so the value must stop at the
    // maximum.
    HeadlessPresenter::Drag(Global(8, 20), Global(8, 300));
    EXPECT_EQ(TrackControl(c, Point{20, 8}, RecordAction), kControlIndicatorPart);
    EXPECT_EQ(GetControlValue(c), 100);
    ASSERT_EQ(gActions.size(), 1u);
    EXPECT_EQ(gActions[0].second, kControlIndicatorPart);
}

TEST_F(ControlsTest, ThumbMovesByTheMouseTravel) {
    // 152 pixels of travel for 100 values: 76 pixels are 50.
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 0, kControlScrollBarProc);
    HeadlessPresenter::Drag(Global(8, 20), Global(8, 96));
    EXPECT_EQ(TrackControl(c, Point{20, 8}, RecordAction), kControlIndicatorPart);
    EXPECT_EQ(GetControlValue(c), 50);
    EXPECT_TRUE(gActions.empty()) << "only a live bar reports thumb moves";
    // The thumb now covers 92 to 107, so 96 is on it. Going back 38 pixels takes off 25, from 50
    // to 25.
    HeadlessPresenter::Drag(Global(8, 96), Global(8, 58));
    TrackControl(c, Point{96, 8}, nullptr);
    EXPECT_EQ(GetControlValue(c), 25);
}

TEST_F(ControlsTest, ShownBarDrawsThumbIntoWindow) {
    // The bar starts hidden so that the first pixel read is the bare window. At value 100 the
    // thumb covers 168 to 183, which includes the 176 read below.
    fResources.AddBytes('CNTL', 300, Template(Rect{0, 0, 200, 16}, 100, false, 100, 0, 386, 0));
    ControlRef c = GetNewControl(300, fWindow);
    fControls.push_back(c);
    CGrafPtr port = GetWindowPort(fWindow);
    RGBColor before = GetPortPixel(port, 8, 176);
    ShowControl(c);
    RGBColor thumb = GetPortPixel(port, 8, 176);
    RGBColor track = GetPortPixel(port, 8, 100);
    EXPECT_NE(thumb.red, before.red);
    EXPECT_NE(thumb.blue, track.blue) << "the thumb stands out of the track";
}

} // namespace

namespace {

TEST_F(ControlsTest, VisibleBarRedrawsWhenItsValueChanges) {
    ControlRef c = Bar(Rect{0, 0, 200, 16}, 0);
    Draw1Control(c);
    CGrafPtr port = GetWindowPort(fWindow);
    // At value 0 the thumb covers 16 to 31, so v 20 is on it. After the change to 100 that point
    // is track and v 176 is thumb, with no drawing call from the test in between.
    RGBColor thumbAtStart = GetPortPixel(port, 8, 20);
    SetControlValue(c, 100);
    RGBColor trackAtStart = GetPortPixel(port, 8, 20);
    EXPECT_NE(trackAtStart.blue, thumbAtStart.blue) << "the thumb left the start";
    EXPECT_EQ(GetPortPixel(port, 8, 176).blue, thumbAtStart.blue) << "and is drawn at the end";
}

} // namespace
