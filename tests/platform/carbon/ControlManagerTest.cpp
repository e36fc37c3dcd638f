// The classic Control Manager over the standard views: which view each
// procedure makes from a 'CNTL' and the values it starts with, the control
// data the framework keeps in them, tracking check boxes, pop-up buttons and
// bevel buttons with menus (menus answered by the headless presenter), hilite
// states, and a picture of the classic controls.
#include "StandardViewFixture.h"
#include "TempResourceFile.h"

#include "carbon/controls/Controls.h"
#include "tests/support/GoldenPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <algorithm>
#include <vector>

#include <unistd.h>
#include "tests/support/TestPaths.h"

namespace {

// Makes classic controls by procedure number, from 'CNTL' resources or directly, and checks their
// kind, range, control data, tracking and look. The fixture supplies one menu in the menu list,
// another only as a resource, and tab and text resources that the controls find by ID. Tracking
// tests place the headless mouse or queue a menu choice first, then call TrackControl, which takes
// its answer from there. The last test draws a window of controls and compares it with a stored
// picture.
constexpr MenuID kListedMenu = 240; // in the menu list
constexpr MenuID kStoredMenu = 241; // only a 'MENU' resource
// Neither the fixture's menu list nor its resources hold this ID, so a pop-up given it finds no
// menu.
constexpr SInt16 kNoMenu = -12345;

// The length goes into one byte, so the string may have at most 255 characters.
std::vector<UInt8> Pascal(const std::string& s) {
    std::vector<UInt8> p(s.size() + 1);
    p[0] = UInt8(s.size());
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}

// Builds the 22-byte big-endian head of a 'CNTL', followed by the title. The maximum comes before
// the minimum, in the arguments as in the bytes, while FromTemplate and Make take the minimum
// first.
std::vector<UInt8> Template(Rect r, SInt16 value, bool visible, SInt16 max, SInt16 min, SInt16 procID,
                            SInt32 refCon, const std::string& title) {
    std::vector<UInt8> t(22);
    WriteBE16(&t[0], UInt16(r.top));
    WriteBE16(&t[2], UInt16(r.left));
    WriteBE16(&t[4], UInt16(r.bottom));
    WriteBE16(&t[6], UInt16(r.right));
    WriteBE16(&t[8], UInt16(value));
    // The flag takes byte 10 alone; byte 11 stays 0, and the maximum starts at 12.
    t[10] = visible;
    WriteBE16(&t[12], UInt16(max));
    WriteBE16(&t[14], UInt16(min));
    WriteBE16(&t[16], UInt16(procID));
    WriteBE32(&t[18], UInt32(refCon));
    std::vector<UInt8> p = Pascal(title);
    t.insert(t.end(), p.begin(), p.end());
    return t;
}

// A classic 'MENU': every item enabled, no keys or marks.
std::vector<UInt8> MenuResource(MenuID id, const std::string& title, const std::vector<std::string>& items) {
    // Bytes 2 to 9 stay 0. The ID goes in front of them and the enable flags behind.
    std::vector<UInt8> m(14);
    WriteBE16(&m[0], UInt16(id));
    WriteBE32(&m[10], 0xFFFFFFFF);
    std::vector<UInt8> p = Pascal(title);
    m.insert(m.end(), p.begin(), p.end());
    for (const std::string& item : items) {
        p = Pascal(item);
        m.insert(m.end(), p.begin(), p.end());
        // Four bytes follow an item's text: icon, key, mark and style, here unused.
        m.insert(m.end(), {0, 0, 0, 0});
    }
    // An empty item name ends the list.
    m.push_back(0);
    return m;
}

// A 'tab#': version, count, then icon id, name and two reserved longs each.
std::vector<UInt8> TabResource(const std::vector<std::string>& names) {
    std::vector<UInt8> t(4);
    // The version in the first two bytes stays 0. The count is written from the list, which lets
    // the fixture cut the data afterwards and leave a count that is too high.
    WriteBE16(&t[2], UInt16(names.size()));
    for (const std::string& name : names) {
        t.insert(t.end(), {0, 0});
        std::vector<UInt8> p = Pascal(name);
        t.insert(t.end(), p.begin(), p.end());
        t.insert(t.end(), 8, 0);
    }
    return t;
}

// The record starts zeroed, so a failed call gives kind 0, which matches none of the kinds
// expected here.
OSType KindOf(ControlRef c) {
    ControlKind kind{};
    GetControlKind(c, &kind);
    return kind.kind;
}

bool Checked(MenuRef menu, MenuItemIndex item) {
    CharParameter mark = 0;
    GetItemMark(menu, item, &mark);
    return mark != noMark;
}

// Sets up the menus and resources that the procedures look up by ID, and offers two ways to make a
// control: FromTemplate goes through a 'CNTL' resource, Make calls NewControl directly.
class ControlManagerTest : public StandardViewTest {
protected:
    void SetUp() override {
        StandardViewTest::SetUp();
        CreateNewMenu(kListedMenu, 0, &fMenu);
        for (const char* item : {"Slowest", "Slow", "Fast", "Fastest"}) {
            CFStringRef text = CFStringCreateWithCString(nullptr, item, kCFStringEncodingMacRoman);
            AppendMenuItemTextWithCFString(fMenu, text, 0, 0, nullptr);
            CFRelease(text);
        }
        // hierMenu puts the menu in the list, where it is found by ID, without giving it a title
        // in the menu bar.
        InsertMenu(fMenu, hierMenu);
        // This menu is never inserted, so a control that wants it has to load the resource.
        fResources.AddBytes('MENU', kStoredMenu, MenuResource(kStoredMenu, "Format", {"HFS", "ISO 9660"}));
        fResources.AddBytes('tab#', 300, TabResource({"General", "Writing", "Network"}));
        std::vector<UInt8> cut = TabResource({"Data", "Audio", "Video"});
        // The last entry takes 16 bytes: 2 for the icon, 6 for "Video" with its length, and 8
        // reserved. Cutting 3 leaves it incomplete while the count still says 3, so two tabs are
        // expected.
        cut.resize(cut.size() - 3);
        fResources.AddBytes('tab#', 302, cut);
        fResources.AddBytes('TEXT', 301, {'R', 'e', 'a', 'd', ' ', 'm', 'e'});
    }
    void TearDown() override {
        // Scroll bars have no superview, so they are not in the window's view tree and are
        // disposed of here by hand.
        for (ControlRef c : fScrollBars)
            DisposeControl(c);
        // The menu leaves the list before its reference is released, so the list does not keep a
        // menu that may be gone.
        DeleteMenu(kListedMenu);
        ReleaseMenu(fMenu);
        StandardViewTest::TearDown();
    }

    ControlRef FromTemplate(SInt16 procID, SInt16 value, SInt16 min, SInt16 max,
                            const std::string& title = "Title", bool visible = true,
                            Rect r = Rect{10, 10, 34, 150}) {
        // Template wants the maximum before the minimum, so the two change places here. The
        // reference is a fixed pattern that tests can look for.
        fResources.AddBytes('CNTL', fNextID,
                            Template(r, value, visible, max, min, procID, 0x0BADCAFE, title));
        ControlRef c = GetNewControl(fNextID++, fWindow);
        // Just the plain scroll bar procedure is noted for TearDown. A test that makes one of its
        // variations must dispose of it itself, and one that makes the plain bar must not, or it
        // would be disposed of twice.
        if (c && GetControlProcID(c) == scrollBarProc) fScrollBars.push_back(c);
        return c;
    }

    // These controls have the reference 0 and need no resource of their own, though a menu, tab or
    // text ID among the values is still looked up.
    ControlRef Make(SInt16 procID, SInt16 value, SInt16 min, SInt16 max, Rect r = Rect{10, 10, 34, 150}) {
        static const unsigned char kTitle[] = "\x05Title";
        return NewControl(fWindow, &r, kTitle, true, value, min, max, procID, 0);
    }

    // The mouse rests over the control's middle, where the button comes up.
    static void MouseOver(ControlRef c, Point* local) {
        Rect r;
        GetControlBounds(c, &r);
        *local = Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
        // The presenter takes global points, so the window's content origin is added. For the
        // default bounds the middle is v 22, h 80 in local coordinates.
        HeadlessPresenter::MoveMouse(
            Point{short(kWindowBounds.top + local->v), short(kWindowBounds.left + local->h)});
    }

    TempResourceFile fResources;
    MenuRef fMenu = nullptr;
    // Each template gets a new ID, so a later control can't pick up an earlier one's resource.
    SInt16 fNextID = 400;
    std::vector<ControlRef> fScrollBars;
};

TEST_F(ControlManagerTest, EachProcedureMakesItsViewWithItsStartingValues) {
    // What the three numbers mean depends on the procedure. For tabs the value is the ID of a
    // 'tab#', for scrolling text that of a 'TEXT', and for a bevel button with a menu that of the
    // menu. A pop-up takes its menu's ID as the minimum. The control then starts with a range of
    // its own: the listed menu has four items, so its pop-up runs from 1 to 4.
    struct Case {
        const char* what;
        SInt16 procID, value, min, max;
        OSType kind;
        SInt32 wantValue, wantMin, wantMax;
    } cases[] = {
        {"push button ignores its template's values", 0, 5, 2, 9, 'push', 0, 0, 1},
        {"push button in the window font", 8, 1, 0, 1, 'push', 0, 0, 1},
        {"check box on", 1, 1, 0, 1, 'cbox', 1, 0, 1},
        {"check box in the window font", 9, 0, 0, 1, 'cbox', 0, 0, 1},
        {"radio button", 2, 1, 0, 1, 'rdio', 1, 0, 1},
        {"radio button value kept in range", 10, 7, 0, 1, 'rdio', 1, 0, 1},
        {"bevel button keeps its range", 33, 0, 0, 3, 'bevl', 0, 0, 3},
        {"menu bevel starts at 0", 32, kListedMenu, 0, 1, 'bevl', 0, 0, 1},
        {"large north tabs named by their 'tab#'", 128, 300, 0, 1, 'tabs', 1, 1, 3},
        {"small west tabs without a 'tab#'", 135, 399, 0, 1, 'tabs', 0, 0, 0},
        {"tabs of a 'tab#' cut short keep those that fit", 130, 302, 0, 1, 'tabs', 1, 1, 2},
        {"scrolling text", 432, 301, 0, 0, 'stxt', 0, 0, 0},
        {"pop-up of a listed menu", 1008, 1, kListedMenu, 60, 'popb', 1, 1, 4},
        {"pop-up of a stored menu, window font, fixed width", 1017, 1, kStoredMenu, -1, 'popb', 1, 1, 2},
        {"pop-up without a menu", 1008, 1, kNoMenu, 0, 'popb', 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ControlRef control = FromTemplate(c.procID, c.value, c.min, c.max);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(KindOf(control), c.kind);
        EXPECT_EQ(GetControlProcID(control), c.procID);
        EXPECT_EQ(GetControlReference(control), SRefCon(0x0BADCAFE));
        EXPECT_EQ(GetControlOwner(control), fWindow);
        EXPECT_EQ(GetControl32BitValue(control), c.wantValue);
        EXPECT_EQ(GetControl32BitMinimum(control), c.wantMin);
        EXPECT_EQ(GetControl32BitMaximum(control), c.wantMax);
        // The cases share one rectangle, so each control goes before the next one is made there.
        DisposeControl(control);
    }
}

TEST_F(ControlManagerTest, TemplateGivesBoundsTitleVisibilityAndRefusesUnknownProcedures) {
    // A template marked invisible must still make a control, one that ShowControl can bring up
    // later.
    ControlRef hidden = FromTemplate(1, 0, 0, 1, "Verify after writing", false, Rect{40, 20, 58, 220});
    ASSERT_NE(hidden, nullptr);
    Rect r;
    GetControlBounds(hidden, &r);
    EXPECT_EQ((std::vector<short>{r.top, r.left, r.bottom, r.right}), (std::vector<short>{40, 20, 58, 220}));
    EXPECT_FALSE(IsControlVisible(hidden));
    Str255 title;
    GetControlTitle(hidden, title);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Verify after writing");
    ShowControl(hidden);
    EXPECT_TRUE(IsControlVisible(hidden));

    ControlRef bar = FromTemplate(scrollBarProc, 50, 0, 20, "", true, Rect{10, 300, 200, 316});
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(HIViewGetSuperview(bar), nullptr)
        << "scroll bars stay the Control Manager's own, out of the view tree";
    // The template asks for 50 in a range of 0 to 20, so the value is held at 20.
    EXPECT_EQ(GetControlValue(bar), 20);

    for (SInt16 unknown : {3, 5, 48, 136, 434, 1024})
        EXPECT_EQ(FromTemplate(unknown, 0, 0, 1), nullptr) << unknown;
    static const unsigned char kTitle[] = "\x02Go";
    Rect bounds{0, 0, 20, 60};
    // The procedure is a known one, so it is the missing window that refuses the control.
    EXPECT_EQ(NewControl(nullptr, &bounds, kTitle, true, 0, 0, 1, pushButProc, 0), nullptr);
}

TEST_F(ControlManagerTest, VariationsOfTheClassicScrollBarMakeTheClassicScrollBar) {
    for (SInt16 procID : {SInt16(17), SInt16(31)}) {
        ControlRef bar = FromTemplate(procID, 50, 0, 20, "", true, Rect{10, 300, 200, 316});
        ASSERT_NE(bar, nullptr) << procID;
        EXPECT_EQ(HIViewGetSuperview(bar), nullptr) << procID;
        EXPECT_EQ(GetControlValue(bar), 20) << procID;
        // The bar keeps the number it was made with and does not fall back to the plain
        // scrollBarProc.
        EXPECT_EQ(GetControlProcID(bar), procID);
        // FromTemplate did not note this bar for TearDown, so the test has to dispose of it.
        DisposeControl(bar);
    }
}

TEST_F(ControlManagerTest, WindowFontVariantsTakeThePortsFontAsTheirStyle) {
    // TextFont and TextSize change the current port, so the window's port must be current before
    // them, and both must be set before the controls are made.
    SetPortWindowPort(fWindow);
    TextFont(4);
    TextSize(9);
    for (SInt16 procID : {SInt16(8), SInt16(9), SInt16(10), SInt16(1008 + 8)}) {
        // The minimum names the menu for the pop-up procedure. The other three take it as a plain
        // number, and their ranges are not looked at here.
        ControlRef c = Make(procID, 0, kListedMenu, 0);
        ASSERT_NE(c, nullptr) << procID;
        ControlFontStyleRec style{};
        ASSERT_EQ(GetControlData(c, 0, kControlFontStyleTag, sizeof style, &style, nullptr), noErr) << procID;
        // An exact match: no flag other than font and size may be set.
        EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseSizeMask) << procID;
        EXPECT_EQ(style.font, 4) << procID;
        EXPECT_EQ(style.size, 9) << procID;
    }
}

TEST_F(ControlManagerTest, ControlDataRoundTrips) {
    ControlRef push = Make(pushButProc, 0, 0, 1);
    Boolean isDefault = true, back = false;
    // The setter gets the address of the value and its size, and the getter likewise. Starting
    // "back" at false makes sure the true really came from the control.
    EXPECT_EQ(SetControlData(push, 0, kControlPushButtonDefaultTag, sizeof isDefault, &isDefault), noErr);
    EXPECT_EQ(GetControlData(push, 0, kControlPushButtonDefaultTag, sizeof back, &back, nullptr), noErr);
    EXPECT_TRUE(back);

    ControlRef bevel = Make(kControlBevelButtonNormalBevelProc, 0, 0, 1);
    MenuRef menu = nullptr;
    EXPECT_EQ(GetBevelButtonMenuHandle(bevel, &menu), errDataNotSupported) << "no menu yet";
    // What is handed over is the menu reference itself, so the size is that of the reference and
    // the address that of fMenu.
    EXPECT_EQ(SetControlData(bevel, 0, kControlBevelButtonMenuHandleTag, sizeof fMenu, &fMenu), noErr);
    EXPECT_EQ(GetControlData(bevel, 0, kControlBevelButtonMenuHandleTag, sizeof menu, &menu, nullptr), noErr);
    EXPECT_EQ(menu, fMenu);
    EXPECT_EQ(SetBevelButtonMenuValue(bevel, 3), noErr);
    MenuItemIndex item = 0;
    EXPECT_EQ(GetBevelButtonMenuValue(bevel, &item), noErr);
    EXPECT_EQ(item, 3);
    // Setting the menu value also puts the mark on that item in the menu, which the bevel button
    // and the test share.
    EXPECT_TRUE(Checked(fMenu, 3));
    EXPECT_EQ(SetControlData(bevel, 0, kControlBevelButtonMenuHandleTag, sizeof fMenu, &fMenu), noErr);
    EXPECT_EQ(GetBevelButtonMenuValue(bevel, &item), noErr);
    EXPECT_EQ(item, 3) << "handing the same menu again keeps the chosen item";

    // The pop-up starts without a menu and so has an empty range. Giving it one later must set the
    // range to its four items.
    ControlRef popup = Make(kControlPopupButtonProc, 0, kNoMenu, 0);
    EXPECT_EQ(GetControl32BitMaximum(popup), 0);
    SetControlPopupMenuHandle(popup, fMenu);
    EXPECT_EQ(GetControlPopupMenuHandle(popup), fMenu);
    EXPECT_EQ(GetControl32BitMaximum(popup), 4) << "maximum and minimum follow the menu";
    EXPECT_EQ(GetControl32BitMinimum(popup), 1);

    ControlRef check = Make(checkBoxProc, 0, 0, 1);
    // The flags name the font and the justification, and the memcmp below checks that the whole
    // record comes back, fields without a flag included.
    ControlFontStyleRec style{
        kControlUseFontMask | kControlUseJustMask, kControlFontSmallSystemFont, 0, 0, 0, 1, {}, {}};
    EXPECT_EQ(SetControlFontStyle(check, &style), noErr);
    ControlFontStyleRec read{};
    Size size = 0;
    EXPECT_EQ(GetControlDataSize(check, 0, kControlFontStyleTag, &size), noErr);
    EXPECT_EQ(size, Size(sizeof read));
    EXPECT_EQ(GetControlData(check, 0, kControlFontStyleTag, sizeof read, &read, nullptr), noErr);
    EXPECT_EQ(std::memcmp(&read, &style, sizeof style), 0);

    // The value is a resource ID here: 301 is the 'TEXT' the fixture added.
    ControlRef text = Make(kControlScrollTextBoxProc, 301, 0, 0);
    CFStringRef shown = nullptr;
    EXPECT_EQ(GetControlData(text, 0, kControlStaticTextCFStringTag, sizeof shown, &shown, nullptr), noErr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(CFStringCompare(shown, CFSTR("Read me"), 0), kCFCompareEqualTo)
        << "from the 'TEXT' of the value";
    // The getter hands out a reference of the caller's own, so the test releases it.
    CFRelease(shown);
}

TEST_F(ControlManagerTest, OnlyPasswordFieldsAnswerThePasswordTag) {
    Rect bounds{60, 10, 82, 200};
    // The two fields are made alike but for the password argument, so the different answers to the
    // same tag can come from nothing else.
    ControlRef secret = nullptr, plain = nullptr;
    ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, CFSTR(""), true, nullptr, &secret), noErr);
    ASSERT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, CFSTR(""), false, nullptr, &plain), noErr);
    CFStringRef word = CFSTR("s3cret");
    EXPECT_EQ(SetControlData(secret, 0, kControlEditTextPasswordCFStringTag, sizeof word, &word), noErr);
    CFStringRef back = nullptr;
    EXPECT_EQ(GetControlData(secret, 0, kControlEditTextPasswordCFStringTag, sizeof back, &back, nullptr),
              noErr);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CFStringCompare(back, word, 0), kCFCompareEqualTo);
    CFRelease(back);
    EXPECT_EQ(SetControlData(plain, 0, kControlEditTextPasswordCFStringTag, sizeof word, &word),
              errDataNotSupported);
}

TEST_F(ControlManagerTest, TrackingAButtonAnswersItsPartAndLeavesTheValueToTheCaller) {
    // The last case adds useWFont to the check box procedure, to show that the font variation does
    // not change the part.
    struct Case {
        SInt16 procID;
        ControlPartCode part;
    } cases[] = {{pushButProc, kControlButtonPart}, {checkBoxProc, kControlCheckBoxPart},
                 {radioButProc, kControlRadioButtonPart}, {checkBoxProc + useWFont, kControlCheckBoxPart}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.procID);
        ControlRef control = Make(c.procID, 0, 0, 1);
        Point at;
        MouseOver(control, &at);
        EXPECT_EQ(TestControl(control, at), c.part);
        EXPECT_EQ(TrackControl(control, at, nullptr), c.part);
        // Even a check box stays at 0 after a full click; turning it on is left to the caller.
        EXPECT_EQ(GetControlValue(control), 0);
        // The button is still pressed at "at", inside the control, but now comes up at v 200, h
        // 300, well outside its 10 to 34 by 10 to 150.
        HeadlessPresenter::MoveMouse(Point{short(kWindowBounds.top + 200), short(kWindowBounds.left + 300)});
        EXPECT_EQ(TrackControl(control, at, nullptr), kControlNoPart) << "the button came up elsewhere";
        DisposeControl(control);
    }
}

TEST_F(ControlManagerTest, PopupTakesTheItemThePresenterChose) {
    // For a pop-up the minimum is the menu's ID and the maximum the width of the title. With 50
    // for the title the button starts at h 60, so the middle at h 80 lies on it.
    ControlRef popup = Make(kControlPopupButtonProc, 1, kListedMenu, 50);
    // The choice must be queued before tracking starts, and one call to TrackControl uses it up.
    HeadlessPresenter::ChooseMenuItem(kListedMenu, 3);
    Point at;
    MouseOver(popup, &at); // on the button, right of the title
    EXPECT_EQ(TrackControl(popup, at, nullptr), kControlMenuPart);
    EXPECT_EQ(GetControlValue(popup), 3);
    EXPECT_TRUE(Checked(fMenu, 3));
    // The mark moves with the value, so item 1, which was chosen at the start, loses it.
    EXPECT_FALSE(Checked(fMenu, 1));

    TrackControl(popup, at, nullptr); // dismissed: nothing queued
    EXPECT_EQ(GetControlValue(popup), 3);

    ControlRef stored = Make(kControlPopupButtonProc, 1, kStoredMenu, 0);
    MenuRef own = GetControlPopupMenuHandle(stored);
    ASSERT_NE(own, nullptr) << "loaded from its 'MENU'";
    // The menu list does not know the menu, so the control's own handle is the way to reach it.
    EXPECT_EQ(GetMenuHandle(kStoredMenu), nullptr) << "and kept out of the menu list";
    EXPECT_EQ(CountMenuItems(own), 2);
}

TEST_F(ControlManagerTest, MenuBevelSetsItsMenuValueOnlyWhenAnItemIsChosen) {
    // The value given at creation is the menu's ID. It does not stay as the control's value, which
    // is 0 below.
    ControlRef bevel = Make(kControlBevelButtonNormalBevelProc, kListedMenu, 0, 1);
    Point at;
    MouseOver(bevel, &at);
    HeadlessPresenter::ChooseMenuItem(kListedMenu, 2);
    EXPECT_EQ(TrackControl(bevel, at, nullptr), kControlBevelButtonMenuPart);
    MenuItemIndex item = 0;
    EXPECT_EQ(GetBevelButtonMenuValue(bevel, &item), noErr);
    EXPECT_EQ(item, 2);
    // The chosen item is kept apart from the control's value, so choosing one leaves the value
    // alone.
    EXPECT_EQ(GetControlValue(bevel), 0);

    EXPECT_EQ(TrackControl(bevel, at, nullptr), kControlNoPart) << "dismissed";
    EXPECT_EQ(GetBevelButtonMenuValue(bevel, &item), noErr);
    EXPECT_EQ(item, 2);

    ControlRef plain = Make(kControlBevelButtonSmallBevelProc, 0, 0, 1, Rect{50, 10, 80, 100});
    MouseOver(plain, &at);
    EXPECT_EQ(TrackControl(plain, at, nullptr), kControlButtonPart);
    // The two errors differ: a bevel button without a menu says the data is not supported, while a
    // control that is no bevel button is a wrong parameter.
    EXPECT_EQ(GetBevelButtonMenuValue(plain, &item), errDataNotSupported);
    EXPECT_EQ(GetBevelButtonMenuValue(Make(pushButProc, 0, 0, 1), &item), paramErr);
}

TEST_F(ControlManagerTest, HiliteStates) {
    ControlRef button = Make(pushButProc, 0, 0, 1);
    Point at;
    MouseOver(button, &at);
    // The rows run in order on one button, so each starts from the state the one before left. The
    // inactive row turns off both activity and hit testing, and the row after it shows that an
    // ordinary part brings them back.
    struct Case {
        ControlPartCode part;
        bool hilited, active;
        ControlPartCode hit;
    } cases[] = {
        {kControlButtonPart, true, true, kControlButtonPart},
        {kControlNoPart, false, true, kControlButtonPart},
        {kControlInactivePart, false, false, kControlNoPart},
        {kControlButtonPart, true, true, kControlButtonPart}, // leaving 255 activates again
        {kControlNoPart, false, true, kControlButtonPart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        HiliteControl(button, c.part);
        EXPECT_EQ(GetControlHilite(button), c.part);
        EXPECT_EQ(IsControlHilited(button), c.hilited);
        EXPECT_EQ(IsControlActive(button), c.active);
        EXPECT_EQ(TestControl(button, at), c.hit);
    }
}

TEST_F(ControlManagerTest, ClassicControlsLookAsTheirGoldenShows) {
    // The rectangles don't overlap, so each control shows in full in the picture.
    const std::vector<std::pair<SInt16, Rect>> layout = {
        {pushButProc, Rect{10, 10, 30, 100}},
        {checkBoxProc, Rect{10, 110, 28, 230}},
        {radioButProc, Rect{10, 240, 28, 360}},
        {kControlBevelButtonNormalBevelProc, Rect{40, 10, 70, 100}},
        {kControlPopupButtonProc, Rect{40, 110, 62, 330}},
        {kControlTabLargeNorthProc, Rect{80, 10, 160, 330}},
        {kControlScrollTextBoxProc, Rect{170, 10, 190, 330}},
    };
    std::vector<ControlRef> made;
    for (const auto& [procID, r] : layout) {
        static const unsigned char kTitle[] = "\x05Speed";
        // As above, the numbers are IDs where the procedure looks something up: tabs 300, text
        // 301, the listed menu for the bevel button's value and for the pop-up's minimum.
        SInt16 value = procID == kControlTabLargeNorthProc   ? 300
                       : procID == kControlScrollTextBoxProc ? 301
                                                             : 1;
        SInt16 min = procID == kControlPopupButtonProc ? kListedMenu : 0;
        SInt16 max = procID == kControlPopupButtonProc ? 60 : 1;
        if (procID == kControlBevelButtonNormalBevelProc) value = kListedMenu;
        made.push_back(NewControl(fWindow, &r, kTitle, true, value, min, max, procID, 0));
        ASSERT_NE(made.back(), nullptr) << procID;
    }
    Rect pressed{200, 10, 220, 100}, inactive{200, 110, 220, 200};
    static const unsigned char kOK[] = "\x02OK";
    // Two more buttons show the pressed and the inactive look, which the layout above does not
    // cover.
    HiliteControl(NewControl(fWindow, &pressed, kOK, true, 0, 0, 1, pushButProc, 0), kControlButtonPart);
    HiliteControl(NewControl(fWindow, &inactive, kOK, true, 0, 0, 1, pushButProc, 0), kControlInactivePart);
    // The views are drawn first, so that the dump holds their finished look.
    HIViewRender(fContent);

    const char* name = "classic-controls.png";
    // The process ID in the name keeps test runs at the same time from writing over each other's
    // picture.
    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-" + std::to_string(getpid()) + name);
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(fWindow, dump.c_str()), noErr);
    // The copy is made before the comparison, so a picture that fails or is skipped can still be
    // looked at.
    if (getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path("/tmp") / name,
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        // Skipping leaves the test at once, so the temporary picture is removed first.
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = std::string(kavortest::SourceDir() + "/tests/platform/carbon/golden/") + name;
    // A missing golden fails the test; only a missing compare tool skips it.
    ASSERT_TRUE(std::filesystem::exists(goldenPath)) << goldenPath;
    golden::Comparison result = golden::Compare(goldenPath, dump, "2%");
    std::filesystem::remove(dump);
    // The status is in the form a wait call gives, with the exit code in the high byte, so 1 << 8
    // is exit code 1, compare's answer for pictures that differ. Up to 400 differing pixels are
    // then let through, while any other code, such as 2 for an error, fails.
    EXPECT_TRUE(result.status == 0 ||
                (result.status == 1 << 8 && std::strtod(result.differingPixels.c_str(), nullptr) <= 400))
        << result.differingPixels;
}

} // namespace
