/*
 * Covers four separate areas: rectangles and points with 32-bit coordinates, the record of system
 * features, font and highlight settings, and the placement of dialog templates on the screen. The
 * geometry tests are pure calculations on local values. The others work on state shared by the
 * whole process, so they set the values they depend on first, and the font and dialog tests put
 * settings back afterwards. Dialog placement is checked by writing a template into a temporary
 * resource file, moving it and reading its rectangle back.
 */
#include "src/foundation/messages/DialogPlacement.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/graphics/LongGeometry.h"
#include "src/foundation/text/TextSettings.h"
#include "src/foundation/system/UEnvironment.h"

#include "base/Endian.h"
#include "base/Gestalt.h"
#include "base/MacMemory.h"
#include "carbon/processes/LowMem.h"
#include "carbon/windows/Screens.h"
#include "resources/Resources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

// Builds a Pascal string: the length goes in byte 0, the text follows from byte 1, and there is no
// terminator. The text must be at most 255 bytes, the most the length byte and the array can hold.
struct PStr {
    Str255 s;
    explicit PStr(const std::string& text) {
        s[0] = UInt8(text.size());
        std::memcpy(s + 1, text.data(), text.size());
    }
};

// Takes the edges in the order of the struct, top first, while SetLongRect takes left first.
LongRect LR(SInt32 top, SInt32 left, SInt32 bottom, SInt32 right) { return LongRect{top, left, bottom, right}; }

} // namespace

// A value that does not fit in 16 bits stops at the nearest limit and does not wrap. 32768 is one
// too many and becomes 32767; wrapped, it would turn into -32768.
TEST(LongGeometry, ConversionsToQuickDrawPinEachCoordinate) {
    LongPt p{100000, -100000};
    Point q;
    LongToQDPt(&p, &q);
    EXPECT_EQ(q.v, 32767);
    EXPECT_EQ(q.h, -32768);

    LongRect r = LR(-40000, 5, 40000, 32768);
    Rect qr;
    LongToQDRect(&r, &qr);
    EXPECT_EQ(qr.top, -32768);
    EXPECT_EQ(qr.left, 5);
    EXPECT_EQ(qr.bottom, 32767);
    EXPECT_EQ(qr.right, 32767);

    // Widening is exact but cannot undo the pinning: the top that began as -40000 comes back as
    // -32768.
    LongPt back;
    QDToLongPt(Point{-3, 7}, &back);
    EXPECT_EQ(back.v, -3);
    EXPECT_EQ(back.h, 7);
    LongRect wide;
    QDToLongRect(&qr, &wide);
    EXPECT_EQ(wide.top, -32768);
    EXPECT_EQ(wide.right, 32767);
}

TEST(LongGeometry, SettersOffsetAndInset) {
    LongRect r;
    SetLongRect(&r, 10, 20, 110, 220); // left, top, right, bottom
    LongRect expected = LR(20, 10, 220, 110);
    EXPECT_TRUE(EqualLongRect(&r, &expected));

    // The horizontal amount comes first: 5 moves left and right, -20 moves top and bottom, so top
    // 20 becomes 0.
    OffsetLongRect(&r, 5, -20);
    expected = LR(0, 15, 200, 115);
    EXPECT_TRUE(EqualLongRect(&r, &expected));

    // Each edge moves inward, so the size shrinks by twice the amount: the width falls from 100 to
    // 80 and the height from 200 to 100.
    InsetLongRect(&r, 10, 50);
    expected = LR(50, 25, 150, 105);
    EXPECT_TRUE(EqualLongRect(&r, &expected));

    LongPt p, same;
    SetLongPt(&p, 3, 4);
    SetLongPt(&same, 3, 4);
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, 4);
    EXPECT_TRUE(EqualLongPt(&p, &same));
    same.v = 5;
    EXPECT_FALSE(EqualLongPt(&p, &same));
}

// The result takes the larger top and left and the smaller bottom and right, and keeps them even
// when they cross. For the "apart" case the top is max(0, 20) = 20 and the bottom min(10, 30) =
// 10. Only the return value says that nothing overlaps; the result is not zeroed.
TEST(LongGeometry, IntersectionKeepsItsEdgesEvenWhenEmpty) {
    struct Case {
        const char* name;
        LongRect a, b, result;
        bool nonEmpty;
    };
    const Case cases[] = {
        {"overlap", LR(0, 0, 100, 100), LR(50, 60, 150, 160), LR(50, 60, 100, 100), true},
        {"touching edges", LR(0, 0, 100, 100), LR(0, 100, 100, 200), LR(0, 100, 100, 100), false},
        {"apart", LR(0, 0, 10, 10), LR(20, 20, 30, 30), LR(20, 20, 10, 10), false},
        {"inside", LR(0, 0, 100, 100), LR(10, 10, 20, 20), LR(10, 10, 20, 20), true},
    };
    for (const Case& c : cases) {
        LongRect dst;
        EXPECT_EQ(bool(SectLongRect(&c.a, &c.b, &dst)), c.nonEmpty) << c.name;
        EXPECT_TRUE(EqualLongRect(&dst, &c.result)) << c.name;
    }
}

// Top and left belong to the rectangle, bottom and right do not, so (109, 219) is the last point
// inside. PinInRect stops at 110 and 220 themselves, so a pinned point can still fail
// PtInLongRect.
TEST(LongGeometry, PointsOnTheFarEdgesAreOutsideButPinnedOnto) {
    const LongRect r = LR(10, 20, 110, 220);
    struct Case {
        LongPt p;
        bool inside;
    };
    const Case cases[] = {
        {{10, 20}, true}, {{109, 219}, true}, {{110, 50}, false}, {{50, 220}, false}, {{9, 50}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bool(PtInLongRect(&c.p, &r)), c.inside) << c.p.v << "," << c.p.h;

    LongPt far{100000, 100000};
    PinInRect(&r, &far);
    EXPECT_EQ(far.v, 110);
    EXPECT_EQ(far.h, 220);
    LongPt before{-5, -100000};
    PinInRect(&r, &before);
    EXPECT_EQ(before.v, 10);
    EXPECT_EQ(before.h, 20);
}

// Equal edges are as empty as crossed ones, in either direction. One unit each way is the smallest
// rectangle that is not empty.
TEST(LongGeometry, EmptyUnlessTopBelowBottomAndLeftBeforeRight) {
    const LongRect cases[] = {LR(0, 0, 0, 10), LR(0, 0, 10, 0), LR(5, 0, 4, 10), LR(0, 5, 10, -5)};
    for (const LongRect& r : cases)
        EXPECT_TRUE(EmptyLongRect(&r));
    const LongRect full = LR(0, 0, 1, 1);
    EXPECT_FALSE(EmptyLongRect(&full));
}

TEST(Environment, InitEnvironmentRecordsTheManagersPresent) {
    // Zeroed first, so that whatever is found below was put there by InitEnvironment and not by an
    // earlier test.
    UEnvironment::sEnvironInfo = EnvironInfo{0, 0, 0};
    UEnvironment::InitEnvironment();
    SInt32 sysv = 0, apvr = 0;
    Gestalt(gestaltSystemVersion, &sysv);
    Gestalt(gestaltAppearanceVersion, &apvr);
    EXPECT_EQ(UEnvironment::sEnvironInfo.systemVersion, sysv);
    EXPECT_EQ(UEnvironment::sEnvironInfo.appearanceVersion, apvr);
    EXPECT_TRUE(UEnvironment::HasFeature(kEnvAppearance | kEnvAppearance101 | kEnvAppearance110));
    EXPECT_TRUE(UEnvironment::HasFeature(kEnvWindowManager));
    EXPECT_EQ(bool(UEnvironment::HasFeature(kEnvAppearanceCompatMode)),
              bool(UEnvironment::HasGestaltAttribute(gestaltAppearanceAttr, 1)));
    EXPECT_TRUE(UEnvironment::HasFeature(kEnvAquaMenus)) << "the menus have the Aqua layout";
    EXPECT_FALSE(UEnvironment::HasFeature(kEnvDragManager)); // the application sets it
}

// Asking for several flags succeeds only when all of them are set. Clearing one leaves its
// neighbour alone.
TEST(Environment, HasFeatureNeedsEveryFlag) {
    UEnvironment::sEnvironInfo.features = 0;
    UEnvironment::SetFeature(kEnvAppearance, true);
    EXPECT_FALSE(UEnvironment::HasFeature(kEnvAppearance | kEnvAppearance101));
    UEnvironment::SetFeature(kEnvAppearance101, true);
    EXPECT_TRUE(UEnvironment::HasFeature(kEnvAppearance | kEnvAppearance101));
    UEnvironment::SetFeature(kEnvAppearance, false);
    EXPECT_FALSE(UEnvironment::HasFeature(kEnvAppearance));
    EXPECT_TRUE(UEnvironment::HasFeature(kEnvAppearance101));
}

// A Gestalt answer has 32 bits, so 32 and 40 name no bit in it and must give false; shifting a
// 32-bit value that far is undefined in C++. An unknown selector also gives false.
TEST(Environment, GestaltAttributeBits) {
    EXPECT_TRUE(UEnvironment::HasGestaltAttribute(gestaltAppearanceAttr, 0));
    EXPECT_FALSE(UEnvironment::HasGestaltAttribute(gestaltAppearanceAttr, 40));
    EXPECT_FALSE(UEnvironment::HasGestaltAttribute(gestaltAppearanceAttr, 32));
    EXPECT_FALSE(UEnvironment::HasGestaltAttribute('zzzz', 0));
}

TEST(Fonts, GetFontNumberTellsTheSystemFontFromNoFont) {
    struct Case {
        const char* name;
        short number;
    };
    // 0 is a real answer, the system font, so an unknown or empty name has to give -1. Case and
    // accents are ignored. The accented literal is split in two because the following "c" would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"Geneva", 3}, {"monaco", 4}, {"Lucida Grande", 0}, {"LUCIDA GRANDE", 0},
        {"L\x9F" "cida Grande", 0}, // u with diaeresis
        {"No Such Font", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        // Starts at a value no row expects, so a call that leaves the output untouched fails.
        short number = 99;
        GetFontNumber(PStr(c.name).s, &number);
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST(Fonts, SystemFontSwitchResetsMeasuringOnlyOnChange) {
    short family = 0, size = 0;
    TCLGetSystemFont(&family, &size);
    TCLSetSystemFont(3, 10);
    short newFamily = 0, newSize = 0;
    TCLGetSystemFont(&newFamily, &newSize);
    EXPECT_EQ(newFamily, 3);
    EXPECT_EQ(newSize, 10);
    EXPECT_EQ(LMGetLastSPExtra(), -1);

    // 5 serves as a marker: setting the same font and size again must leave it, while a real
    // change puts -1 there.
    LMSetLastSPExtra(5);
    TCLSetSystemFont(3, 10); // no change
    EXPECT_EQ(LMGetLastSPExtra(), 5);
    TCLResetSystemFont();
    // Gives back the family and size saved at the start; this is also the change that the last
    // check relies on.
    TCLSetSystemFont(family, size);
    EXPECT_EQ(LMGetLastSPExtra(), -1);
}

// 0xFF without bit 7 is 0x7F; the other seven bits must survive.
TEST(Fonts, HiliteModeClearsBitSeven) {
    LMSetHiliteMode(0xFF);
    TCLSetHiliteMode();
    EXPECT_EQ(LMGetHiliteMode(), 0x7F);
    LMSetHiliteMode(0xFF);
}

namespace {

// A resource file with dialog templates, current for the test's lifetime,
// and the headless screen set to a given size.
class DialogPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process ID keeps test runs going on at the same time apart, and unlink removes a
        // file left behind by an earlier run.
        std::snprintf(fPath, sizeof fPath, "/tmp/kavor-dialogs-%d.rsrc", int(getpid()));
        unlink(fPath);
        ASSERT_EQ(CreateResourceFileAtPath(fPath), noErr);
        ASSERT_EQ(OpenResourceFileAtPath(fPath, 3, &fRefNum), noErr);
    }
    // The file is closed before it is deleted, and the screen goes back to 1440 by 900 for the
    // tests that follow.
    void TearDown() override {
        CloseResFile(fRefNum);
        unlink(fPath);
        SetMainScreenSize(1440, 900);
    }

    // The template starts with its rectangle as four big-endian 16-bit values: top, left, bottom,
    // right. The rest of the 20 bytes stays zero. After AddResource the handle belongs to the
    // resource file and must not be disposed of here.
    static void AddTemplate(ResType type, short id, Rect r) {
        Handle h = NewHandleClear(20);
        WriteBE16(*h, UInt16(r.top));
        WriteBE16(*h + 2, UInt16(r.left));
        WriteBE16(*h + 4, UInt16(r.bottom));
        WriteBE16(*h + 6, UInt16(r.right));
        Str255 noName = {0};
        AddResource(h, type, id, noName);
    }

    // Reads the resource as loaded in memory, so a move shows without the file being written. The
    // casts to short bring back the sign of negative edges.
    static Rect TemplateRect(ResType type, short id) {
        Handle h = GetResource(type, id);
        return Rect{short(ReadBE16(*h)), short(ReadBE16(*h + 2)), short(ReadBE16(*h + 4)),
                    short(ReadBE16(*h + 6))};
    }

private:
    char fPath[64];
    short fRefNum = -1;
};

} // namespace

TEST_F(DialogPlacementTest, PlacesTheTemplateAThirdDownAndCentred) {
    SetMainScreenSize(1024, 768);
    AddTemplate('DLOG', 128, Rect{40, 40, 240, 340}); // 200 high, 300 wide
    PositionDialog('DLOG', 128);
    Rect r = TemplateRect('DLOG', 128);
    // A third of the free height goes above: (768 - 200) / 3 = 189, rounded down. Across, (1024 -
    // 300) / 2 = 362. The size stays 200 by 300, and the template's old position plays no part.
    EXPECT_EQ(r.top, 189);
    EXPECT_EQ(r.left, 362);
    EXPECT_EQ(r.bottom, 389);
    EXPECT_EQ(r.right, 662);
}

// A third of the free height would be (240 - 200) / 3 = 13, which is too high up, so the top is
// held just below the menu bar. The bottom moves along with it and the height stays 200.
TEST_F(DialogPlacementTest, NeverPlacesUnderTheMenuBar) {
    SetMainScreenSize(640, 240);
    AddTemplate('DLOG', 129, Rect{0, 0, 200, 100});
    PositionDialog('DLOG', 129);
    Rect r = TemplateRect('DLOG', 129);
    EXPECT_EQ(r.top, GetMBarHeight() + 1);
    EXPECT_EQ(r.bottom, GetMBarHeight() + 201);
}

// Only the type differs from the other cases, so the unchanged edges show that placement goes by
// resource type.
TEST_F(DialogPlacementTest, AlertTemplatesAreLeftAlone) {
    AddTemplate('ALRT', 130, Rect{1, 2, 3, 4});
    PositionDialog('ALRT', 130);
    Rect r = TemplateRect('ALRT', 130);
    EXPECT_EQ(r.top, 1);
    EXPECT_EQ(r.right, 4);
}

TEST_F(DialogPlacementTest, AMissingTemplateRaisesTheResourceError) {
    try {
        PositionDialog('DLOG', 31000);
        // Reached only if nothing was thrown; without it a silent return would pass the test.
        FAIL() << "no failure raised";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), -192);
    }
}
