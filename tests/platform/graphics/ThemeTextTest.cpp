// Theme text: measuring with Pango over the default Sans font and shortening
// text at its end or in its middle.
#include "base/MacErrors.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/drawing/QuickDraw.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Measures and shortens strings in theme fonts and checks relations between the results, not exact
// sizes, since those depend on the installed fonts. Make builds the strings, which the tests
// release; WidthOf and Units turn results into a number and a comparable string. Truncation edits
// the string in place, so the original text is kept apart for comparison. The last test also
// relies on the current port, whose text settings decide how kThemeCurrentPortFont measures.
CFStringRef Make(const char* text) {
    return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
}

// The buffer is sized from the string's length in UTF-16 units, so positions found in the copy
// match those of the original.
std::u16string Units(CFStringRef s) {
    std::u16string out(size_t(CFStringGetLength(s)), u'\0');
    CFStringGetCharacters(s, CFRange{0, CFIndex(out.size())}, reinterpret_cast<UniChar*>(out.data()));
    return out;
}

short WidthOf(CFStringRef s) {
    Point size = {0, 0};
    EXPECT_EQ(GetThemeTextDimensions(s, kThemeSystemFont, kThemeStateActive, false, &size, nullptr), noErr);
    return size.h;
}

TEST(ThemeText, MeasuresWiderTextWiderAndWrapsToAWidth) {
    CFStringRef a = Make("Burn"), b = Make("Burn the disc now");
    short wa = WidthOf(a), wb = WidthOf(b);
    EXPECT_GT(wa, 10);
    EXPECT_GT(wb, wa);
    // The point is input as well as output: its horizontal part, 40, is the width to wrap to, and
    // the measured size replaces it.
    Point wrapped = {0, 40};
    SInt16 baseline = 0;
    EXPECT_EQ(GetThemeTextDimensions(b, kThemeSystemFont, kThemeStateActive, true, &wrapped, &baseline), noErr);
    Point single = {0, 0};
    GetThemeTextDimensions(b, kThemeSystemFont, kThemeStateActive, false, &single, nullptr);
    EXPECT_GT(wrapped.v, single.v);
    // The baseline is measured from the bottom of the text upwards, hence negative.
    EXPECT_LT(baseline, 0);
    CFRelease(a);
    CFRelease(b);
}

TEST(ThemeText, TruncatesAtTheEndOrInTheMiddleToFit) {
    const std::u16string text = u"Track 12 of the Winter Concert recording.aiff";
    struct Case {
        TruncCode where;
        short limit;
    };
    for (Case c : {Case{truncEnd, 80}, Case{truncMiddle, 80}, Case{truncMiddle, 150}, Case{truncEnd, 1}}) {
        CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
        CFStringAppendCharacters(s, reinterpret_cast<const UniChar*>(text.data()), CFIndex(text.size()));
        Boolean truncated = false;
        EXPECT_EQ(TruncateThemeText(s, kThemeSystemFont, kThemeStateActive, c.limit, c.where, &truncated), noErr);
        EXPECT_TRUE(truncated);
        std::u16string cut = Units(s);
        size_t ellipsis = cut.find(u'\u2026');
        ASSERT_NE(ellipsis, std::u16string::npos) << c.limit;
        // A limit of 1 is narrower than the ellipsis itself, so the ellipsis stays even though it
        // cannot fit.
        if (c.limit > 1) {
            EXPECT_LE(WidthOf(s), c.limit);
        }
        EXPECT_EQ(text.compare(0, ellipsis, cut, 0, ellipsis), 0);
        // What follows the ellipsis: a cut of 12 units with the ellipsis at 6 has a tail of 5.
        size_t tail = cut.size() - ellipsis - 1;
        if (c.where == truncEnd) {
            EXPECT_EQ(tail, 0u);
        } else {
            EXPECT_GT(tail, 0u);
            EXPECT_EQ(text.compare(text.size() - tail, tail, cut, ellipsis + 1, tail), 0);
            // The subtraction is unsigned, so a tail longer than the head wraps to a huge number
            // and fails. Head and tail must be equal, or the head one unit longer.
            EXPECT_LE(ellipsis - tail, 1u) << "halves";
        }
        CFRelease(s);
    }
}

TEST(ThemeText, TextThatFitsStaysAsItIs) {
    CFMutableStringRef s = CFStringCreateMutable(nullptr, 0);
    CFStringAppendCString(s, "Audio CD", kCFStringEncodingUTF8);
    // Starts as true, so the call has to clear it for the check to pass.
    Boolean truncated = true;
    EXPECT_EQ(TruncateThemeText(s, kThemeSmallSystemFont, kThemeStateActive, 500, truncMiddle, &truncated), noErr);
    EXPECT_FALSE(truncated);
    EXPECT_EQ(Units(s), u"Audio CD");
    EXPECT_EQ(TruncateThemeText(s, 99, kThemeStateActive, 500, truncMiddle, &truncated), paramErr);
    CFRelease(s);
}

} // namespace

// The port's own font follows TextSize, TextFace and the family's kind; the
// text state belongs to the port it was set in.
TEST(ThemeText, ThePortFontFollowsTheTextState) {
    CFStringRef s = Make("Name Size");
    auto measure = [&] {
        Point size = {0, 0};
        EXPECT_EQ(GetThemeTextDimensions(s, kThemeCurrentPortFont, kThemeStateActive, false, &size, nullptr), noErr);
        return size;
    };
    CGrafPtr saved = nullptr;
    GDHandle device = nullptr;
    GetGWorld(&saved, &device);
    Rect bounds{0, 0, 20, 20};
    GWorldPtr world = nullptr;
    ASSERT_EQ(NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0), noErr);
    SetGWorld(world, nullptr);

    TextSize(9);
    Point small = measure();
    TextSize(24);
    Point large = measure();
    TextFace(bold);
    Point boldLarge = measure();
    // Bold is taken off again so that Monaco is compared with the plain text of the same size.
    TextFace(normal);
    TextFont(kFontIDMonaco);
    Point mono = measure();
    EXPECT_GT(large.v, small.v);
    EXPECT_GT(large.h, small.h);
    EXPECT_GT(boldLarge.h, large.h);
    EXPECT_NE(mono.h, large.h);
    EXPECT_EQ(GetPortTextSize(world), 24);
    EXPECT_EQ(GetPortTextFont(world), kFontIDMonaco);

    // The old port returns before the world goes, and its size of 0 shows that TextSize(24)
    // reached the world alone.
    SetGWorld(saved, device);
    EXPECT_EQ(GetPortTextSize(saved), 0); // the other port kept its own state
    DisposeGWorld(world);
    CFRelease(s);
}
