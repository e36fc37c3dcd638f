/*
 * Checks the standard Window menu against real windows: its fixed items, the list of windows below
 * them, and what choosing an item does. The fixture creates the menu and puts it in the menu bar,
 * and the tests then open, rename, hide and dispose windows and read the items back as strings.
 * They never ask the menu to update, so each comparison also shows that it follows the windows by
 * itself. Choices go through the presenter and MenuSelect, and the outcome is read from the window
 * state, the event queue or a counter.
 */
#include "ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/CarbonEvents.h"
#include "carbon/menus/StandardWindowMenu.h"
#include "carbon/processes/FrontProcess.h"
#include "carbon/windows/Sheets.h"

#include <string>

namespace {

// A Str255 holds its length in byte 0 and has no closing zero: "Zoom" is a 4 and then four
// letters. Hence the start at text + 1 and the explicit length.
std::string ItemText(MenuRef menu, MenuItemIndex item) {
    Str255 text;
    GetMenuItemText(menu, item, text);
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

class StandardWindowMenu : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(CreateStandardWindowMenu(0, &fMenu), noErr);
        // Called for its effect, with both results declined: the help menu has to exist before the
        // next line can insert fMenu in front of it.
        HMGetHelpMenu(nullptr, nullptr);
        InsertMenu(fMenu, kHMHelpMenuID);
    }
    void TearDown() override {
        ReleaseMenu(fMenu);
        ModelTest::TearDown();
    }

    // The window is shown but not necessarily frontmost; tests that depend on the order call
    // BringToFront() or SelectWindow() themselves.
    WindowRef Document(const char* title, WindowAttributes attributes = kWindowStandardDocumentAttributes,
                       WindowClass windowClass = kDocumentWindowClass) {
        WindowRef w = NewWindow(windowClass, attributes, Rect{100, 100, 300, 400});
        CFStringRef text = CFStringCreateWithCString(nullptr, title, kCFStringEncodingUTF8);
        SetWindowTitleWithCFString(w, text);
        CFRelease(text);
        ShowWindow(w);
        return w;
    }

    // The window items, front to back, a "*" before the checked one.
    std::vector<std::string> WindowItems() const {
        std::vector<std::string> items;
        // With no windows listed, the count is below the first window item and the result is
        // empty.
        for (MenuItemIndex i = kWindowMenuFirstWindowItem; i <= CountMenuItems(fMenu); ++i) {
            CharParameter mark = 0;
            GetItemMark(fMenu, i, &mark);
            items.push_back((mark == checkMark ? "*" : "") + ItemText(fMenu, i));
        }
        return items;
    }

    // Chooses the item as the user would, through the presenter and the menu bar.
    MenuResult Choose(MenuItemIndex item) {
        // The choice is only set up here; MenuSelect() below picks it up, so its point does not
        // matter. Events are drained in between, which leaves those caused by the choice itself in
        // the queue for the caller.
        HeadlessPresenter::ChooseMenuItem(kStandardWindowMenuID, item);
        Drain();
        return MenuSelect(Point{0, 0});
    }

    MenuRef fMenu = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(StandardWindowMenu, HasTheSystemsItemsAndGoesBeforeTheHelpMenu) {
    struct Item {
        MenuItemIndex index;
        const char* text;
        MenuCommand command;
    };
    // Item 3 is left out because it is the separator, checked on its own below.
    const Item items[] = {{1, "Minimize", kHICommandMinimizeWindow},
                          {2, "Zoom", kHICommandZoomWindow},
                          {4, "Bring All to Front", kHICommandBringAllToFront}};
    EXPECT_EQ(CountMenuItems(fMenu), 4);
    for (const Item& item : items) {
        EXPECT_EQ(ItemText(fMenu, item.index), item.text);
        MenuCommand command = 0;
        GetMenuItemCommandID(fMenu, item.index, &command);
        EXPECT_EQ(command, item.command) << item.text;
    }
    CharParameter key = 0;
    GetItemCmd(fMenu, 1, &key);
    EXPECT_EQ(key, 'M');
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 3)); // the separator
    // Without a window there is nothing to minimize or zoom.
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 2));
    EXPECT_TRUE(IsMenuItemEnabled(fMenu, 4));
    EXPECT_EQ(GetMenuHandle(kStandardWindowMenuID), fMenu);

}

TEST_F(StandardWindowMenu, ListsTheDocumentWindowsFrontToBackAndFollowsThem) {
    WindowRef first = Document("First");
    WindowRef second = Document("Second");
    BringToFront(second);
    // A floating window is shown but must not appear among the items.
    Document("Palette", kWindowStandardFloatingAttributes, kFloatingWindowClass);
    // Not shown yet, so not listed until ShowWindow() below.
    WindowRef hidden = NewWindow(kDocumentWindowClass, 0, Rect{0, 0, 50, 50});
    EXPECT_EQ(WindowItems(), (Strings{"*Second", "First"}));
    EXPECT_TRUE(IsMenuItemEnabled(fMenu, 1));
    EXPECT_TRUE(IsMenuItemEnabled(fMenu, 2));

    SetWindowTitleWithCFString(first, CFSTR("Renamed"));
    EXPECT_EQ(WindowItems(), (Strings{"*Second", "Renamed"}));
    SelectWindow(first);
    EXPECT_EQ(WindowItems(), (Strings{"*Renamed", "Second"}));
    ShowWindow(hidden);
    // Showing a window does not bring it forward, so it comes last, and without a title its item
    // is empty.
    EXPECT_EQ(WindowItems(), (Strings{"*Renamed", "Second", ""}));
    DisposeWindow(first);
    DisposeWindow(hidden);
    // With the front window gone, the check mark passes to the next one.
    EXPECT_EQ(WindowItems(), (Strings{"*Second"}));
    HideWindow(second);
    EXPECT_EQ(CountMenuItems(fMenu), 4); // no separator left without windows
    // The palette is still open here: a floating window does not enable Minimize.
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 1));

    // A window without a collapse box or zoom box cannot be minimized or zoomed.
    Document("Plain", kWindowCloseBoxAttribute);
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 1));
    EXPECT_FALSE(IsMenuItemEnabled(fMenu, 2));
}

TEST_F(StandardWindowMenu, ChoosingAWindowSelectsIt) {
    WindowRef back = Document("Back");
    WindowRef front = Document("Front");
    BringToFront(front);
    // Clears the activate events of the set-up, so that those read at the end come from the
    // choice.
    Drain();
    // The result carries the menu ID in its high 16 bits and the item in the low 16. The second
    // window item is "Back".
    EXPECT_EQ(Choose(kWindowMenuFirstWindowItem + 1),
              (UInt32(UInt16(kStandardWindowMenuID)) << 16) | (kWindowMenuFirstWindowItem + 1));
    EXPECT_EQ(FrontWindow(), back);
    EXPECT_TRUE(IsWindowActive(back));
    EXPECT_EQ(WindowItems(), (Strings{"*Back", "Front"}));
    bool activated = false;
    // activeFlag tells the activation of one window from the deactivation of the other, as both
    // arrive as activateEvt.
    for (const EventRecord& e : Drain())
        if (e.what == activateEvt && (e.modifiers & activeFlag)) activated = e.message == GetWindowEventMessage(back);
    EXPECT_TRUE(activated);
}

TEST_F(StandardWindowMenu, CommandMMinimizesTheFrontWindowAndItsItemBringsItBack) {
    WindowRef back = Document("Back");
    WindowRef front = Document("Front");
    BringToFront(front);
    // The message has the virtual key in bits 8–15 and the character in the low byte, here 0x2E6D.
    // The lower-case m must match the item's key 'M'.
    EventRecord key{keyDown, UInt32(0x2E) << 8 | 'm', 0, Point{0, 0}, cmdKey};
    // The window is already minimized when MenuEvent() returns; the test passes no command on.
    EXPECT_EQ(MenuEvent(&key), (UInt32(UInt16(kStandardWindowMenuID)) << 16) | 1);
    EXPECT_TRUE(IsWindowCollapsed(front));
    EXPECT_FALSE(IsWindowVisible(front));
    EXPECT_TRUE(IsWindowActive(back));
    // Still listed while in the Dock, unchecked.
    EXPECT_EQ(WindowItems(), (Strings{"Front", "*Back"}));

    // The minimized window kept its place at the head of the list, so the first window item is
    // "Front".
    Choose(kWindowMenuFirstWindowItem);
    EXPECT_FALSE(IsWindowCollapsed(front));
    EXPECT_TRUE(IsWindowVisible(front));
    EXPECT_TRUE(IsWindowActive(front));
}

TEST_F(StandardWindowMenu, ZoomTogglesTheFrontWindowUnlessItsHandlerTakesIt) {
    WindowRef w = Document("Doc");
    Rect before{};
    GetWindowBounds(w, kWindowContentRgn, &before);
    Choose(2);
    EXPECT_TRUE(IsWindowInStandardState(w, nullptr, nullptr));
    Choose(2);
    EXPECT_FALSE(IsWindowInStandardState(w, nullptr, nullptr));
    Rect after{};
    GetWindowBounds(w, kWindowContentRgn, &after);
    // Only the width is compared, so a changed position or height would go unnoticed here.
    EXPECT_EQ(after.right - after.left, before.right - before.left);

    struct Counter {
        static OSStatus Handle(EventHandlerCallRef, EventRef, void* data) {
            ++*static_cast<int*>(data);
            // noErr marks the zoom as handled, so the standard zoom does not run after it.
            return noErr;
        }
    };
    int zooms = 0;
    const EventTypeSpec spec{kEventClassWindow, kEventWindowZoom};
    InstallEventHandler(GetWindowEventTarget(w), Counter::Handle, 1, &spec, &zooms, nullptr);
    Choose(2);
    EXPECT_EQ(zooms, 1);
    // The handler counted one zoom and the window kept its state, so the menu item goes through
    // the window's event and does not zoom directly.
    EXPECT_FALSE(IsWindowInStandardState(w, nullptr, nullptr));
}

TEST_F(StandardWindowMenu, BringAllToFrontAsksForTheProgramToComeForward) {
    // The counter may already have moved, so the test compares with its value just before the
    // choice.
    UInt32 before = FrontProcessRequests();
    Choose(4);
    EXPECT_EQ(FrontProcessRequests(), before + 1);
}

TEST_F(StandardWindowMenu, AReleasedMenuIsNoLongerKeptInStep) {
    MenuRef other = nullptr;
    ASSERT_EQ(CreateStandardWindowMenu(kWindowMenuIncludeRotate, &other), noErr);
    ReleaseMenu(other);
    Document("Doc"); // must not touch the released menu
    // The fixture's own menu still follows the windows after another one was released.
    EXPECT_EQ(WindowItems(), (Strings{"*Doc"}));
}

} // namespace
