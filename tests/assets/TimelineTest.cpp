// The timeline's markers and its display: consolidation after a drag, the
// mapping of times to the bar, dragged ends held inside their limits, the
// arrow keys carrying a marker's end, hits, and the time text.
#include "../hiview/HIViewFixture.h"
#include "carbon/windows/MacWindows.h"
#include "platform/carbon/ModelInput.h"
#include "src/assets/editors/CMovieAssetDialog.h"
#include "src/assets/editors/UTimeline.h"
#include "src/assets/editors/ViwexEditorTimeLineDisplay.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/hiview/views/GetTViewFromControl.h"

#include <string>
#include <vector>

namespace {

// Markers go in as listed, neither sorted nor merged, so a test can hand over overlapping or
// reversed input and see what Consolidate makes of it.
ViwexMarkers Make(const std::vector<ViwexMarker>& list) {
    ViwexMarkers markers;
    for (const ViwexMarker& m : list)
        markers.AddMarker(m);
    return markers;
}

std::vector<ViwexMarker> All(const ViwexMarkers& markers) {
    std::vector<ViwexMarker> list;
    for (long i = 0; i < markers.Count(); ++i)
        list.push_back(markers.Marker(i));
    return list;
}

// The buffer starts zeroed and its size is passed along. The longest text compared here,
// "01:02:03.15", takes 11 of its 64 bytes.
std::string Text(const TCFString& s) {
    char out[64] = {};
    s.UTF8(sizeof out, out);
    return out;
}

TEST(ViwexMarkers, ConsolidateKeepsRangesApartAndPointsAlone) {
    struct Case {
        std::vector<ViwexMarker> in, out;
    };
    // Results come out ordered by begin. A range reaching into the next one is cut at that one's
    // begin: {0, 50} before {40, 60} becomes {0, 40}. The cut also drops whatever lay behind the
    // later range, so {0, 100} loses 60 to 100. Of two ranges with the same begin the longer
    // survives. A point, whose begin equals its end, neither cuts a range nor is swallowed by one,
    // even at the same begin; only equal points merge.
    const std::vector<Case> cases = {
        {{}, {}},
        {{{5, 9}}, {{5, 9}}},
        {{{10, 20}, {10, 20}}, {{10, 20}}},
        {{{10, 20}, {10, 30}}, {{10, 30}}},
        {{{10, 30}, {10, 20}}, {{10, 30}}},
        {{{10, 10}, {10, 30}}, {{10, 10}, {10, 30}}},
        {{{0, 50}, {40, 60}}, {{0, 40}, {40, 60}}},
        {{{40, 60}, {0, 50}}, {{0, 40}, {40, 60}}},
        {{{0, 100}, {40, 60}}, {{0, 40}, {40, 60}}},
        {{{0, 50}, {30, 30}}, {{0, 50}, {30, 30}}},
        {{{7, 7}, {7, 7}}, {{7, 7}}},
    };
    for (const Case& c : cases) {
        ViwexMarkers markers = Make(c.in);
        markers.Consolidate();
        EXPECT_EQ(All(markers), c.out) << "from " << c.in.size() << " markers";
    }
}

TEST(ViwexMarkers, FindAndEqualityFollowOrder) {
    // With {3, 4} at indexes 1 and 2 the search gives the first, 1. Both ends must match, so {3,
    // 5} is not found and gives -1.
    const ViwexMarkers twice = Make({{1, 2}, {3, 4}, {3, 4}});
    EXPECT_EQ(twice.FindMarker({3, 4}), 1);
    EXPECT_EQ(twice.FindMarker({3, 5}), -1);
    EXPECT_FALSE(Make({{1, 2}, {3, 4}}) == Make({{3, 4}, {1, 2}}));
    EXPECT_TRUE(Make({{1, 2}}) == Make({{1, 2}}));
    EXPECT_FALSE(Make({{1, 2}}) == Make({{1, 2}, {1, 2}}));
}

TEST(Timeline, TimeTextAndMapping) {
    bool hours = false;
    // Times count 90000 units a second. 3723 seconds are 1 h, 2 min and 3 s, and the remaining
    // 45045 units divided by 3003 give frame 15. The last argument reports whether the text has an
    // hours part.
    EXPECT_EQ(Text(UTimeline::BuildTimeString((3723) * 90000 + 15 * 3003, 3003, hours)), "01:02:03.15");
    EXPECT_TRUE(hours);
    EXPECT_EQ(Text(UTimeline::BuildTimeString(123 * 90000 + 15 * 3003, 3003, hours)), "02:03.15");
    EXPECT_FALSE(hours);
    // A frame length of 0 leaves out the frame part, where dividing by it would fail.
    EXPECT_EQ(Text(UTimeline::BuildTimeString(123 * 90000, 0, hours)), "02:03");
    const CGRect bar = CGRectMake(12, 14, 101, 12);
    // A bar 101 pixels wide has 100 steps between its first and last pixel, so the full duration
    // falls on 12 + 100 = 112, still inside the bar. A duration of 0 puts any time asked for at
    // the left edge, 12.
    EXPECT_FLOAT_EQ(UTimeline::TimeToXPos(0, 1000, bar), 12);
    EXPECT_FLOAT_EQ(UTimeline::TimeToXPos(1000, 1000, bar), 112);
    EXPECT_FLOAT_EQ(UTimeline::TimeToXPos(500, 0, bar), 12);
    // The two mappings do not undo each other for every value: 4 minutes select item 1, but item 1
    // gives -1 back.
    EXPECT_EQ(MenuItemToChapterMinutes(1), -1);
    EXPECT_EQ(MenuItemToChapterMinutes(6), 5);
    EXPECT_EQ(MenuItemToChapterMinutes(8), 0);
    EXPECT_EQ(ChapterMinutesToMenuItem(4), 1);
    EXPECT_EQ(ChapterMinutesToMenuItem(10), 7);
}

TEST(MovieEditor, TheAssetsRangeBecomesOneMarkerInsideTheMovie) {
    constexpr SInt64 kLength = 10 * 90000;
    struct Case {
        SInt64 start, end;
        ViwexMarker marker;
    };
    // An end of 0 stands for the movie's end, 900000. A start below 0 becomes 0, and ends past the
    // movie are pulled back to its length, so a range wholly behind the movie shrinks to a point
    // at 900000. When the start lies after the end, the start gives way: 300000 to 200000 becomes
    // a point at 200000.
    const std::vector<Case> cases = {
        {0, 0, {0, kLength}},
        {90000, 0, {90000, kLength}},
        {90000, 180000, {90000, 180000}},
        {-5, 180000, {0, 180000}},
        {90000, 20 * 90000, {90000, kLength}},
        {15 * 90000, 20 * 90000, {kLength, kLength}},
        {300000, 200000, {200000, 200000}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMovieAssetDialog::MarkerForRange(c.start, c.end, kLength), c.marker)
            << c.start << "-" << c.end;
}

TEST(MovieEditor, OnlyOneRangeWithALengthIsKept) {
    struct Case {
        std::vector<ViwexMarker> markers;
        bool kept;
        SInt64 start, end;
    };
    const std::vector<Case> cases = {
        {{{90000, 180000}}, true, 90000, 180000},
        {{{90000, 90000}}, false, 1, 2},
        {{}, false, 1, 2},
        {{{0, 10}, {20, 30}}, false, 1, 2},
    };
    for (const Case& c : cases) {
        KavorMediaAssetVideo asset;
        // 1 and 2 are marks to recognise: finding them afterwards shows that a refused range left
        // the asset untouched.
        asset.SetStartTime90000(1);
        asset.SetEndTime90000(2);
        EXPECT_EQ(CMovieAssetDialog::KeepRange(asset, Make(c.markers)), c.kept);
        EXPECT_EQ(asset.GetStartTime90000(), c.start);
        EXPECT_EQ(asset.GetEndTime90000(), c.end);
    }
}

class TimelineDisplayTest : public HIViewTest {
protected:
    static constexpr long kFrame = 3003;
    // Ten seconds of NTSC video over a bar of 24 + 301 pixels.
    static constexpr SInt64 kDuration = 10 * 90000;

    // The base class sets up first because the view is made in its window. The view class must be
    // registered before a view of it can be created, and the time info must be set before X() can
    // map a time to a position.
    void SetUp() override {
        HIViewTest::SetUp();
        ViwexEditorTimeLineDisplay::RegisterClass();
        fView = MakeView<ViwexEditorTimeLineDisplay>(Rect4(0, 0, 325, 40));
        fDisplay = GetTViewFromControl<ViwexEditorTimeLineDisplay>(fView, true);
        fDisplay->SetTimeInfo(MovieTimeInfo{0, 0, kDuration, 90000, kFrame});
    }

    // A point of the bar at a time, in window content coordinates.
    Point Global(CGFloat x, CGFloat y) {
        HIPoint p = CGPointMake(x, y);
        // Converting to a null view yields window coordinates. Adding the content region's screen
        // origin below makes them global, which is what a simulated drag takes, while FindPoint
        // and the Track calls take points local to the view.
        HIViewConvertPoint(&p, fView, nullptr);
        Rect content{};
        GetWindowBounds(fWindow, kWindowContentRgn, &content);
        return Point{short(content.top + p.y), short(content.left + p.x)};
    }
    CGFloat X(SInt64 t) { return fDisplay->TimeToXPos(t, fDisplay->CalculateTimelineRect()); }

    CHIView fView;
    ViwexEditorTimeLineDisplay* fDisplay = nullptr;
};

TEST_F(TimelineDisplayTest, PositionsMapToFramesAndEnds) {
    const CGRect bar = fDisplay->CalculateTimelineRect();
    EXPECT_EQ(bar.size.width, 301);
    // With 301 pixels there are 300 steps of 3000 units. Pixel 150 is 450000, and snapping takes
    // it down to 149 frames, 447447. The last pixel gives the exact duration even when snapping,
    // although 900000 is no multiple of 3003; rounding down would leave the movie's end out of
    // reach.
    EXPECT_EQ(fDisplay->XPosToTime(0, bar, true), 0);
    EXPECT_EQ(fDisplay->XPosToTime(float(CGRectGetMaxX(bar) - 1), bar, true), kDuration);
    const SInt64 middle = fDisplay->XPosToTime(float(bar.origin.x + 150), bar, false);
    EXPECT_EQ(middle, kDuration / 2);
    EXPECT_EQ(fDisplay->XPosToTime(float(bar.origin.x + 150), bar, true), middle - middle % kFrame);
}

TEST_F(TimelineDisplayTest, DraggedEndsStayWithinTheirNeighbours) {
    fDisplay->SetMarkers(Make({{90000, 180000}, {270000, 450000}, {600000, 700000}}));
    struct Case {
        long index;
        bool begin;
        ViwexMarker limits;
    };
    // A begin may move from the previous marker's end, or 0 for the first marker, up to its own
    // end. An end may move from its own begin to the next marker's begin, or to the duration for
    // the last one. Marker 1's begin may thus go from 180000 to 450000.
    const std::vector<Case> cases = {
        {0, true, {0, 180000}},
        {0, false, {90000, 270000}},
        {1, true, {180000, 450000}},
        {2, false, {600000, kDuration}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fDisplay->CalcMarkerConstraints(c.index, c.begin), c.limits);
}

TEST_F(TimelineDisplayTest, ArrowKeysCarryTheSelectedEndAtThePlayhead) {
    fDisplay->SetMarkers(Make({{0, 2 * kFrame}}));
    // Without a selection only the playhead moves.
    fDisplay->SetPlayheadAndMarkerTime(kFrame);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{0, 2 * kFrame}));
    // The playhead has to stand on the marker's begin before the next move, because the end found
    // under the playhead is the one carried along.
    fDisplay->SetPlayheadAndMarkerTime(0);
    fDisplay->SelectMarker(0, 0);
    fDisplay->SetPlayheadAndMarkerTime(kFrame);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{kFrame, 2 * kFrame}));
    // The begin stops at the end; from there on the point's end follows the
    // playhead forwards, and its begin backwards.
    fDisplay->SetPlayheadAndMarkerTime(2 * kFrame);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{2 * kFrame, 2 * kFrame}));
    fDisplay->SetPlayheadAndMarkerTime(3 * kFrame);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{2 * kFrame, 3 * kFrame}));
    EXPECT_EQ(fDisplay->GetPlayheadTime(), 3 * kFrame);
    // A command-click clears the selection.
    fDisplay->SelectMarker(0, 0x100);
    EXPECT_EQ(fDisplay->GetSelectedMarker(), -1);
}

TEST_F(TimelineDisplayTest, MarkersBeyondTheEndAreKeptInsideTheMovie) {
    // The marker's end already lies at 900000. Asking for five frames more, 915015, must leave it
    // there, or the range would reach past the movie.
    fDisplay->SetMarkers(Make({{kDuration - kFrame, kDuration}}));
    fDisplay->SetPlayheadAndMarkerTime(kDuration);
    fDisplay->SelectMarker(0, 0);
    fDisplay->SetPlayheadAndMarkerTime(kDuration + 5 * kFrame);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0).end, kDuration);
}

TEST_F(TimelineDisplayTest, HitsFindPlayheadBarAndHandles) {
    fDisplay->SetMarkers(Make({{90000, 450000}}));
    long index = 0;
    struct Case {
        CGFloat x, y;
        short hit;
        long index;
    };
    // The playhead still stands at time 0, so it is found above the bar at X(0), while the same
    // height at 600000 is merely above the bar. The handles lie outside the range they belong to:
    // the begin's 3 pixels to the left, the end's 3 pixels to the right. The index is -1 unless a
    // marker was hit.
    const std::vector<Case> cases = {
        {-5, 20, ViwexEditorTimeLineDisplay::kOutside, -1},
        {X(0), 5, ViwexEditorTimeLineDisplay::kPlayhead, -1},
        {X(600000), 5, ViwexEditorTimeLineDisplay::kAboveBar, -1},
        {X(200000), 20, ViwexEditorTimeLineDisplay::kMarkerBody, 0},
        {X(90000) - 3, 28, ViwexEditorTimeLineDisplay::kMarkerBegin, 0},
        {X(450000) + 3, 28, ViwexEditorTimeLineDisplay::kMarkerEnd, 0},
        {X(600000), 20, ViwexEditorTimeLineDisplay::kBar, -1},
        {X(600000), 34, ViwexEditorTimeLineDisplay::kBelowBar, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fDisplay->FindPoint(CGPointMake(c.x, c.y), index), c.hit) << c.x << "," << c.y;
        EXPECT_EQ(index, c.index);
    }
}

TEST_F(TimelineDisplayTest, DraggingAHandleMovesItsEndAndStopsAtTheOther) {
    fDisplay->SetMarkers(Make({{90000, 450000}}));
    // The begin handle dragged right past the end stops there.
    fDisplay->TrackMarker(0, CGPointMake(X(90000) - 3, 28), 0);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{90000, 450000}));
    // The movement is queued before TrackMarker is called, as that call reads the mouse until the
    // button is up. The target, 800000, lies past the marker's end at 450000, so the begin halts
    // there and leaves a point.
    ModelInput::Drag(Global(X(90000) - 3, 28), Global(X(800000), 28));
    fDisplay->TrackMarker(0, CGPointMake(X(90000) - 3, 28), 0);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{450000, 450000}));
    // The end dragged past the movie's end stops at the duration.
    ModelInput::Drag(Global(X(450000) + 3, 28), Global(X(kDuration) + 15, 28));
    // On a point both ends share one time, and the side of the press decides: 3 pixels to the
    // right takes the end.
    fDisplay->TrackMarker(0, CGPointMake(X(450000) + 3, 28), 0);
    EXPECT_EQ(fDisplay->GetMarkers().Marker(0), (ViwexMarker{450000, kDuration}));
}

TEST_F(TimelineDisplayTest, APlayheadDraggedFarAwaySpringsBack) {
    ModelInput::Drag(Global(X(0) + 1, 20), Global(X(300000), 20));
    fDisplay->TrackPlayhead(CGPointMake(X(0) + 1, 20), 0);
    const SInt64 moved = fDisplay->GetPlayheadTime();
    // One pixel is worth 3000 units and a frame 3003, so the press one pixel off the playhead and
    // the snapping both shift the result. Two pixels, 6000 units, are allowed for that.
    EXPECT_NEAR(double(moved), 300000.0, 2.0 * kDuration / 300);
    EXPECT_EQ(moved % kFrame, 0);
    // The pointer ends at y 200, far below a view 40 pixels high. Leaving that far returns the
    // playhead to where this drag began, not to time 0.
    ModelInput::Drag(Global(X(300000), 20), Global(X(300000), 200));
    fDisplay->TrackPlayhead(CGPointMake(X(300000), 20), 0);
    EXPECT_EQ(fDisplay->GetPlayheadTime(), moved);
}

} // namespace
