// Undoable text tasks: runs of typing with backspaces past their start,
// forward delete, Cut, Copy, Paste and Clear with the clipboard they replaced,
// the names of the tasks, style changes, the change notice, and a pane that
// goes while its task is still the one to undo.
#include "tests/framework/TextPaneFixture.h"

#include "src/framework/core/FrameworkCommands.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/text/CTextEditTask.h"
#include "src/framework/text/CTextStyleTask.h"

namespace textpanes {
namespace {

class TextTaskTest : public TextPaneTest {
protected:
    void TearDown() override {
        CAbstractText::cFirstTaskIndex = 0;
        TextPaneTest::TearDown();
    }
    void Undo() { Command(kVK_ANSI_Z); }
    void Type(const char* keys) {
        for (const char* k = keys; *k; ++k) Press(KeyOf(*k));
    }
    static UInt16 KeyOf(char c) {
        switch (c) {
        case 'a': return kVK_ANSI_A;
        case 'b': return kVK_ANSI_B;
        case 'c': return kVK_ANSI_C;
        default: return kVK_Space;
        }
    }
};

TEST_F(TextTaskTest, UndoOfTypingWithBackspacesPastItsStartBringsTheTextBack) {
    SetText("Hello");
    Select(5, 5);
    Type("abc");
    Press(kVK_Delete, 5);
    ASSERT_EQ(Text(), "Hel");
    Undo();
    EXPECT_EQ(Text(), "Hello");
    EXPECT_EQ(Selection(), std::make_pair(5L, 5L));
    Undo();
    EXPECT_EQ(Text(), "Hel") << "Redo";
    EXPECT_EQ(Selection(), std::make_pair(3L, 3L));
    Undo();
    EXPECT_EQ(Text(), "Hello");
}

TEST_F(TextTaskTest, TypingOverASelectionIsUndoneAsOneAndRedone) {
    SetText("one two");
    Select(4, 7);
    Type("ab");
    ASSERT_EQ(Text(), "one ab");
    Undo();
    EXPECT_EQ(Text(), "one two");
    EXPECT_EQ(Selection(), std::make_pair(4L, 7L));
    Undo();
    EXPECT_EQ(Text(), "one ab");
    EXPECT_EQ(Selection(), std::make_pair(6L, 6L));
}

TEST_F(TextTaskTest, MovingTheSelectionEndsTheRunOfTyping) {
    SetText("");
    Type("ab");
    Press(kVK_LeftArrow);
    Type("c");
    ASSERT_EQ(Text(), "acb");
    Undo();
    EXPECT_EQ(Text(), "ab") << "only the typing after the move";
}

TEST_F(TextTaskTest, TypingAfterAnUndoStartsANewTask) {
    SetText("x");
    Select(1, 1);
    Type("ab");
    Undo();
    ASSERT_EQ(Text(), "x");
    Type("c");
    EXPECT_EQ(Text(), "xc");
    Undo();
    EXPECT_EQ(Text(), "x");
    Undo();
    EXPECT_EQ(Text(), "xc") << "the redo of the new task, not of the dropped one";
}

TEST_F(TextTaskTest, ForwardDeleteTakesTheNextCharacterAndNothingAtTheEnd) {
    struct Case {
        long caret;
        const char* after;
    };
    for (Case c : {Case{1, "ac"}, Case{3, "abc"}}) {
        SCOPED_TRACE(c.caret);
        SetText("abc");
        Select(c.caret, c.caret);
        Press(kVK_ForwardDelete, 1);
        EXPECT_EQ(Text(), c.after);
        EXPECT_EQ(Selection(), std::make_pair(c.caret, c.caret));
        Undo();
        EXPECT_EQ(Text(), "abc");
        Undo();
    }
}

TEST_F(TextTaskTest, UndoOfCopyPutsTheOldClipboardBackAndRedoCopiesAgain) {
    SetText("copy me");
    Select(0, 4);
    SetScrapText("old");
    Command(kVK_ANSI_C);
    ASSERT_EQ(ScrapText(), "copy");
    EXPECT_FALSE(fDirector->GetChanged()) << "a copy leaves the document clean";
    Undo();
    EXPECT_EQ(ScrapText(), "old");
    EXPECT_EQ(Text(), "copy me");
    Undo();
    EXPECT_EQ(ScrapText(), "copy");
}

TEST_F(TextTaskTest, UndoOfCutPutsTheTextAndTheOldClipboardBack) {
    struct Case {
        const char* clipboard; // null: empty
        const char* after;
    };
    for (Case c : {Case{"old", "old"}, Case{nullptr, "-"}}) {
        SCOPED_TRACE(c.after);
        SetText("cut this");
        Select(4, 8);
        if (c.clipboard)
            SetScrapText(c.clipboard);
        else
            ClearCurrentScrap();
        Command(kVK_ANSI_X);
        ASSERT_EQ(Text(), "cut ");
        ASSERT_EQ(ScrapText(), "this");
        EXPECT_TRUE(fDirector->GetChanged());
        Undo();
        EXPECT_EQ(Text(), "cut this");
        EXPECT_EQ(Selection(), std::make_pair(4L, 8L));
        EXPECT_EQ(ScrapText(), c.after);
        Undo();
        EXPECT_EQ(Text(), "cut ");
        EXPECT_EQ(ScrapText(), "this");
    }
}

TEST_F(TextTaskTest, PasteAndClearAreUndoneAndRedone) {
    struct Case {
        UInt16 key;
        const char* done;
    };
    for (Case c : {Case{kVK_ANSI_V, "a NEW text"}, Case{0, "a  text"}}) {
        SCOPED_TRACE(c.done);
        SetText("a new text");
        Select(2, 5);
        SetScrapText("NEW");
        if (c.key)
            Command(c.key);
        else
            fText->DoCommand(kClearCommand);
        ASSERT_EQ(Text(), c.done);
        Undo();
        EXPECT_EQ(Text(), "a new text");
        EXPECT_EQ(ScrapText(), "NEW") << "the clipboard is not touched";
        Undo();
        EXPECT_EQ(Text(), c.done);
    }
}

TEST_F(TextTaskTest, TheTasksAreNamedFromTheFirstIndexOn) {
    struct Case {
        long command;
        short name;
    };
    SetText("named");
    for (short first : {0, 1, 7}) {
        CAbstractText::cFirstTaskIndex = first;
        for (Case c : {Case{0, 0}, Case{kCutCommand, 1}, Case{kCopyCommand, 2}, Case{kPasteCommand, 3},
                       Case{kClearCommand, 4}, Case{31, 5}, Case{42, 5}}) {
            SCOPED_TRACE(testing::Message() << "first " << first << " command " << c.command);
            if (c.command == 0) {
                Select(5, 5);
                Type("a");
            } else {
                Select(0, 1);
                SetScrapText("p");
                fText->DoCommand(c.command);
            }
            CTask* task = fApplication->GetLastTask();
            ASSERT_NE(task, nullptr);
            EXPECT_EQ(task->GetNameIndex(), first > 0 ? short(first + c.name) : 0);
        }
    }
}

TEST_F(TextTaskTest, TheUndoItemNamesTheLastTextTask) {
    CAbstractText::cFirstTaskIndex = 1;
    auto undoText = [] {
        gBartender->UpdateAllMenus();
        char text[64];
        gBartender->GetCmdText(kUndoCommand).CString(63, text);
        return std::string(text);
    };
    struct Case {
        long command;
        const char* name;
    };
    SetText("some named text");
    for (Case c : {Case{0, "Typing"}, Case{kCutCommand, "Cut"}, Case{kCopyCommand, "Copy"},
                   Case{kPasteCommand, "Paste"}, Case{kClearCommand, "Clear"}, Case{33, "Format"}}) {
        SCOPED_TRACE(c.name);
        Select(0, 2);
        SetScrapText("p");
        if (c.command == 0)
            Type("a");
        else
            fText->DoCommand(c.command);
        EXPECT_EQ(undoText(), std::string("Undo ") + c.name);
        Undo();
        EXPECT_EQ(undoText(), std::string("Redo ") + c.name);
    }
}

TEST_F(TextTaskTest, StyleChangesSwapBackAndPlainHasNothingToToggleBack) {
    auto face = [&] {
        TextStyle style{};
        fText->GetCharStyle(0, &style);
        return int(style.tsFace);
    };
    SetText("styled");
    fText->DoCommand(31);
    ASSERT_EQ(face(), bold);
    fText->DoCommand(32);
    ASSERT_EQ(face(), bold | italic);
    Undo();
    EXPECT_EQ(face(), bold);
    Undo();
    EXPECT_EQ(face(), bold | italic) << "Redo";
    fText->DoCommand(30);
    ASSERT_EQ(face(), 0);
    Undo();
    EXPECT_EQ(face(), 0) << "Plain cannot be undone to the faces before it";

    long line = fText->Get1Height(1);
    fText->DoCommand(52);
    EXPECT_EQ(fText->Get1Height(1), 2 * line) << "double spacing";
    fText->DoCommand(42);
    EXPECT_EQ(fText->GetAlignCmd(), 42);
    Undo();
    EXPECT_EQ(fText->GetAlignCmd(), 41);
    Undo();
    EXPECT_EQ(fText->GetAlignCmd(), 42);
    fText->DoCommand(50);
    Undo();
    EXPECT_EQ(fText->GetSpacingCmd(), 52);
    EXPECT_EQ(fText->Get1Height(1), 2 * line);
}

TEST_F(TextTaskTest, EveryEditUndoAndRedoIsAnnouncedWithItsRanges) {
    struct Listener : CCollaborator {
        void ProviderChanged(CCollaborator*, ChangeReason reason, void* info) override {
            if (reason != CAbstractText::kTextChanged) return;
            auto* change = static_cast<TextChangeInfo*>(info);
            heard.push_back({change->done, change->newStart, change->newEnd, change->oldStart, change->oldEnd});
        }
        std::vector<std::array<long, 5>> heard;
    } listener;
    fText->AddDependent(&listener);
    SetText("abcdef");
    Select(1, 3);
    SetScrapText("XYZW");
    Command(kVK_ANSI_V);
    Undo();
    Undo();
    fText->RemoveDependent(&listener);
    using Heard = std::vector<std::array<long, 5>>;
    EXPECT_EQ(listener.heard, (Heard{{1, 1, 5, 1, 3}, {0, 1, 5, 1, 3}, {1, 1, 5, 1, 3}}));
}

TEST_F(TextTaskTest, APaneThatGoesTakesItsTaskWithIt) {
    CEditText* other = MakeText(fWindow, 220, 10, 60, 60);
    ASSERT_TRUE(other->BecomeGopher(true));
    Type("ab");
    ASSERT_EQ(Text(other), "ab");
    ASSERT_NE(fApplication->GetLastTask(), nullptr);
    delete other;
    EXPECT_EQ(fApplication->GetLastTask(), nullptr);
    fApplication->DoCommand(kUndoCommand);

    ASSERT_TRUE(fText->BecomeGopher(true));
    Type("c");
    other = MakeText(fWindow, 220, 10, 60, 60);
    delete other;
    EXPECT_NE(fApplication->GetLastTask(), nullptr) << "another pane's task stays";
    Undo();
    EXPECT_EQ(Text(), "");
}

} // namespace
} // namespace textpanes
