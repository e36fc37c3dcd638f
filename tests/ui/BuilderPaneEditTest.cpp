// Editing a data disc's tree in its file list: names typed in place and
// checked by the builder, Tab moving the edit from row to row, the RTF keys,
// and Copy putting the builder's own listing on the clipboard.
#include "tests/ui/BuilderPaneFixture.h"

#include "base/MacMemory.h"
#include "carbon/hiview/HIView.h"
#include "src/hiview/views/CHIView.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/foundation/core/LException.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/controls/CRadioControl.h"
#include "src/framework/dialogs/CDLOGDirector.h"

#include <gtest/gtest.h>

namespace builderpane {
namespace {

// A view of a shown sheet, found in whichever window has it; null when none.
CHIView SheetView(OSType signature) {
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
        HIViewRef view = nullptr;
        if (IsWindowVisible(w) && HIViewFindByID(HIViewGetRoot(w), HIViewID{signature, 0}, &view) == noErr)
            return CHIView(view);
    }
    return CHIView();
}

void Press(OSType button) {
    CHIView view = SheetView(button);
    if (view.Get()) view.SimulateClick(0);
}

class BuilderPaneEditTest : public BuilderPaneTest {
protected:
    // Passes of the loop, so that an edit field comes or goes.
    void Passes(int n = 3) {
        for (int i = 0; i < n; ++i) fApplication->Process1Event();
    }
};

constexpr char kTabChar = 9;
constexpr Byte kTabKey = 0x30;

EventRecord Key(char theChar, EventModifiers modifiers) {
    return EventRecord{keyDown, UInt32(theChar), 0, Point{0, 0}, modifiers};
}

std::string TextOf(Handle text) {
    return text ? std::string(*text, size_t(GetHandleSize(text))) : std::string();
}

std::string Clipboard() {
    Handle data = nullptr;
    if (!gClipboard->GetData('TEXT', &data) || !data) return {};
    std::string text = TextOf(data);
    DisposeHandle(data);
    return text;
}

// With one row selected, Tab and Shift-Tab wrap around the list and the edit
// follows to the new row.
TEST_F(BuilderPaneEditTest, TabMovesTheEditAroundTheRows) {
    MakePane();
    MakeDisc();
    const short last = short(Manager().CountNodes() - 1);
    struct Case {
        short from;
        bool back;
        short to;
    } cases[] = {{0, true, last}, {last, false, 0}, {2, false, 3}, {2, true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << (c.back ? " Shift-Tab" : " Tab"));
        fPane->DeselectAll(false);
        fPane->SelectCell(Point{c.from, 0}, false, false);
        fPane->StartInlineEdit(Point{c.from, 0});
        Passes();
        ASSERT_TRUE(fPane->IsCurrentlyInlineEditing());
        EventRecord key = Key(kTabChar, c.back ? shiftKey : 0);
        fPane->DoKeyDown(kTabChar, kTabKey, &key);
        Passes();
        EXPECT_TRUE(fPane->IsCurrentlyInlineEditing());
        EXPECT_EQ(fPane->GetEditedCell().v, c.to);
        EXPECT_EQ(fPane->GetFirstSelection(), c.to);
        EXPECT_EQ(fPane->CountSelectedCells(), 1);
        fPane->StopInlineEdit(true);
    }
    ExpectInStep();
}

TEST_F(BuilderPaneEditTest, CommandDigitsSetRTF) {
    // Real-time files are whole raw sectors.
    Folder("Video");
    WriteFile("Video/a.dat", std::string(2 * 2352, '\0'));
    WriteFile("Video/b.dat", std::string(2352, '\0'));
    MakePane();
    MakeDisc();
    ASSERT_TRUE(Drop({"Video/a.dat", "Video/b.dat"}, 0));
    struct Case {
        char key;
        bool rtf;
        unsigned char mixed;
    } cases[] = {{'2', true, 0}, {'3', true, 1}, {'1', false, 0}};
    Select({"a.dat", "b.dat"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EventRecord key = Key(c.key, cmdKey);
        fPane->DoKeyDown(c.key, 0, &key);
        for (const char* name : {"a.dat", "b.dat"}) {
            tISOManagerNode row;
            Manager().GetNode(row, RowNamed(name));
            unsigned char mixed = 9;
            EXPECT_EQ(fBuilder->IsRTF(row.dirID, row.index, &mixed), c.rtf) << name;
            if (c.rtf) {
                EXPECT_EQ(mixed, c.mixed) << name;
            }
        }
    }
    // A folder takes no RTF flag.
    Select({"Sub"});
    EventRecord key = Key('2', cmdKey);
    fPane->DoKeyDown('2', 0, &key);
    EXPECT_FALSE(Manager().IsRTF(RowNamed("Sub"), nullptr));
}

// The names the builder accepts are kept and their row stays selected; what
// it refuses leaves the tree as it was.
TEST_F(BuilderPaneEditTest, NamesTypedInPlace) {
    MakePane();
    MakeDisc();
    const std::string decomposed = "Cafe\xCC\x81.txt"; // e and a combining acute accent
    const std::string longest(255, 'n');
    struct Case {
        std::string from, typed;
        bool accepted;
    } cases[] = {
        {"a.txt", "renamed.txt", true},
        {"renamed.txt", decomposed, true},
        {"Sub", "Folder", true},
        {"b.txt", longest, true},
        {"Folder", "with:colon", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        long row = RowNamed(c.from);
        ASSERT_GE(row, 0);
        TCFString typed(c.typed.c_str(), kCFStringEncodingUTF8);
        EXPECT_EQ(fPane->SetIEItemTitle(Point{short(row), 0}, typed), c.accepted);
        const std::string shown = c.accepted ? Utf8(typed) : c.from;
        EXPECT_GE(RowNamed(shown), 0);
        if (c.accepted) {
            EXPECT_EQ(SelectedNames(), std::vector<std::string>{shown});
            EXPECT_EQ(Utf8(fPane->GetIEItemTitle(Point{short(RowNamed(shown)), 0})), shown);
        }
        ExpectInStep();
    }
}

// Command-I opens the item's information sheet; a name confirmed there
// shows in the list, on the item's row, selected.
TEST_F(BuilderPaneEditTest, CommandIOpensTheInformationSheet) {
    MakePane();
    MakeDisc();
    Select({"b.txt"});
    std::string shown;
    fApplication->steps = {[&] {
                               CHIView name = SheetView('Name');
                               ASSERT_TRUE(name.Get());
                               shown = Utf8(name.GetEditText());
                               name.SetEditText(TCFString("0 b.txt"));
                           },
                           [] { Press('ok  '); }, [] { Press('not!'); }};
    EventRecord key = Key('i', cmdKey);
    fPane->DoKeyDown('i', 0, &key);
    EXPECT_EQ(shown, "b.txt");
    EXPECT_EQ(SelectedNames(), std::vector<std::string>{"0 b.txt"});
    EXPECT_EQ(RowNamed("0 b.txt"), 1); // it sorts first now
    ExpectInStep();
}

// Copy puts the builder's own listing on the clipboard: the whole tree, or,
// when the user asks for it, only the names that had to change.
TEST_F(BuilderPaneEditTest, CopyPutsTheBuildersListing) {
    // A name that ISO 9660 cannot hold as it is.
    WriteFile("Disc/a long name with spaces.text", "l");
    MakePane(CISOBuilder::kNamingISO);
    MakeDisc();
    auto expected = [&](bool changedOnly) {
        Handle text = NewHandle(0);
        if (changedOnly)
            UISOBuilder::ExportChangedNames(text, *fBuilder);
        else
            UISOBuilder::ExportText(text, *fBuilder);
        std::string out = TextOf(text);
        DisposeHandle(text);
        return out;
    };
    auto answer = [&](short choice, long command) {
        fApplication->steps.push_back([choice, command] {
            CWindow* front = CWindow::FromMacWindow(FrontWindow());
            auto* dialog = front ? dynamic_cast<CDLOGDirector*>(front->GetDirector()) : nullptr;
            ASSERT_NE(dialog, nullptr);
            if (auto* radio = dynamic_cast<CRadioControl*>(dialog->FindViewByID(choice))) radio->SetValue(1);
            dialog->EndDialog(command, false);
        });
    };

    answer(CISOBuilderPane::kChangedNamesItem, CISOBuilderPane::kListingOKItem);
    fPane->DoCommand(CISOBuilderPane::kCopyCommand);
    EXPECT_EQ(Clipboard(), expected(true));
    EXPECT_FALSE(expected(true).empty());

    answer(CISOBuilderPane::kFullListingItem, CISOBuilderPane::kListingOKItem);
    fPane->DoCommand(CISOBuilderPane::kCopyCommand);
    EXPECT_EQ(Clipboard(), expected(false));

    // Cancel is the silent failure, and the clipboard keeps what it had.
    answer(CISOBuilderPane::kChangedNamesItem, LoopApplication::kCancelCommand);
    try {
        fPane->DoCommand(CISOBuilderPane::kCopyCommand);
        ADD_FAILURE() << "Cancel went on";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_EQ(Clipboard(), expected(false));

    // Under Mac naming nothing had to change: the whole listing, unasked.
    fBuilder->SetNaming(CISOBuilder::kNamingMac);
    fPane->DoCommand(CISOBuilderPane::kCopyCommand);
    EXPECT_EQ(Clipboard(), expected(false));
    EXPECT_TRUE(fApplication->steps.empty());
}

} // namespace
} // namespace builderpane
