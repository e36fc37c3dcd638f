// Theme borders: every kind drawn by its type, the focus ring only for the
// gopher (with the list's own active state, the edit text's window state),
// the plain kind's white outline, the port's state put back, and the frames
// with and without focus against their golden.
#include "src/framework/borders/CPaneBorderAppearance.h"

#include "tests/framework/BorderFixture.h"

namespace {

// The margins the kinds get where they are chosen by the pane's class.
Rect MarginOf(short type) {
    switch (type) {
    case CPaneBorderAppearance::kListBoxBorder: return Rect{-2, -2, 2, 2};
    case CPaneBorderAppearance::kEditTextBorder: return Rect{-3, -3, 3, 3};
    default: return Rect{0, 0, 0, 0};
    }
}

class AppearanceBorder : public BorderWindowTest {
protected:
    // The pane at (40, 30), 60 × 30, with a border of that kind.
    CPaneBorderAppearance* Bordered(short type, bool drawFocus) {
        fPane = Pane(40, 30, 60, 30);
        auto* border = new CPaneBorderAppearance(fPane, drawFocus);
        border->SetBorderType(type);
        Rect margin = MarginOf(type);
        border->SetMargin(&margin);
        fPane->SetBorder(border);
        return border;
    }

    // What the border draws around the pane, with the pane as the gopher or
    // not and its window active or not.
    std::vector<UInt32> Drawn(CPaneBorderAppearance* border, bool gopher, bool windowActive) {
        Erase();
        gGopher = gopher ? static_cast<CBureaucrat*>(fPane) : fRoot.get();
        fWindow->PokeActive(windowActive);
        Rect r = WindowFrame(fPane);
        border->DrawBorder(&r);
        fWindow->PokeActive(true);
        gGopher = fRoot.get();
        Rect around = r;
        InsetRect(&around, -8, -8);
        return Pixels(around);
    }

    CPane* fPane = nullptr;
};

TEST_F(AppearanceBorder, AListBoxShowsTheFocusRingOnlyForTheActiveGopherAskingForIt) {
    CPaneBorderAppearance* border = Bordered(CPaneBorderAppearance::kListBoxBorder, true);
    std::vector<UInt32> focused = Drawn(border, true, true);
    std::vector<UInt32> plain = Drawn(border, false, true);
    EXPECT_NE(focused, plain);
    EXPECT_EQ(Drawn(border, true, false), Drawn(border, false, false)); // inactive: no ring

    CPaneBorderAppearance* unfocused = Bordered(CPaneBorderAppearance::kListBoxBorder, false);
    EXPECT_EQ(Drawn(unfocused, true, true), Drawn(unfocused, false, true));
}

TEST_F(AppearanceBorder, AnEditTextShowsTheFocusRingOnlyWhileItsWindowIsActive) {
    CPaneBorderAppearance* border = Bordered(CPaneBorderAppearance::kEditTextBorder, true);
    EXPECT_NE(Drawn(border, true, true), Drawn(border, false, true));
    EXPECT_EQ(Drawn(border, true, false), Drawn(border, false, false));
}

TEST_F(AppearanceBorder, EveryKindDrawsSomethingOfItsOwnAroundThePane) {
    std::vector<std::vector<UInt32>> pictures;
    for (short type = 0; type <= 4; ++type) {
        CPaneBorderAppearance* border = Bordered(type, false);
        std::vector<UInt32> drawn = Drawn(border, false, true);
        for (const auto& other : pictures) EXPECT_NE(drawn, other) << "kind " << type;
        pictures.push_back(drawn);
    }
}

TEST_F(AppearanceBorder, ThePlainKindDrawsTheOrdinaryBorderInsideAWhiteOutline) {
    CPaneBorderAppearance* border = Bordered(CPaneBorderAppearance::kPlainBorder, false);
    Rect margin{-1, -1, 1, 1};
    border->SetMargin(&margin);
    RGBColor grey{0x8000, 0x8000, 0x8000};
    Erase();
    RGBBackColor(&grey);
    Rect all{0, 0, 120, 200};
    EraseRect(&all);
    Rect r = WindowFrame(fPane); // 30, 40, 60, 100
    border->DrawBorder(&r);
    EXPECT_EQ(Pixel(39, 45).red >> 8, 0xFF); // the outline just outside the pane
    EXPECT_EQ(Pixel(38, 45).red >> 8, 0);    // the frame outside the margin
    EXPECT_EQ(Pixel(37, 45).red >> 8, 0x80);
    EXPECT_EQ(Pixel(41, 45).red >> 8, 0x80);
    RGBColor back;
    GetBackColor(&back);
    EXPECT_EQ(back.red, 0x8000); // the colours are put back
}

TEST_F(AppearanceBorder, SetAppearanceBorderGivesThePaneItsBorderOfTheKindAsked) {
    CPane* pane = Pane(10, 10, 20, 20);
    CPaneBorderAppearance* border = CPaneBorderAppearance::SetAppearanceBorder(pane, 4);
    EXPECT_EQ(pane->GetBorder(), border);
    EXPECT_EQ(border->GetBorderType(), 4);
    EXPECT_EQ(border->GetBorderFlags(), 15);
    CPaneBorderAppearance* chosen = CPaneBorderAppearance::SetAppearanceBorder(pane, -1);
    EXPECT_EQ(chosen->GetBorderType(), CPaneBorderAppearance::kPlainBorder);
}

TEST_F(AppearanceBorder, TheThemeFramesWithAndWithoutFocusLookAsTheGoldenShows) {
    struct Frame {
        short h, v, type;
        bool focus;
    };
    const Frame frames[] = {
        {20, 20, CPaneBorderAppearance::kListBoxBorder, true},
        {110, 20, CPaneBorderAppearance::kListBoxBorder, false},
        {20, 60, CPaneBorderAppearance::kEditTextBorder, true},
        {110, 60, CPaneBorderAppearance::kEditTextBorder, false},
        {20, 96, CPaneBorderAppearance::kDropPaneBorder, false},
        {110, 96, CPaneBorderAppearance::kPrimaryGroupBorder, false},
    };
    Erase();
    for (const Frame& f : frames) {
        CPane* pane = Pane(f.h, f.v, 70, f.v == 96 ? 16 : 22);
        auto* border = new CPaneBorderAppearance(pane, true);
        border->SetBorderType(f.type);
        Rect margin = MarginOf(f.type);
        border->SetMargin(&margin);
        gGopher = f.focus ? static_cast<CBureaucrat*>(pane) : fRoot.get();
        Rect r = WindowFrame(pane);
        SetPort(GetWindowPort(fWindow->GetMacWindow()));
        border->DrawBorder(&r);
        delete border;
    }
    gGopher = fRoot.get();
    ExpectGolden("theme-frames");
}

} // namespace
