// Pop-up menus and the panes that pop them up: the current item and the
// marks under auto-select, multiple selection and radio style, choices made
// by clicking a pane (the command up the chain, 'POP0' to the supervisor and
// the pane's dependents), submenus, command keys and names.
#include "src/framework/controls/CArrowPopupPane.h"
#include "src/framework/controls/CPopupMenu.h"
#include "src/framework/controls/CPopupPane.h"
#include "tests/framework/PopupFixture.h"

#include "src/foundation/core/LException.h"

#include "tests/support/GoldenPicture.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace popups {
namespace {

// 15 down and 30 across, inside the pane that the fixture's Pane places at 10 across and 5 down,
// 120 by 20.
constexpr Point kInside{15, 30};

// Notes the items its menu made current.
class NotingPane : public CPopupPane {
public:
    // Kept apart from the recorder's list, so a test can tell what the pane itself was told from
    // what reached the supervisor.
    void NewMenuSelection(short item) override { selections.push_back(item); }
    std::vector<short> selections;
};

class PopupMenuTest : public PopupTest {
protected:
    // P can be any pane class that reads this template: the menu id at 22, auto-select at 24 and
    // the option bits at 26. The tests below set bit 8 for multiple selection and bit 9 for radio
    // style.
    template <class P = NotingPane>
    P* Pane(short menuID, bool autoSelect, UInt16 options = 0, short width = 120) {
        auto* pane = new P;
        Template t(width, 20, 10, 5);
        t.Put(22, menuID).Put(24, autoSelect ? 1 : 0).Put(26, short(options));
        pane->IViewTemp(fWindow, &fRecorder, t.Data());
        return pane;
    }
    // Asks ItemIsChecked instead of reading the mark field, because a submenu item has its
    // submenu's id there and would look marked. Item numbers start at 1.
    static std::vector<short> Marked(CPopupMenu* menu) {
        std::vector<short> marked;
        for (short item = 1; item <= menu->GetNumItems(); ++item)
            if (menu->ItemIsChecked(item)) marked.push_back(item);
        return marked;
    }
};

TEST_F(PopupMenuTest, AutoSelectMarksItemOneAndAChoiceMovesTheMarkSendsItsCommandAndTellsOfIt) {
    NotingPane* pane = Pane(500, true);
    CPopupMenu* menu = pane->GetMenu();
    EXPECT_EQ(Marked(menu), std::vector<short>{1});
    EXPECT_EQ(menu->GetHighlightSelection(), 1);

    // Auto-select has already made item 1 current, so this choice has to take the mark off 1 as
    // well as put it on 3.
    ClickAt(kInside, 500, 3);
    EXPECT_EQ(Marked(menu), std::vector<short>{3});
    EXPECT_EQ(menu->GetCheckedItem(), 3);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{503});
    EXPECT_EQ(menu->GetLastCommand(), 503);
    // The menu tells the pane, which passes the news on from itself.
    EXPECT_EQ(fRecorder.items, std::vector<short>{3});
    EXPECT_EQ(fRecorder.providers, std::vector<CCollaborator*>{pane});
    EXPECT_EQ(pane->selections, std::vector<short>{3});
    EXPECT_EQ(menu->GetCurrItemString(), TCFString("Video"));
}

TEST_F(PopupMenuTest, ChoosingTheCurrentItemAgainSendsItsCommandButTellsNothing) {
    NotingPane* pane = Pane(500, true);
    // Item 1 is current from the start. The command goes out with every choice, while the notice
    // and NewMenuSelection depend on the current item changing.
    ClickAt(kInside, 500, 1);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{501});
    EXPECT_TRUE(fRecorder.items.empty());
    EXPECT_TRUE(pane->selections.empty());
    EXPECT_EQ(Marked(pane->GetMenu()), std::vector<short>{1});
}

TEST_F(PopupMenuTest, ASubmenuItemSendsItsCommandAndLeavesTheCurrentItem) {
    NotingPane* pane = Pane(500, true);
    CPopupMenu* menu = pane->GetMenu();
    // The answer names menu 210, the submenu, so the command is that of its second item, 512, and
    // the mark in the parent menu stays on item 1.
    ClickAt(kInside, 210, 2);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{512});
    EXPECT_EQ(menu->GetHighlightSelection(), 1);
    EXPECT_EQ(Marked(menu), std::vector<short>{1});
    // The notice carries the number the item has in its own menu.
    EXPECT_EQ(fRecorder.items, std::vector<short>{2});
}

TEST_F(PopupMenuTest, AnItemWithoutACommandSendsNoneAndDismissingChoosesNothing) {
    NotingPane* pane = Pane(500, true);
    ClickAt(kInside, 500, 6);
    EXPECT_TRUE(fRecorder.commands.empty()) << "item 6 has no command of its own in a menu outside the bar";
    EXPECT_EQ(pane->GetMenu()->GetHighlightSelection(), 6);
    // Choosing item 6 sent a notice even though it has no command. The list is emptied so that the
    // next check sees only what the dismissal sends.
    fRecorder.items.clear();
    // With no menu given, nothing is queued and the menu closes without a choice.
    ClickAt(kInside);
    EXPECT_TRUE(fRecorder.items.empty());
    EXPECT_EQ(pane->GetMenu()->GetHighlightSelection(), 6);
}

TEST_F(PopupMenuTest, SingleSelectionNeverUnmarksAndTellsOnlyOfAChange) {
    NotingPane* pane = Pane(500, true);
    CPopupMenu* menu = pane->GetMenu();
    struct Step {
        // The notices field is a running total for the whole table, not the number for one step.
        short item;
        tPMSelectAction action;
        std::vector<short> marked;
        size_t notices;
    };
    // The steps build on each other, so their order matters. Off for item 2 and on for the current
    // item 1 change nothing. Toggling 2 moves the mark there and a second toggle leaves it, as one
    // item must stay marked. Items 0 and 7 lie outside the six and are ignored, and item 3 brings
    // the second notice.
    const Step steps[] = {
        {2, kPMSelectOff, {1}, 0},    {1, kPMSelectOn, {1}, 0}, {2, kPMSelectToggle, {2}, 1},
        {2, kPMSelectToggle, {2}, 1}, {0, kPMSelectOn, {2}, 1}, {7, kPMSelectOn, {2}, 1},
        {3, kPMSelectOn, {3}, 2},
    };
    for (const Step& s : steps) {
        menu->SelectItem(s.item, s.action);
        EXPECT_EQ(Marked(menu), s.marked) << s.item << " " << s.action;
        EXPECT_EQ(fRecorder.items.size(), s.notices) << s.item << " " << s.action;
    }
}

TEST_F(PopupMenuTest, MultipleSelectionTogglesMarksAndAChoiceOfAMarkedItemUnmarksIt) {
    NotingPane* pane = Pane(500, true, 1 << 8);
    CPopupMenu* menu = pane->GetMenu();
    menu->SelectItem(3, kPMSelectOn);
    EXPECT_EQ(Marked(menu), (std::vector<short>{1, 3}));
    menu->SelectItem(1, kPMSelectOff);
    EXPECT_EQ(Marked(menu), std::vector<short>{3});
    EXPECT_EQ(menu->GetHighlightSelection(), 3);
    ClickAt(kInside, 500, 2);
    EXPECT_EQ(Marked(menu), (std::vector<short>{2, 3}));
    // Item 3 is already marked, so choosing it takes its mark off, and the highlight goes to item
    // 2, the one still marked.
    ClickAt(kInside, 500, 3);
    EXPECT_EQ(Marked(menu), std::vector<short>{2});
    EXPECT_EQ(menu->GetHighlightSelection(), 2);
}

TEST_F(PopupMenuTest, RadioStyleShowsTheMarkOnlyWhileTheMenuIsOpen) {
    NotingPane* pane = Pane(520, false, 1 << 9);
    CPopupMenu* menu = pane->GetMenu();
    menu->SelectItem(2, kPMSelectOn);
    // Menu 520 comes with items 2 and 3 marked. Both marks are removed so that GetCheckedItem has
    // only the current item to go by.
    menu->CheckPopupMenuItem(2, false);
    menu->CheckPopupMenuItem(3, false);
    EXPECT_EQ(menu->GetCheckedItem(), 2) << "the current item, though no item is marked";
    EXPECT_TRUE(Marked(menu).empty());
    // Dismissed without a choice: the mark put on for the opening is gone.
    ClickAt(kInside);
    EXPECT_TRUE(Marked(menu).empty());
    EXPECT_EQ(menu->GetCheckedItem(), 2);
}

TEST_F(PopupMenuTest, TheMarkCharacterComesFromTheFirstMarkedItemAndRemarks) {
    // Auto-select is off, so the marks from the resource stay as they are and the first of them,
    // on item 2, supplies the character.
    NotingPane* pane = Pane(520, false);
    CPopupMenu* menu = pane->GetMenu();
    EXPECT_EQ(menu->GetMarkChar(), 19);
    EXPECT_EQ(menu->GetCheckedItem(), 2);
    // Changing the character rewrites the items already marked and marks no others, so item 1
    // stays bare.
    menu->SetMarkChar(checkMark);
    EXPECT_EQ(Mark(menu->GetMacMenu(), 2), checkMark);
    EXPECT_EQ(Mark(menu->GetMacMenu(), 3), checkMark);
    EXPECT_EQ(Mark(menu->GetMacMenu(), 1), noMark);
}

TEST_F(PopupMenuTest, ASubmenuItemNeverTakesTheMark) {
    NotingPane* pane = Pane(500, false);
    CPopupMenu* menu = pane->GetMenu();
    menu->CheckPopupMenuItem(5, true);
    EXPECT_EQ(Mark(menu->GetMacMenu(), 5), 210) << "the mark field still names the submenu";
    EXPECT_FALSE(menu->ItemIsChecked(5));
    // Re-marking has to pass over item 5 too: a 20 in its mark field would name another submenu.
    menu->SetMarkChar(20);
    EXPECT_EQ(Mark(menu->GetMacMenu(), 5), 210);
}

TEST_F(PopupMenuTest, CommandKeysNeedCommandAndFindTheItemInEitherCase) {
    NotingPane* pane = Pane(500, false);
    CPopupMenu* menu = pane->GetMenu();
    SetItemCmd(menu->GetMacMenu(), 2, 'A');
    struct Case {
        char key;
        EventModifiers modifiers;
        long command;
        short item;
    };
    // Only item 2 has a key. A letter matches in either case but needs the Command modifier. An
    // unused letter and the control character 27 find nothing, and both results are then 0.
    const Case cases[] = {{'a', cmdKey, 502, 2}, {'A', cmdKey, 502, 2}, {'a', 0, 0, 0}, {'Z', cmdKey, 0, 0},
                          {27, cmdKey, 0, 0}};
    for (const Case& c : cases) {
        // The cast to UInt8 keeps a character above 127 from being sign-extended into the rest of
        // the message.
        EventRecord event{keyDown, UInt32(UInt8(c.key)), 0, Point{0, 0}, c.modifiers};
        // Starting from -1 shows that CheckCmdKey writes both results even when it finds nothing.
        long command = -1;
        short item = -1;
        menu->CheckCmdKey(c.key, 0, &event, &command, &item);
        EXPECT_EQ(command, c.command) << int(c.key) << " " << c.modifiers;
        EXPECT_EQ(item, c.item) << int(c.key) << " " << c.modifiers;
    }
}

TEST_F(PopupMenuTest, ItemsAreSelectedByNameWithoutRegardToCase) {
    NotingPane* pane = Pane(500, true);
    CPopupMenu* menu = pane->GetMenu();
    menu->SelectItemName(TCFString("aUDIO"), kPMSelectOn);
    EXPECT_EQ(menu->GetHighlightSelection(), 2);
    // An unknown name leaves the current item alone instead of clearing it.
    menu->SelectItemName(TCFString("Nothing"), kPMSelectOn);
    EXPECT_EQ(menu->GetHighlightSelection(), 2);
    // Numbers on either side of the valid 1 to 6 give an empty string and do not fail.
    EXPECT_EQ(menu->GetItemString(0), TCFString());
    EXPECT_EQ(menu->GetItemString(7), TCFString());
}

TEST_F(PopupMenuTest, ResourceNamesBecomeItemsAtTheEnd) {
    NotingPane* pane = Pane(520, false);
    CPopupMenu* menu = pane->GetMenu();
    // The menu's own three items keep their numbers, and the two names follow as items 4 and 5.
    menu->AppendResNames('pNam');
    EXPECT_EQ(menu->GetNumItems(), 5);
    EXPECT_EQ(menu->GetItemString(4), TCFString("Extra disc"));
    EXPECT_EQ(menu->GetItemString(5), TCFString("Other disc"));
}

TEST_F(PopupMenuTest, AMissingMenuFailsAndAMenuGoesWithItsPopup) {
    EXPECT_THROW(CPopupMenu(999, &fRecorder, false, false, false), LException);
    {
        CPopupMenu first(500, &fRecorder, false, false, false);
        {
            // Both popups use menu 500. When the inner one goes at its closing brace the bartender
            // must still find the menu, and only after the outer one goes is the index negative.
            CPopupMenu second(500, &fRecorder, false, false, false);
        }
        EXPECT_GE(gBartender->FindMenuIndex(500), 0) << "still used by the first";
    }
    EXPECT_LT(gBartender->FindMenuIndex(500), 0);
}

TEST_F(PopupMenuTest, AClickWithoutAMenuDoesNothing) {
    NotingPane* pane = Pane(500, true);
    pane->SetMenu(nullptr);
    // No popup takes the queued choice of item 2. ClickAt drains it before returning, so it cannot
    // answer a later click.
    ClickAt(kInside, 500, 2);
    EXPECT_TRUE(fRecorder.commands.empty());
}

TEST_F(PopupMenuTest, AnArrowPopupOpensAtItsCornerWhereverItIsClicked) {
    // Notes where its menu would open.
    class Arrow : public CArrowPopupPane {
    public:
        Point CalcPopupPoint(Point where, short modifiers, long when) override {
            // The base class does the work, and the override only keeps a copy of the point for
            // the test to read.
            opened = CArrowPopupPane::CalcPopupPoint(where, modifiers, when);
            return opened;
        }
        Point opened{};
    };
    Arrow* arrow = Pane<Arrow>(500, true, 0, 30);
    // The click lands 15 below and 20 to the right of the pane's corner, so a menu opened at the
    // click could not pass for one opened at the corner.
    ClickAt(Point{20, 30}, 500, 2);
    Rect content;
    GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
    // The opening point is in screen coordinates: the window's content origin plus the pane's
    // place, 5 down and 10 across.
    EXPECT_EQ(arrow->opened.v, content.top + 5);
    EXPECT_EQ(arrow->opened.h, content.left + 10);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{502});
}

TEST_F(PopupMenuTest, ArrowPopupsDrawTheLargeOrTheSmallArrowAndGreyWhenInactive) {
    CWindow* window = Window(130, 44);
    auto arrow = [&](short width, short height, short h) {
        auto* pane = new CArrowPopupPane;
        Template t(width, height, h, 10);
        t.Put(22, 500).Put(24, 1);
        pane->IViewTemp(window, &fRecorder, t.Data());
        return pane;
    };
    // The three panes span 10 to 39, 55 to 70 and 85 to 114, so they do not overlap and fit in the
    // 130 wide window. The last is deactivated before anything is drawn.
    arrow(30, 24, 10);
    arrow(16, 16, 55);
    arrow(30, 24, 85)->Deactivate();
    Rect all{0, 0, 44, 130};
    // The whole content is made invalid, so the one Update draws all three panes before the window
    // is dumped.
    InvalWindowRect(window->GetMacWindow(), &all);
    window->Update();

    const char* name = "popup-arrows.png";
    // The process id in the name keeps test runs at the same time from overwriting each other's
    // dump.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-arrows-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window->GetMacWindow(), dump.c_str()), noErr);
    // The copy is made before the check for the compare tool, so a picture can be kept even where
    // the comparison is skipped.
    if (const char* keep = std::getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / name,
                                   std::filesystem::copy_options::overwrite_existing);
    // GTEST_SKIP returns from the test, so the dump has to be removed before it.
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result =
        golden::Compare(std::string(kavortest::SourceDir() + "/tests/framework/golden/") + name, dump);
    // The comparison is already done, so the dump can go before the check, and a mismatch leaves
    // no file behind.
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0");
}

} // namespace
} // namespace popups
