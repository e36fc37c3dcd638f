// Pane backgrounds, the environment chain and the desktop's activity around
// modal alerts.
#include "carbon/drawing/Appearance.h"
#include "src/foundation/graphics/CBackgroundEnvirons.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/StDeactivateDesktop.h"

#include <gtest/gtest.h>

#include <string>

namespace {

bool Same(const RGBColor& a, const RGBColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

RGBColor BackColor() {
    RGBColor c;
    GetBackColor(&c);
    return c;
}

TEST(BackgroundEnvirons, DialogBackgroundFollowsTheWindowsActivity) {
    // A new pane is not active, so the first Setup must choose the inactive brush. The same
    // environs object is used again after Activate, which shows that the colour is chosen at each
    // Setup and not when the object is built.
    CView pane;
    CBackgroundEnvirons environs(&pane, CBackgroundEnvirons::kDialogBackground);
    const RGBColor before = BackColor();
    RGBColor active, inactive;
    GetThemeBrushAsColor(kThemeBrushDialogBackgroundActive, 32, true, &active);
    GetThemeBrushAsColor(kThemeBrushDialogBackgroundInactive, 32, true, &inactive);

    environs.Setup();
    EXPECT_TRUE(Same(BackColor(), inactive));
    environs.Teardown();
    EXPECT_TRUE(Same(BackColor(), before));

    pane.Activate();
    environs.Setup();
    EXPECT_TRUE(Same(BackColor(), active));
    environs.Teardown();
    EXPECT_TRUE(Same(BackColor(), before));
}

TEST(BackgroundEnvirons, NoBackgroundPutsBackExactlyThePenAndColours) {
    // Such small values differ only in the low bits of each component, so colours rounded to eight
    // bits on the way would fail the comparison.
    const RGBColor fore = {1, 2, 3}, back = {4, 5, 6};
    RGBColor savedFore, savedBack;
    GetForeColor(&savedFore);
    GetBackColor(&savedBack);
    RGBForeColor(&fore);
    RGBBackColor(&back);
    PenState pen;
    GetPenState(&pen);
    // A Point lists v before h, so this pen is 3 high and 7 wide.
    pen.pnSize = Point{3, 7};
    SetPenState(&pen);

    CBackgroundEnvirons environs(nullptr);
    environs.Setup();
    // Everything saved is changed between Setup and Teardown; otherwise a Teardown that did
    // nothing would pass.
    const RGBColor other = {9, 9, 9};
    RGBForeColor(&other);
    RGBBackColor(&other);
    PenNormal();
    environs.Teardown();

    RGBColor c;
    GetForeColor(&c);
    EXPECT_TRUE(Same(c, fore));
    EXPECT_TRUE(Same(BackColor(), back));
    GetPenState(&pen);
    EXPECT_EQ(pen.pnSize.h, 7);
    EXPECT_EQ(pen.pnSize.v, 3);
    PenNormal();
    RGBForeColor(&savedFore);
    RGBBackColor(&savedBack);
}

// Records the order in which a chain sets up and puts back.
class Recording : public CEnvirons {
public:
    Recording(std::string* log, char name) : fLog(log), fName(name) {}
    void Restore() override { *fLog += std::string("+") + fName; }
    void PutBack() override { *fLog += std::string("-") + fName; }

private:
    std::string* fLog;
    char fName;
};

TEST(Environs, ChainSetsUpInOrderAndPutsBackInReverse) {
    std::string log;
    Recording first(&log, 'a');
    first.Append(new Recording(&log, 'b'));
    first.Append(new Recording(&log, 'c'));
    // Setup and Teardown are called on the first link alone and have to reach the two appended
    // ones.
    first.Setup();
    first.Teardown();
    EXPECT_EQ(log, "+a+b+c-c-b-a");
}

TEST(DeactivateDesktop, DeactivatesOnlyAnActiveDesktopAndRestoresIt) {
    { StDeactivateDesktop none(true); } // no desktop: nothing to do
    CDesktop desktop;
    // The global points to a local object, so it is cleared again at the end of the test.
    gDesktop = &desktop;
    EXPECT_TRUE(desktop.IsActive());
    {
        StDeactivateDesktop outer(true);
        EXPECT_FALSE(desktop.IsActive());
        {
            // The inner object finds the desktop already inactive. It must remember that and leave
            // it so when it ends, since only the outer one, which did the deactivating, may
            // activate it again.
            StDeactivateDesktop inner(false);
            EXPECT_FALSE(desktop.IsActive());
        }
        EXPECT_FALSE(desktop.IsActive());
    }
    EXPECT_TRUE(desktop.IsActive());
    gDesktop = nullptr;
}

} // namespace
