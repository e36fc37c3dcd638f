// The standard pop-up button: its menu by id (none for -12345), the range
// and current item as items come and go, the item commands, the template's
// height, the title's measure, the procedure chosen from the template, and
// choices clicked through the presenter.
#include "src/framework/controls/CStdPopupControl.h"
#include "tests/framework/PopupFixture.h"

#include "src/foundation/core/LException.h"
#include "src/framework/views/CFDraw.h"

namespace popups {
namespace {

// Both makers place the popup in fWindow with fRecorder as its supervisor, by default 200 by 22 at
// (10, 40), so the tests can work out origins and click points from those numbers.
class PopupControlTest : public PopupTest {
protected:
    // From a template: 20 wide, the menu, window font and variable width as
    // asked.
    CStdPopupControl* FromTemplate(short menuID, short height = 22, short vPlace = 40, bool windowFont = false,
                                   bool variableWidth = true) {
        auto* popup = new CStdPopupControl;
        Template t(200, height, 10, vPlace);
        // These words follow the pane's own. Offset 24 is left at the zero the template starts
        // with, and 28 is the last word its 30 bytes can hold.
        t.Put(22, menuID).Put(26, windowFont ? 1 : 0).Put(28, variableWidth ? 1 : 0);
        popup->IViewTemp(fWindow, &fRecorder, t.Data());
        return popup;
    }
    CStdPopupControl* Made(short menuID) {
        auto* popup = new CStdPopupControl;
        popup->IStdPopupControl(menuID, fWindow, &fRecorder, 200, 22, 10, 40);
        return popup;
    }
    // Expected widths are measured with the same routine and theme font rather than written as
    // numbers, so the tests hold whatever fonts the machine has.
    static long TextWidth(const char* text, ThemeFontID font = kThemeSystemFont) {
        return CFDraw::StringWidth(TCFString(text), CFDrawContext(font));
    }
};

TEST_F(PopupControlTest, WithoutAMenuTheRangeIsZero) {
    CStdPopupControl* popup = Made(CMenuController::kNoMenuID);
    EXPECT_EQ(popup->GetMacMenuH(), nullptr);
    EXPECT_EQ(popup->GetMenuID(), CMenuController::kNoMenuID);
    EXPECT_EQ(popup->GetMaxValue(), 0);
    EXPECT_EQ(popup->GetMinValue(), 0);
    EXPECT_EQ(popup->GetValue(), 0);
}

TEST_F(PopupControlTest, AMenuByIdGivesTheRangeAndItemOneAndAMissingMenuFails) {
    CStdPopupControl* popup = Made(500);
    EXPECT_EQ(popup->GetMenuID(), 500);
    // The separator and the submenu item count too: Data, Audio, Video, the line, More and Plain
    // make six.
    EXPECT_EQ(popup->GetMaxValue(), 6);
    EXPECT_EQ(popup->GetMinValue(), 1);
    EXPECT_EQ(popup->GetCurrentMenuItem(), 1);
    // The menu stays out of the menu list between operations.
    EXPECT_EQ(GetMenuHandle(500), nullptr);
    // The exception is caught by hand because its error code is checked as well as the fact that
    // it was thrown.
    try {
        popup->SetMenuID(999);
        ADD_FAILURE() << "a missing menu was taken";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 'nilP');
    }
}

TEST_F(PopupControlTest, TheCurrentItemStaysTheSameItemAsItemsComeAndGo) {
    // The last two fields are the expected results: the current item after the change, and the
    // item count, which is also the control's maximum.
    struct Case {
        const char* what;
        short start;
        void (*change)(CStdPopupControl*);
        short current;
        short count;
    };
    // Each case starts from six items, nearly always with item 3 current. Inserting after item 1
    // pushes 3 to 4, and two names after item 2 push it to 5. A position past the end appends, and
    // a negative one inserts at the front. Deleting the current item falls back to item 1, not to
    // a neighbour, and an empty menu has current item 0.
    const Case cases[] = {
        {"insert before", 3, [](CStdPopupControl* p) { p->InsertMenuItem(TCFString("New"), 1); }, 4, 7},
        {"insert after", 3, [](CStdPopupControl* p) { p->InsertMenuItem(TCFString("New"), 3); }, 3, 7},
        {"insert past the end", 3, [](CStdPopupControl* p) { p->InsertMenuItem(TCFString("New"), 40); }, 3, 7},
        {"insert first", 3, [](CStdPopupControl* p) { p->InsertMenuItem(TCFString("New"), -2); }, 4, 7},
        {"resource names before", 3, [](CStdPopupControl* p) { p->InsertResMenu('pNam', 2); }, 5, 8},
        {"resource names after", 3, [](CStdPopupControl* p) { p->InsertResMenu('pNam', 3); }, 3, 8},
        {"resource names at the end", 3, [](CStdPopupControl* p) { p->AppendResMenu('pNam'); }, 3, 8},
        {"delete before", 3, [](CStdPopupControl* p) { p->DeleteMenuItem(2); }, 2, 5},
        {"delete after", 3, [](CStdPopupControl* p) { p->DeleteMenuItem(5); }, 3, 5},
        {"delete the current", 3, [](CStdPopupControl* p) { p->DeleteMenuItem(3); }, 1, 5},
        {"delete the last and current", 6, [](CStdPopupControl* p) { p->DeleteMenuItem(6); }, 1, 5},
        {"delete all", 3, [](CStdPopupControl* p) { p->DeleteAllMenuItems(); }, 0, 0},
    };
    for (const Case& c : cases) {
        CStdPopupControl* popup = Made(500);
        // Passing false keeps this setup step from sending a command, which the check on the
        // recorder after the loop depends on.
        popup->SetCurrentMenuItem(c.start, false);
        c.change(popup);
        EXPECT_EQ(popup->GetCurrentMenuItem(), c.current) << c.what;
        EXPECT_EQ(popup->GetMaxValue(), c.count) << c.what;
        EXPECT_EQ(popup->GetMinValue(), c.count > 0 ? 1 : 0) << c.what;
        delete popup;
    }
    EXPECT_TRUE(fRecorder.commands.empty()) << "moving the current item sends no command";
}

TEST_F(PopupControlTest, InsertedTextIsLiteralAndAppendedTextMayCarryMetaCharacters) {
    CStdPopupControl* popup = Made(500);
    // Position 0 puts the item in front, so the six original items become 2 to 7 and the appended
    // ones start at 8.
    popup->InsertMenuItem(TCFString("A;B(C"), 0);
    popup->AppendMenu(TCFString("D;E"), true);
    // With false the text is parsed: the semicolon splits it into items 9 and 10, and the
    // parenthesis disables G instead of showing in its text.
    popup->AppendMenu(TCFString("F;(G"), false);
    EXPECT_EQ(popup->GetMenuItemText(1), TCFString("A;B(C"));
    EXPECT_EQ(popup->GetMenuItemText(8), TCFString("D;E"));
    EXPECT_EQ(popup->GetMenuItemText(9), TCFString("F"));
    EXPECT_EQ(popup->GetMenuItemText(10), TCFString("G"));
    EXPECT_FALSE(IsMenuItemEnabled(popup->GetMacMenuH(), 10));
    EXPECT_EQ(popup->GetMaxValue(), 10);
}

TEST_F(PopupControlTest, ItemCommandsComeFromTheItemTextsAndEndWithTheTable) {
    CStdPopupControl* popup = Made(500);
    EXPECT_EQ(popup->GetMenuItemText(1), TCFString("Data")) << "the command is taken out of the text";
    // The separator, the plain item 6, and numbers outside the menu (7, 0 and -1) all give 0, so a
    // caller need not check the range first.
    const std::pair<short, long> cases[] = {{1, 501}, {3, 503}, {4, 0}, {6, 0}, {7, 0}, {0, 0}, {-1, 0}};
    for (auto [item, command] : cases)
        EXPECT_EQ(popup->GetItemTCLCommand(item), command) << item;
    // Appended literally, the text becomes item 7 with its "#9" unparsed, and the command table
    // does not grow with the menu.
    popup->AppendMenu(TCFString("Later#9"), true);
    EXPECT_EQ(popup->GetItemTCLCommand(7), 0) << "an item beyond the table";
}

TEST_F(PopupControlTest, SettingTheCurrentItemSendsItsCommandOnlyWhenAsked) {
    CStdPopupControl* popup = Made(500);
    popup->SetCurrentMenuItem(2, false);
    EXPECT_TRUE(fRecorder.commands.empty());
    popup->SetCurrentMenuItem(3, true);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{503});
    // The recorder keeps adding to its list, so a list that still holds only 503 means that
    // nothing was sent this time, although the current item did change.
    popup->SetCurrentMenuItem(6, true);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{503}) << "item 6 has no command";
    EXPECT_EQ(popup->GetCurrentMenuItem(), 6);
}

TEST_F(PopupControlTest, AChoiceSendsTheItemsCommandAndTellsOfTheItemTheCurrentOneNothing) {
    CStdPopupControl* popup = Made(500);
    // A Point gives the vertical part first: 50 down and 150 across, inside the frame that spans
    // 40 to 61 and 10 to 209.
    Point inside{50, 150};
    ClickAt(inside, 500, 3);
    EXPECT_EQ(popup->GetCurrentMenuItem(), 3);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{503});
    EXPECT_EQ(fRecorder.items, std::vector<short>{3});
    EXPECT_EQ(fRecorder.providers, std::vector<CCollaborator*>{popup});

    // Choosing item 3 again adds neither a command nor a notice. CPopupMenu differs here: it sends
    // the command again and leaves out only the notice.
    ClickAt(inside, 500, 3);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{503});
    EXPECT_EQ(fRecorder.items, std::vector<short>{3});
    EXPECT_EQ(GetMenuHandle(500), nullptr) << "the menu left the menu list after the click";
}

TEST_F(PopupControlTest, ALowTemplateGrowsToTheButtonsHeightUpwards) {
    struct Case {
        short height, top;
        long frameTop, frameHeight;
    };
    // The bottom edge stays put while the top moves. A height of 16 at 40 ends at 56, so growing
    // to 22 puts the top at 34. Heights of 22 or more are left as they are.
    const Case cases[] = {{16, 40, 34, 22}, {22, 40, 40, 22}, {30, 40, 40, 30}};
    for (const Case& c : cases) {
        CStdPopupControl* popup = FromTemplate(500, c.height, c.top);
        LongRect frame;
        popup->GetFrame(&frame);
        short width = 0, height = 0;
        popup->GetLengths(&width, &height);
        EXPECT_EQ(popup->GetVPlace(), c.frameTop) << c.height;
        EXPECT_EQ(height, c.frameHeight) << c.height;
        delete popup;
    }
}

TEST_F(PopupControlTest, TheProcedureFollowsTheWindowFontAndFixedWidth) {
    struct Case {
        bool windowFont, variableWidth;
        SInt16 procID;
    };
    // Fixed width adds 1 to the base of 1008 and the window font adds 8, so both together give
    // 1017.
    const Case cases[] = {{false, true, 1008}, {false, false, 1009}, {true, true, 1016}, {true, false, 1017}};
    for (const Case& c : cases) {
        CStdPopupControl* popup = FromTemplate(500, 22, 40, c.windowFont, c.variableWidth);
        EXPECT_EQ(GetControlProcID(popup->GetMacControl()), c.procID) << c.windowFont << c.variableWidth;
        EXPECT_EQ(popup->UsesWindowFont(), c.windowFont);
        delete popup;
    }
}

TEST_F(PopupControlTest, TitlesAreMeasuredWithAFinalColonAndOneSpaceIsNone) {
    CStdPopupControl* popup = FromTemplate(500);
    struct Case {
        const char* title;
        const char* measured;
    };
    // A colon is added only where the title lacks one. An empty title or a single space counts as
    // no title and measures 0, without even the 12 pixel margin, while two spaces are a title like
    // any other.
    const Case cases[] = {{"Kind", "Kind:"}, {"Kind:", "Kind:"}, {" ", nullptr}, {"", nullptr}, {"  ", "  :"}};
    for (const Case& c : cases) {
        TCFString title(c.title);
        long expected = c.measured ? TextWidth(c.measured) + 12 : 0;
        EXPECT_EQ(popup->GetTitleWidth(&title), expected) << '"' << c.title << '"';
    }
    // Without a title given, the menu's.
    EXPECT_EQ(popup->GetTitleWidth(), TextWidth("Kind:") + 12);
    // The box begins where the title's measured width ends, counted from the pane's left edge at
    // 10.
    EXPECT_EQ(popup->GetBoxHOrigin(), 10 + TextWidth("Kind:") + 12);

    CStdPopupControl* windowFont = FromTemplate(520, 22, 80, true);
    EXPECT_EQ(windowFont->GetTitleWidth(), TextWidth("Format:", kThemeApplicationFont) + 12);
}

TEST_F(PopupControlTest, ATitleIsJustifiedOnlyWhenItFits) {
    CStdPopupControl* popup = Made(500);
    long width = TextWidth("Kind");
    // The title needs 12 pixels beyond its bare width, measured here without a colon. With exactly
    // that room the answer is the width plus 11. One pixel less gives -1, and an empty title gives
    // 0.
    EXPECT_EQ(popup->JustifyTitle(TCFString("Kind"), short(width + 12)), width + 11);
    EXPECT_EQ(popup->JustifyTitle(TCFString("Kind"), short(width + 11)), -1);
    EXPECT_EQ(popup->JustifyTitle(TCFString(""), 5), 0);
}

TEST_F(PopupControlTest, APopupFromACntlNarrowsToItsJustifiedTitle) {
    auto* popup = new CStdPopupControl;
    popup->IStdPopupControl(600, fWindow, &fRecorder);
    // The control resource reserves 120 for the title and starts at 20. The left edge moves right
    // by what the title does not need, so the edge plus the justified width still comes to 140.
    short justified = short(TextWidth("Kind") + 11);
    EXPECT_EQ(popup->GetHPlace(), 20 + 120 - justified);
    EXPECT_EQ(popup->GetMenuID(), 500);
    // The resource's value is 0, yet the popup starts on item 1, the lowest item of a menu that
    // has any.
    EXPECT_EQ(popup->GetCurrentMenuItem(), 1);
    EXPECT_EQ(popup->GetMaxValue(), 6);
}

TEST_F(PopupControlTest, PopupsAlignTheirBoxesOnTheFurtherRight) {
    CStdPopupControl* kind = FromTemplate(500, 22, 40);
    CStdPopupControl* format = FromTemplate(520, 22, 80);
    // The target is worked out first because AlignXPopups moves the origins it is taken from.
    short target = std::max(kind->GetBoxHOrigin(), format->GetBoxHOrigin());
    CStdPopupControl::AlignXPopups(kind, format);
    EXPECT_EQ(kind->GetBoxHOrigin(), target);
    EXPECT_EQ(format->GetBoxHOrigin(), target);
    EXPECT_EQ(kind->AlignPopup(short(-(target + 5))), target + 5) << "the origin's magnitude";
}

TEST_F(PopupControlTest, MarksSkipSubmenuItemsAndFollowTheMarkCharacter) {
    CStdPopupControl* popup = Made(520);
    // Items 2 and 3 carry mark 19 in the resource, and the popup takes its mark character from
    // there.
    EXPECT_EQ(popup->GetMarkCharFromMenu(), 19);
    popup->CheckPopupMenuItem(5, true);
    popup->SetMarkChar(20);
    EXPECT_EQ(Mark(popup->GetMacMenuH(), 3), 20);
    CStdPopupControl* kinds = Made(500);
    // A submenu item keeps its submenu's id, here 210, in the mark field. Writing a check mark
    // there would cut the item off from its submenu, so the request is ignored.
    kinds->CheckPopupMenuItem(5, true);
    EXPECT_FALSE(kinds->ItemIsChecked(5));
    EXPECT_EQ(Mark(kinds->GetMacMenuH(), 5), 210);
    kinds->CheckPopupMenuItem(2, true);
    EXPECT_TRUE(kinds->ItemIsChecked(2));
    kinds->CheckPopupMenuItem(2, false);
    EXPECT_FALSE(kinds->ItemIsChecked(2));
    // Item 5 still has 210 in its mark field, but that is not read as a mark, so the default check
    // mark is returned.
    EXPECT_EQ(kinds->GetMarkCharFromMenu(), checkMark) << "none marked";
}

TEST_F(PopupControlTest, AMenuKeepsItsItemCountWhenAdjusted) {
    CStdPopupControl* popup = Made(500);
    // The return value is the count before the change. Growing from 6 to 8 adds items 7 and 8 with
    // a single space as text. Shrinking to 2 then removes the first six, which leaves those two
    // blanks.
    EXPECT_EQ(CMenuController::AdjustMacMenuItemCount(popup->GetMacMenuH(), 8), 6);
    EXPECT_EQ(popup->GetMenuItemText(8), TCFString(" "));
    EXPECT_EQ(CMenuController::AdjustMacMenuItemCount(popup->GetMacMenuH(), 2), 8);
    EXPECT_EQ(popup->GetMenuItemText(1), TCFString(" ")) << "the first items go";
}

} // namespace
} // namespace popups
