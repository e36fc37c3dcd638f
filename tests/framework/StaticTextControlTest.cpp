// The static text control: made from a 'CNTL', its text shortened to its
// width, and its font style changed one value at a time.
#include "src/framework/views/CStaticTextControl.h"
#include "tests/framework/PopupFixture.h"

#include "src/foundation/core/LException.h"
#include "src/framework/views/CFDraw.h"

namespace popups {
namespace {

class StaticTextControlTest : public PopupTest {
protected:
    // Only the width varies: 200 leaves room, and 60 is used where a title must not fit.
    CStaticTextControl* Text(short width = 200) {
        auto* text = new CStaticTextControl;
        text->IStaticTextControl(fWindow, &fRecorder, width, 20, 10, 10, TCFString(""), -1, -1, -1, -100, nullptr,
                                 nullptr);
        return text;
    }
    // The record is cleared first, so a field the getter does not write reads as zero instead of
    // leftover stack bytes.
    static ControlFontStyleRec Style(CStaticTextControl* text) {
        ControlFontStyleRec style{};
        text->GetFontStyleRec(&style);
        return style;
    }
};

TEST_F(StaticTextControlTest, EachStyleChangeKeepsTheValuesSetBefore) {
    CStaticTextControl* text = Text();
    text->SetFontNumber(4);
    text->SetFontSize(18);
    text->SetFontStyle(bold);
    text->SetAlignCmd(42);
    ControlFontStyleRec style = Style(text);
    // Each setter has to add its own bit and leave the other three alone, so the flags end as all
    // four together. Alignment command 42 reads back as teJustCenter.
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask);
    EXPECT_EQ(style.font, 4);
    EXPECT_EQ(style.size, 18);
    EXPECT_EQ(style.style, bold);
    EXPECT_EQ(style.just, teJustCenter);
}

TEST_F(StaticTextControlTest, AlignmentCommandsGiveTheJustification) {
    CStaticTextControl* text = Text();
    // 41 follows 42 on the same pane, so a command that left the justification alone would still
    // show teJustCenter here and fail.
    const std::pair<long, short> cases[] = {{40, teJustRight}, {42, teJustCenter}, {41, 0}, {0, 0}};
    for (auto [command, justification] : cases) {
        text->SetAlignCmd(command);
        EXPECT_EQ(Style(text).just, justification) << command;
    }
}

TEST_F(StaticTextControlTest, TheSmallApplicationFontIsTheSmallSystemFontBoldWhenAsked) {
    CStaticTextControl* text = Text();
    // The size is set first so that the exact flags below show it dropped: SetSmallAppFont
    // replaces the whole set, and kControlUseSizeMask may not survive. The loop's own bold hides
    // the QuickDraw constant of that name.
    text->SetFontSize(18);
    for (bool bold : {true, false}) {
        text->SetSmallAppFont(bold, teJustRight);
        ControlFontStyleRec style = Style(text);
        EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseJustMask) << bold;
        EXPECT_EQ(style.font, bold ? kControlFontSmallBoldSystemFont : kControlFontSmallSystemFont);
        EXPECT_EQ(style.just, teJustRight);
    }
}

TEST_F(StaticTextControlTest, ATitleIsShortenedToThePanesWidth) {
    CStaticTextControl* text = Text(60);
    TCFString longTitle("A title far too long for sixty pixels");
    text->SetTitle(longTitle, truncEnd);
    TCFString shown = text->GetTitle();
    EXPECT_LT(shown.Length(), longTitle.Length());
    // The ellipsis counts towards the 60 pixels too, since the whole shown title is measured.
    EXPECT_LE(CFDraw::StringWidth(shown, CFDrawContext(kThemeSystemFont)), 60);
    EXPECT_TRUE(shown.HasSuffix(TCFString("\xE2\x80\xA6", kCFStringEncodingUTF8))) << "an ellipsis at the end";
    // A title that fits comes back whole even after a shortened one.
    text->SetTitle(TCFString("Short"), truncEnd);
    EXPECT_EQ(text->GetTitle(), TCFString("Short"));
}

TEST_F(StaticTextControlTest, AStaticTextFromACntlTakesItsPlaceRangeAndVisibility) {
    auto* text = new CStaticTextControl;
    text->IStaticTextControl(fWindow, &fRecorder, 610);
    short width = 0, height = 0;
    text->GetLengths(&width, &height);
    EXPECT_EQ(width, 100);
    EXPECT_EQ(height, CStaticTextControl::kMinimumHeight);
    EXPECT_EQ(text->GetHPlace(), 10);
    EXPECT_EQ(text->GetVPlace(), 60);
    EXPECT_FALSE(text->IsVisible());
    EXPECT_EQ(text->GetValue(), 3);
    EXPECT_EQ(text->GetMinValue(), 1);
    EXPECT_EQ(text->GetMaxValue(), 9);
    EXPECT_EQ(text->GetTitle(), TCFString(""));
    // Asking for 611 has to throw, and the object on the stack is still destroyed afterwards, so
    // its destructor must cope with a start that failed halfway.
    CStaticTextControl missing;
    EXPECT_THROW(missing.IStaticTextControl(fWindow, &fRecorder, 611), LException);
}

} // namespace
} // namespace popups
