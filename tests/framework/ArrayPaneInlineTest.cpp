// Renaming a list's rows in place: what starts an edit (Return, Command-
// Return, a click on a row's text), Tab moving the edit to the next row, and
// the edit ending when the list goes inactive.
#include "tests/framework/ArrayPaneFixture.h"

#include "src/hiview/inline/InlineEditing.h"

#include <gtest/gtest.h>

namespace arraypanes {
namespace {

// Drives in-place edits of list rows through the headless event loop. A test builds an editable
// list in a window, sends it a key, a click or a deactivation, runs the queued events and a few
// passes of the application, then asks the list whether it is editing, which cell and with what
// text. Edits that are wanted as a starting point come from EditRowOne, which needs a list that
// has been through EditableList. Cases in a table work on a fresh list apiece and stop their edit
// at the end.
class ArrayPaneInline : public ArrayPaneTest {
protected:
    NameList* EditableList(CWindow* window) {
        NameList* list = List(window, {"a", "b", "c", "d", "e"});
        list->CreateIEText();
        return list;
    }
    // Passes of the loop, so that the edit field comes or goes.
    void Passes(int n = 3) {
        for (int i = 0; i < n; ++i) fApplication->Process1Event();
    }
    // Row 1 of the list being edited.
    void EditRowOne(NameList* list) {
        SelectRows(list, {1});
        // A Point lists v before h, so this is row 1, column 0: the row named "b".
        list->StartInlineEdit(Point{1, 0});
        Passes();
        // A fatal assertion can stand only in a function that returns void, which is why this
        // helper hands nothing back.
        ASSERT_TRUE(list->IsCurrentlyInlineEditing());
    }
};

TEST_F(ArrayPaneInline, ReturnEditsOutsideAClassicDialogAndCommandReturnEverywhere) {
    struct Case {
        const char* what;
        bool dialog;
        WindowAttributes attributes;
        EventModifiers modifiers;
        bool edits;
    };
    const Case cases[] = {
        {"Return in a document window", false, 0, 0, true},
        {"Return in a compositing window", false, kWindowCompositingAttribute, 0, true},
        {"Return in a classic dialog", true, 0, 0, false},
        {"Command-Return in a classic dialog", true, 0, cmdKey, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list =
            EditableList(c.dialog ? ClassicDialog() : DocumentWindow(Rect{100, 100, 300, 400}, c.attributes));
        SelectRows(list, {1});
        HeadlessPresenter::PressKey(kVK_Return, c.modifiers);
        RunEvents();
        Passes();
        EXPECT_EQ(list->IsCurrentlyInlineEditing(), c.edits);
        // Without an edit there is no edited cell or text to read, and nothing to stop.
        if (!c.edits) continue;
        EXPECT_EQ(list->GetEditedCell().v, 1);
        EXPECT_EQ(list->GetInlineEditText().GetEditText(), TCFString("b"));
        list->StopInlineEdit(true);
    }
}

TEST_F(ArrayPaneInline, TabCommitsTheEditAndEditsTheNextRow) {
    struct Case {
        const char* what;
        EventModifiers modifiers;
        short next;
    };
    // From row 1, Tab leads to 1 + 1 = 2 and Shift-Tab to 1 - 1 = 0.
    const Case cases[] = {{"Tab", 0, 2}, {"Shift-Tab", shiftKey, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list = EditableList(DocumentWindow());
        EditRowOne(list);
        list->GetInlineEditText().SetEditText(TCFString("bee"));
        HeadlessPresenter::PressKey(kVK_Tab, c.modifiers);
        RunEvents();
        Passes();
        // Exactly one stored name shows that leaving row 1 commits once and that opening the next
        // row stores nothing more.
        EXPECT_EQ(list->stored, std::vector<std::string>{"bee"});
        EXPECT_EQ(list->NameAt(1), "bee");
        EXPECT_EQ(SelectedRows(list), std::vector<short>{c.next});
        ASSERT_TRUE(list->IsCurrentlyInlineEditing());
        EXPECT_EQ(list->GetEditedCell().v, c.next);
        // The new field opens with its own row's name, "c" for Tab and "a" for Shift-Tab, not with
        // the text just typed.
        EXPECT_EQ(list->GetInlineEditText().GetEditText(), TCFString(list->NameAt(c.next).c_str()));
        list->StopInlineEdit(true);
    }
}

TEST_F(ArrayPaneInline, AClickOnASelectedRowsTextEditsItHalfASecondLater) {
    struct Case {
        const char* what;
        bool onText;
        bool twice;
        bool edits;
    };
    const Case cases[] = {
        {"a click on the text", true, false, true},
        {"a click beside the text", false, false, false},
        {"a double click on the text", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NameList* list = EditableList(DocumentWindow());
        SelectRows(list, {2});
        HeadlessPresenter::MoveMouse(RowPoint(list, 2, c.onText));
        RunEvents();
        // The deadline is compared for equality below, so the tick is read directly before the
        // click, after the mouse move has been handled.
        UInt32 clicked = TickCount();
        HeadlessPresenter::Click(RowPoint(list, 2, c.onText));
        RunEvents();
        if (c.twice) {
            fClock.Advance(2 * kTick);
            HeadlessPresenter::Click(RowPoint(list, 2, c.onText));
            RunEvents();
        }
        // Zero means that no edit is pending. A second click takes back the deadline that the
        // first one set.
        EXPECT_EQ(list->GetAutoInlineDeadline(),
                  c.edits ? clicked + CDraggableArrayPane::kAutoInlineDelay : 0u);
        EXPECT_FALSE(list->IsCurrentlyInlineEditing());
        // The click alone just sets the deadline; waiting ten ticks past it gives the loop the
        // chance to start the edit.
        Wait(CDraggableArrayPane::kAutoInlineDelay + 10);
        EXPECT_EQ(list->IsCurrentlyInlineEditing(), c.edits);
        list->StopInlineEdit(true);
    }
}

TEST_F(ArrayPaneInline, GoingInactiveEndsTheEditKeepingAnAcceptedName) {
    struct Case {
        const char* typed;
        std::string name;
        UInt32 beeps;
    };
    const Case cases[] = {{"bee", "bee", 0}, {"refused", "b", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        NameList* list = EditableList(DocumentWindow());
        EditRowOne(list);
        list->GetInlineEditText().SetEditText(TCFString(c.typed));
        UInt32 beeps = HeadlessPresenter::BeepCount();
        list->Deactivate();
        // No pass of the loop comes in between: Deactivate itself must end the edit and drop the
        // field.
        EXPECT_FALSE(list->IsCurrentlyInlineEditing());
        EXPECT_TRUE(list->GetIEView().IsNull());
        EXPECT_EQ(list->NameAt(1), c.name);
        EXPECT_EQ(HeadlessPresenter::BeepCount() - beeps, c.beeps);
    }
}

// The edit ends before the list goes, so no field, no client and no gopher
// is left pointing at the list.
TEST_F(ArrayPaneInline, AListThatGoesWhileEditingLeavesNothingBehind) {
    NameList* list = EditableList(DocumentWindow());
    // The test owns this array and it outlives the list, so deleting the list while it edits is
    // the one thing tried here.
    std::unique_ptr<CArray> names(MakeNames({"a", "b", "c"}));
    list->SetArray(names.get(), false);
    EditRowOne(list);
    list->GetInlineEditText().SetEditText(TCFString("bee"));
    fCatchers.clear();
    delete list;
    EXPECT_EQ(GetCurrentInlineEditClient(), nullptr);
    EXPECT_NE(gGopher, nullptr);
    // Turns the loop once more with the list gone, so that anything still pointing at it would be
    // used now.
    Passes();
}

} // namespace
} // namespace arraypanes
