// The fill gauge: the sector of the full picture over the empty one, its
// animation from the previous fraction, and a gauge without a positive
// maximum.
#include "Z6SmallViewsFixture.h"

#include "src/hiview/skin/UCGImagePool.h"

#include <cmath>
#include <numbers>

using namespace smallviews;

namespace {

// The bundle's gauge pictures are 52 points square; the sector turns about
// the bottom-right corner of the picture inset by 3, with the inset's width
// as its radius.
constexpr int kSide = 52;
constexpr double kCentre = kSide - 3, kRadius = kSide - 6;

Pixels Image(const char* name) {
    TCGImageRef image = UCGImagePool::GetImage(TCFString(name));
    EXPECT_FALSE(image.IsNull()) << name;
    return Draw(kSide, kSide, [&](CGContextRef c) { CGContextDrawImage(c, CGRectMake(0, 0, kSide, kSide), image.Get()); });
}

// A point at degrees from pointing left, turning toward straight up (and
// beyond), at a distance from the centre.
struct Polar {
    double degrees, distance;
    int X() const { return int(std::floor(kCentre - distance * std::cos(degrees * std::numbers::pi / 180))); }
    int Y() const { return int(std::floor(kCentre - distance * std::sin(degrees * std::numbers::pi / 180))); }
};

class Z6FillIndicatorTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fFull = Image("Z6FillIndicatorFull.png");
        fEmpty = Image("Z6FillIndicatorEmpty.png");
    }
    void TearDown() override {
        fView = CHIView::Null;
        HIViewTest::TearDown();
    }

    void NewGauge(SInt32 minimum, SInt32 maximum) {
        if (!fView.IsNull()) fView.RemoveFromSuperview();
        fView = MakeView<RecordingFillIndicator>(Rect4(20, 20, 80, 80));
        fView.SetMaximum(maximum);
        fView.SetMinimum(minimum);
        fObject = GetTViewFromControl<RecordingFillIndicator>(fView, true);
        HIViewRender(fContent);
    }

    Pixels Shown() const { return Draw(kSide, kSide, [&](CGContextRef c) { fObject->Draw(nullptr, c); }); }

    // Whether the point shows the full picture; fails when it shows neither.
    bool ShowsFull(const Pixels& shown, const Polar& p) const {
        UInt32 full = fFull.At(p.X(), p.Y()), empty = fEmpty.At(p.X(), p.Y()), pixel = shown.At(p.X(), p.Y());
        EXPECT_NE(full, empty) << "the pictures differ at " << p.X() << ", " << p.Y();
        EXPECT_TRUE(pixel == full || pixel == empty) << p.X() << ", " << p.Y() << " shows " << std::hex << pixel;
        return pixel == full;
    }

    // The fractions drawn from the change to the window's next drawing.
    std::vector<double> DrawnThrough(const std::function<void()>& change) {
        fObject->fDrawn.clear();
        change();
        HIViewRender(fContent);
        return fObject->fDrawn;
    }

    Pixels fFull, fEmpty;
    CHIView fView;
    RecordingFillIndicator* fObject = nullptr;
};

TEST_F(Z6FillIndicatorTest, TheSectorTurnsFromLeftTowardUpAboutTheInsetCorner) {
    struct Case {
        const char* name;
        SInt32 minimum, maximum, value;
        Polar point;
        bool full;
    } cases[] = {
        {"an empty gauge", 0, 100, 0, {45, 30}, false},
        {"half: just above the left", 0, 100, 50, {3, 30}, true},
        {"half: inside 45 degrees", 0, 100, 50, {40, 30}, true},
        {"half: beyond 45 degrees", 0, 100, 50, {50, 30}, false},
        {"half: near the rim", 0, 100, 50, {20, kRadius - 3}, true},
        {"a quarter: beyond 22.5 degrees", 0, 100, 25, {27, 30}, false},
        {"whole: short of straight up", 0, 100, 100, {87, 30}, true},
        {"whole: near the rim", 0, 100, 100, {45, kRadius - 3}, true},
    };
    for (const Case& c : cases) {
        NewGauge(c.minimum, c.maximum);
        fView.SetValue(c.value);
        EXPECT_EQ(ShowsFull(Shown(), c.point), c.full) << c.name;
    }
}

// The Control Manager pins a value into its range, so a value over the
// maximum reaches the gauge only with a minimum above the maximum.
TEST_F(Z6FillIndicatorTest, OverTheMaximumTheSectorIsClippedByThePicture) {
    auto shown = [this](SInt32 minimum, SInt32 value) {
        NewGauge(minimum, 100);
        fView.SetValue(value);
        EXPECT_EQ(fObject->CalculateCurrentP(), value / 100.0);
        return Draw(80, 80, [&](CGContextRef c) { fObject->Draw(nullptr, c); });
    };
    Pixels whole = shown(0, 100), over = shown(150, 150);
    // Left of the upright edge, where a whole sector ends, both are alike.
    EXPECT_EQ(over.Differing(whole, 0, int(kCentre) - 1), 0);
    EXPECT_FALSE(over.Inked(kSide, 80)) << "nothing right of the picture";
}

TEST_F(Z6FillIndicatorTest, WithoutAPositiveMaximumTheGaugeIsEmpty) {
    struct Case {
        SInt32 minimum, maximum, value;
    } cases[] = {{0, 0, 0}, {-100, 0, -50}, {-100, -10, -50}};
    for (const Case& c : cases) {
        NewGauge(c.minimum, c.maximum);
        fView.SetValue(c.value);
        EXPECT_EQ(fObject->CalculateCurrentP(), 0.0) << c.maximum << " " << c.value;
        Pixels shown = Shown();
        EXPECT_EQ(shown.pixels, fEmpty.pixels) << c.maximum << " " << c.value;
    }
}

TEST_F(Z6FillIndicatorTest, ALaterChangeIsDrawnInSevenStepsFromThePreviousFraction) {
    auto steps = [](double from, double to) {
        std::vector<double> drawn;
        for (int i = 1; i <= Z6FillIndicator::kAnimationSteps; ++i)
            drawn.push_back(from + (to - from) * i / Z6FillIndicator::kAnimationSteps);
        drawn.push_back(to);
        return drawn;
    };
    struct Case {
        const char* name;
        SInt32 before;
        std::function<void(CHIView&)> change;
        std::vector<double> drawn;
    } cases[] = {
        {"0 to 50 of 100", 0, [](CHIView& v) { v.SetValue(50); }, steps(0, 0.5)},
        {"100 down to 0", 100, [](CHIView& v) { v.SetValue(0); }, steps(1, 0)},
        {"50 to 50", 50, [this](CHIView&) { fObject->ValueChanged(); }, steps(0.5, 0.5)},
    };
    for (const Case& c : cases) {
        NewGauge(0, 100);
        // The first change only computes the fraction.
        fView.SetValue(c.before == 0 ? 10 : c.before);
        if (c.before == 0) fView.SetValue(0);
        std::vector<double> drawn = DrawnThrough([&] { c.change(fView); });
        ASSERT_EQ(drawn.size(), c.drawn.size()) << c.name;
        for (size_t i = 0; i < drawn.size(); ++i) EXPECT_NEAR(drawn[i], c.drawn[i], 1e-9) << c.name << " #" << i;
    }
}

TEST_F(Z6FillIndicatorTest, TheFirstChangeIsDrawnAtOnce) {
    NewGauge(0, 100);
    EXPECT_EQ(DrawnThrough([&] { fView.SetValue(50); }), std::vector<double>{0.5});
    fView.RemoveFromSuperview();
    EXPECT_EQ(DrawnThrough([&] { fView.SetValue(100); }), std::vector<double>{}) << "out of any window";
    fContent.AddSubview(fView);
    EXPECT_EQ(DrawnThrough([] {}), std::vector<double>{1.0});
}

} // namespace
