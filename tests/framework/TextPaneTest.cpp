// Text panes: the length limit on keys and pastes, lines of a text that ends
// with a return, clicks in a read-only text, the commands and menus of texts
// that cannot be edited or styled, and whole lines.
#include "tests/framework/TextPaneFixture.h"

#include "carbon/menus/Menus.h"
#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CScrollPane.h"

namespace textpanes {
namespace {

// Drives the fixture's text pane with keys, clicks and commands and reads back its text,
// selection, scroll position and clipboard. Most input goes through the application's event loop,
// where a raised LException ends up in the fixture's failures list; a few tests call the pane
// directly to see an exception themselves or to get past a disabled menu item. Cases in a loop
// share one pane, so each sets the text, selection and flags it depends on and clears failures
// before it acts. Characters and lines are counted from 0 in offsets and FindLine, but Get1Height
// counts lines from 1.
std::string Repeated(char c, long count) { return std::string(size_t(count), c); }

TEST_F(TextPaneTest, AtTheLimitAddingKeysFailAndTheOthersStillWork) {
    const TCFString tooLong(131, 5);
    struct Case {
        UInt16 key;
        const char* name;
        bool fails;
        long lengthAfter;
    };
    // Keys that add a character must fail in a full text, while keys that move or delete must go
    // on working, or a user could not get back below the limit.
    for (Case c : {Case{kVK_ANSI_A, "printable", true, 32000}, Case{kVK_Tab, "tab", true, 32000},
                   Case{kVK_Return, "return", true, 32000}, Case{kVK_LeftArrow, "left arrow", false, 32000},
                   Case{kVK_RightArrow, "right arrow", false, 32000}, Case{kVK_Delete, "backspace", false, 31999}}) {
        SCOPED_TRACE(c.name);
        // 31999 + 1 characters make exactly 32000. The caret goes before the final y, so both
        // arrows have room to move and a backspace has an x to remove.
        SetText(Repeated('x', 31999) + "y");
        Select(31999, 31999);
        failures.clear();
        Press(c.key);
        // An assertion that stops the test, because failures[0] is read next.
        ASSERT_EQ(failures.size(), c.fails ? 1u : 0u);
        if (c.fails) {
            EXPECT_EQ(failures[0].code, -50);
            EXPECT_EQ(failures[0].message, tooLong);
        }
        EXPECT_EQ(fText->GetLength(), c.lengthAfter);
    }
    SetText(Repeated('x', 32000));
    try {
        // Called directly, so the exception arrives here instead of in failures. Where char is
        // signed, 0x8E is negative, so a plain comparison of its value could take it for a control
        // character.
        fText->TypeChar(char(0x8E), 0);
        ADD_FAILURE() << "an accented letter is a character too";
    } catch (const LException& failure) {
        EXPECT_EQ(failure.GetErrorCode(), -50);
    }
    EXPECT_EQ(fText->GetLength(), 32000);
    SetText(Repeated('x', 31999));
    failures.clear();
    Press(kVK_ANSI_A);
    EXPECT_TRUE(failures.empty()) << "one below the limit a key still goes in";
    // The last x is at offset 31998 and the new letter at 31999, which brings the text to 32000.
    EXPECT_EQ(Text().substr(31998), "xa");
}

TEST_F(TextPaneTest, APasteCountsTheSelectionItReplaces) {
    struct Case {
        long pasted;
        bool fits;
    };
    // With 31998 characters, two of them selected, 32000 - 31998 + 2 = 4 can be pasted. Five would
    // make 32001.
    for (Case c : {Case{4, true}, Case{5, false}}) {
        SCOPED_TRACE(c.pasted);
        SetText(Repeated('x', 31998));
        Select(31996, 31998);
        SetScrapText(Repeated('p', c.pasted));
        failures.clear();
        Command(kVK_ANSI_V);
        ASSERT_EQ(failures.size(), c.fits ? 0u : 1u);
        if (c.fits) {
            EXPECT_EQ(fText->GetLength(), 32000) << "a paste ending exactly at the limit succeeds";
            // 31996 x's are left after the selection is replaced, so offset 31995 holds the last
            // of them.
            EXPECT_EQ(Text().substr(31995), "xpppp");
        } else {
            EXPECT_EQ(failures[0].code, -50);
            EXPECT_EQ(Text(), Repeated('x', 31998)) << "nothing changes";
        }
    }
}

TEST_F(TextPaneTest, ATextEndingWithAReturnHasAnEmptyLastLine) {
    struct Case {
        const char* text;
        long lines;
        long lineOfEnd;
    };
    for (Case c : {Case{"", 0, 0}, Case{"one", 1, 0}, Case{"one\r", 2, 1}, Case{"one\rtwo", 2, 1},
                   Case{"one\rtwo\r", 3, 2}, Case{"\r", 2, 1}}) {
        SCOPED_TRACE(c.text);
        SetText(c.text);
        EXPECT_EQ(fText->GetNumLines(), c.lines);
        EXPECT_EQ(fText->FindLine(fText->GetLength()), c.lineOfEnd);
        long line = fText->Get1Height(1);
        LongRect bounds;
        fText->GetBounds(&bounds);
        // An empty text counts no lines, so it has no last line to measure.
        if (c.lines > 0) {
            EXPECT_EQ(bounds.bottom, c.lines * line) << "the bounds hold every line";
            EXPECT_EQ(fText->Get1Height(c.lines), line) << "the last line alone";
        }
    }
}

TEST_F(TextPaneTest, GetTextStringAnswersAtMostTheFirst255Bytes) {
    SetText(Repeated('a', 255) + "bc");
    EXPECT_EQ(fText->GetTextString(), TCFString(Repeated('a', 255).c_str()));
    // The text has 257 bytes, so a range that reaches beyond them is cut at the end of the text.
    EXPECT_EQ(fText->GetTextRange(255, 400), TCFString("bc"));
}

TEST_F(TextPaneTest, AClickThatLeavesNoSelectionInAReadOnlyTextHandsTheGopherUp) {
    struct Case {
        bool editable;
        EventModifiers modifiers;
        bool staysGopher;
    };
    // The text starts at (10, 10) in the window; the click is on its first
    // line, after the selection made before it.
    for (Case c : {Case{false, 0, false}, Case{false, shiftKey, true}, Case{true, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "editable " << c.editable << " shift " << (c.modifiers != 0));
        fText->Specify(c.editable, true, false);
        SetText("hello world");
        Select(0, 2);
        // The first case hands the gopher to the director, so every case takes it back before it
        // clicks.
        ASSERT_TRUE(fText->BecomeGopher(true));
        // Moves the clock well on, so that the click does not count as the second of a double
        // click with the previous case's.
        fClock.Advance(1000000000);
        // Points are vertical first: 5 pixels below the text's top and 50 to the right of its left
        // edge.
        ClickAt(Point{15, 60}, c.modifiers);
        EXPECT_EQ(gGopher == fText, c.staysGopher);
        if (!c.staysGopher) {
            EXPECT_EQ(gGopher, fDirector) << "the supervisor";
        }
    }
}

TEST_F(TextPaneTest, ATextThatCannotBeEditedBeepsAtCutPasteAndClearButCopies) {
    fText->Specify(false, true, false);
    SetText("read only");
    Select(0, 4);
    SetScrapText("old");
    // The presenter's count keeps running, so the test compares it with the value from before the
    // commands.
    UInt32 beeps = HeadlessPresenter::BeepCount();
    // Sent to the pane itself, because the menu disables these items for a read-only text and
    // their keys would not get this far.
    for (long command : {kCutCommand, kPasteCommand, kClearCommand}) fText->DoCommand(command);
    EXPECT_EQ(HeadlessPresenter::BeepCount(), beeps + 3);
    EXPECT_EQ(Text(), "read only");
    // Cut must not copy either when it cannot remove the text.
    EXPECT_EQ(ScrapText(), "old");
    Command(kVK_ANSI_C);
    EXPECT_EQ(ScrapText(), "read");
}

TEST_F(TextPaneTest, TheEditMenuOffersWhatTheTextAllows) {
    // Gives the state of the command's item as the last menu update left it. A command found in no
    // menu counts as disabled.
    auto enabled = [](long command) {
        short menuID = 0, item = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    };
    struct Case {
        bool editable;
        bool selection;
        bool scrapText;
        bool cut, copy, paste, clear;
    };
    // Cut and Clear need an editable text and a selection, Copy needs only a selection, and Paste
    // needs an editable text and text on the scrap. Each row changes one or more of these
    // conditions.
    for (Case c : {Case{false, true, true, false, true, false, false},
                   Case{true, true, true, true, true, true, true},
                   Case{true, false, true, false, false, true, false},
                   Case{true, false, false, false, false, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.editable << c.selection << c.scrapText);
        fText->Specify(c.editable, true, false);
        SetText("some text");
        Select(0, c.selection ? 4 : 0);
        if (c.scrapText)
            SetScrapText("clip");
        else
            ClearCurrentScrap();
        // Items keep their old state until the menus are updated, so this comes after the text,
        // selection and scrap are set.
        gBartender->UpdateAllMenus();
        EXPECT_EQ(enabled(kCutCommand), c.cut);
        EXPECT_EQ(enabled(kCopyCommand), c.copy);
        EXPECT_EQ(enabled(kPasteCommand), c.paste);
        EXPECT_EQ(enabled(kClearCommand), c.clear);
        EXPECT_TRUE(enabled(kSelectAllCommand));
    }
}

TEST_F(TextPaneTest, KeysAndStyleCommandsOfATextThatDoesNotTakeThemChangeNothing) {
    SetText("abc");
    Select(3, 3);
    fText->Specify(false, true, false);
    Press(kVK_ANSI_A);
    EXPECT_EQ(Text(), "abc") << "not editable";
    fText->Specify(true, true, false);
    fText->DoCommand(31);
    TextStyle style{};
    fText->GetCharStyle(0, &style);
    EXPECT_EQ(style.tsFace, 0) << "not stylable";
    // A key or command that was turned away must not leave a task behind that could be undone.
    EXPECT_EQ(fApplication->GetLastTask(), nullptr);

    // An event's message holds the character in its low byte and the virtual key code in the byte
    // above.
    EventRecord repeat{autoKey, UInt32('q') | UInt32(kVK_ANSI_Q) << 8, 0, Point{0, 0}, cmdKey};
    fText->DoAutoKey('q', kVK_ANSI_Q, &repeat);
    EXPECT_EQ(Text(), "abc") << "a command key's repeat";
    // The same event without the command key is typed, which shows that the modifier alone held it
    // back.
    repeat.modifiers = 0;
    fText->DoAutoKey('q', kVK_ANSI_Q, &repeat);
    EXPECT_EQ(Text(), "abcq");
}

TEST_F(TextPaneTest, WithWholeLinesTheFrameHoldsWholeLinesAndAtLeastOne) {
    SetText("one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten");
    long line = fText->Get1Height(1);
    ASSERT_GT(line, 0);
    struct Case {
        short height;
        long lines;
    };
    // With a line height of 12 the asked heights would be 6, 42 and 24, and the frames 12, 36 and
    // 24: rounded down to whole lines, but never below one.
    for (Case c : {Case{short(line / 2), 1}, Case{short(line * 3 + line / 2), 3}, Case{short(line * 2), 2}}) {
        SCOPED_TRACE(c.height);
        // Set at 220 across, to the right of the fixture's own text, which covers 10 to 210.
        CEditText* text = MakeText(fWindow, 220, 10, 60, c.height);
        text->SetTextPtr("a\rb\rc\rd\re", 9);
        text->SetWholeLines(true);
        LongRect frame;
        text->GetFrame(&frame);
        EXPECT_EQ(frame.bottom - frame.top, c.lines * line);
        // The height first asked for must be kept aside, since it cannot be worked out again from
        // the rounded one.
        text->SetWholeLines(false);
        text->GetFrame(&frame);
        EXPECT_EQ(frame.bottom - frame.top, c.height) << "without whole lines the frame is whole again";
        delete text;
    }
}

TEST_F(TextPaneTest, AShortTextAlwaysScrollsToTheTop) {
    SetText("one line");
    LongPt down{40, 0};
    // Asks for 40 pixels down, although one line fits easily in a pane 100 high.
    fText->ScrollTo(&down, false);
    fText->ScrollToSelection();
    LongPt position;
    fText->GetPosition(&position);
    EXPECT_EQ(position.v, 0);
}

// In a scroll pane: the selection is brought into view, the End key shows
// the last page, and a click where a line shows after scrolling lands in
// that line.
TEST_F(TextPaneTest, AScrolledTextKeepsItsSelectionInViewAndTakesClicksWhereItsLinesShow) {
    auto* scroller = new CScrollPane;
    scroller->IScrollPane(fWindow, fDirector, 150, 80, 220, 10, sizFIXEDLEFT, sizFIXEDTOP, false, true, false);
    auto* text = new CEditText;
    LongRect interior;
    // The text is given the size and place of the scroll pane's interior, so that its frame is
    // what shows beside the scroll bar.
    scroller->GetInterior(&interior);
    text->IEditText(scroller, scroller, short(interior.right - interior.left), short(interior.bottom - interior.top),
                    short(interior.left), short(interior.top), sizFIXEDLEFT, sizFIXEDTOP, 0);
    scroller->InstallPanorama(text);
    std::string lines;
    // Twenty lines of three letters and a return. Each takes 4 characters, so line n, counted from
    // 0, starts at offset 4 * n.
    for (char c = 'a'; c <= 't'; ++c) lines += std::string(3, c) + "\r";
    text->SetTextPtr(lines.data(), long(lines.size()));
    long line = text->Get1Height(1);
    LongRect frame;
    text->GetFrame(&frame);
    long visible = frame.bottom - frame.top;

    // Offset 60 is the first letter of the sixteenth line, which lies below the view, so the text
    // scrolls only as far as that line's bottom needs.
    text->SetSelection(4 * 15, 4 * 15 + 1, false);
    text->ScrollToSelection();
    LongPt position;
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 16 * line - visible) << "line 16's bottom at the view's bottom";

    // Offset 8 now lies above the view. Scrolling back stops as soon as its line is at the top.
    text->SetSelection(4 * 2, 4 * 2, false);
    text->ScrollToSelection();
    text->GetPosition(&position);
    EXPECT_EQ(position.v, 2 * line) << "line 3's top at the view's top";

    // The second visible line shows "ddd"; a click on it puts the caret there.
    ASSERT_TRUE(text->BecomeGopher(true));
    text->GetFrame(&frame);
    Point windowPt;
    LongPt inside{SInt32(frame.top + line + line / 2), SInt32(frame.left + 2)};
    // ClickAt wants window coordinates, and the frame's coordinates move with the scroll position.
    text->FrameToWind(&inside, &windowPt);
    fClock.Advance(1000000000);
    ClickAt(windowPt);
    long start, end;
    text->GetSelection(&start, &end);
    EXPECT_EQ(start, 4 * 3);

    // 119 is the virtual key code of End. The event is null, so this key has to work from its code
    // alone.
    text->DoKeyDown(0, 119, nullptr);
    text->GetPosition(&position);
    long extentH, extentV;
    text->GetExtent(&extentH, &extentV);
    EXPECT_EQ(position.v, extentV - scroller->GetVSpan()) << "End shows the last page";
    EXPECT_EQ(extentV, 21 * line) << "twenty lines and the empty one after the last return";
}

} // namespace
} // namespace textpanes
