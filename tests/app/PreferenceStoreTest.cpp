// The preference store: typed values answer only for their own kind, points
// travel as text, a missing 64-bit value is made from the caller's default,
// and windows find their place again.
#include "tests/app/PrefsFixture.h"

#include "carbon/windows/MacWindows.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"

#include <functional>
#include <memory>

namespace {

using PreferenceStore = PrefsTest;

// A case fails if either the answer or the value left behind is wrong, so a restore that refuses a
// value but still overwrites the caller's variable is caught as well.
TEST_F(PreferenceStore, ARestoreAnswersOnlyForAValueOfItsOwnKindAndElseKeepsTheDefault) {
    struct Case {
        const char* what;
        std::function<void()> store;
        std::function<bool(std::string&)> restore; // sets the text of what it read
        bool found;
        const char* read;
    };
    // No case stores 99, so reading it back proves that the variable was left untouched.
    auto sint32 = [](std::string& out) {
        long value = 99;
        bool found = CPreferences::RestoreNamedSInt32(value, TCFString("key"));
        out = std::to_string(value);
        return found;
    };
    // The variable starts as false, so only the stored true can change it; a 3 converted as "not
    // zero" would read "true" and fail its case.
    auto boolean = [](std::string& out) {
        bool value = false;
        bool found = CPreferences::RestoreNamedBoolean(value, TCFString("key"));
        out = value ? "true" : "false";
        return found;
    };
    // The characters are copied into out before the local buffer goes away.
    auto string = [](std::string& out) {
        TCFString value("default");
        bool found = CPreferences::RestoreNamedString(value, TCFString("key"));
        char text[64];
        out = value.UTF8(sizeof text - 1, text);
        return found;
    };
    // 2147483648 is one more than the largest signed 32-bit number, and has to be refused rather
    // than wrapped to a negative one. The constant true is retained first because Store releases
    // whatever it is given.
    const Case cases[] = {
        {"the text 7 as a number", [] { StoreText("key", "7"); }, sint32, false, "99"},
        {"the number 3 as a boolean", [] { StoreNumber("key", 3); }, boolean, false, "false"},
        {"a number above 32 bits", [] { StoreNumber("key", 2147483648LL); }, sint32, false, "99"},
        {"a negative number", [] { StoreNumber("key", -5); }, sint32, true, "-5"},
        {"nothing as a number", [] {}, sint32, false, "99"},
        {"a boolean", [] { Store("key", CFRetain(kCFBooleanTrue)); }, boolean, true, "true"},
        {"a number as text", [] { StoreNumber("key", 5); }, string, false, "default"},
        {"text", [] { StoreText("key", "abc"); }, string, true, "abc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null value removes the key. Without this, "nothing as a number" would still find the
        // -5 of the case before it.
        Store("key", nullptr);
        c.store();
        std::string read;
        EXPECT_EQ(c.restore(read), c.found);
        EXPECT_EQ(read, c.read);
    }
}

// The first restore answers false yet leaves a value behind, so the same call answers true the
// second time.
TEST_F(PreferenceStore, AMissingUInt32IsMadeFromTheDefaultAsA64BitNumber) {
    unsigned long value = 0;
    EXPECT_FALSE(CPreferences::RestoreNamedUInt32(value, TCFString("version")));
    CFPropertyListRef stored = Stored("version");
    // The kind is asserted before the cast below, which checks nothing itself.
    ASSERT_EQ(CFGetTypeID(stored), CFNumberGetTypeID());
    EXPECT_EQ(CFNumberGetType(static_cast<CFNumberRef>(stored)), kCFNumberSInt64Type);
    CFRelease(stored);
    EXPECT_EQ(StoredNumber("version"), 0);
    EXPECT_TRUE(CPreferences::RestoreNamedUInt32(value, TCFString("version")));
    EXPECT_EQ(value, 0u);

    // The largest unsigned 32-bit value shows why the stored number needs 64 bits: held as a
    // signed 32-bit number it would come back as -1.
    CPreferences::SaveNamedUInt32(0xFFFFFFFFul, TCFString("version"));
    EXPECT_EQ(StoredNumber("version"), 4294967295LL);
    EXPECT_TRUE(CPreferences::RestoreNamedUInt32(value, TCFString("version")));
    EXPECT_EQ(value, 0xFFFFFFFFul);
}

// Only a missing key is filled from the default. Here the key exists as text, so the restore
// fails, the caller keeps 5 and the text stays stored.
TEST_F(PreferenceStore, AValueOfAnotherKindIsNeverReplacedByTheDefault) {
    StoreText("size", "big");
    Int64 value(5);
    EXPECT_FALSE(CPreferences::RestoreNamedInt64(value, TCFString("size")));
    EXPECT_EQ(value, Int64(5));
    CFPropertyListRef stored = Stored("size");
    EXPECT_TRUE(CFEqual(stored, CFSTR("big")));
    CFRelease(stored);
}

TEST_F(PreferenceStore, PointsAreTwoNumbersBetweenOneSpace) {
    struct Case {
        const char* text;
        bool accepted;
        short v, h;
    };
    // Text that is not a number counts as 0 and is still accepted. 70000 keeps only its low 16
    // bits: 70000 - 65536 = 4464. What gets refused is the number of spaces: none in "10" and the
    // empty text, two in "10 20 30" and "10  20".
    const Case cases[] = {
        {"10 20", true, 10, 20},    {"-3 7", true, -3, 7},     {"abc 7", true, 0, 7},
        {"70000 1", true, 4464, 1}, {"10 20 30", false, 1, 1}, {"10", false, 1, 1},
        {"", false, 1, 1},          {"10  20", false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A refused text has to leave the point at 1, 1; no accepted case gives a v of 1.
        Point point{1, 1};
        EXPECT_EQ(CPreferences::CFStringToPoint(TCFString(c.text), point), c.accepted);
        EXPECT_EQ(point.v, c.v);
        EXPECT_EQ(point.h, c.h);
    }
    char text[32];
    // The vertical coordinate comes first in the text, as it does in Point.
    EXPECT_STREQ(CPreferences::PointToCFString(Point{-3, 12}).UTF8(sizeof text - 1, text), "-3 12");

    CPreferences::SaveNamedPoint(Point{10, 20}, TCFString("where"));
    Point point{};
    EXPECT_TRUE(CPreferences::RestoreNamedPoint(point, TCFString("where")));
    EXPECT_EQ(point.v, 10);
    EXPECT_EQ(point.h, 20);
    // A number under the key is not taken for a point, although a valid point was stored there
    // just before.
    StoreNumber("where", 1020);
    EXPECT_FALSE(CPreferences::RestoreNamedPoint(point, TCFString("where")));
}

TEST_F(PreferenceStore, ValuesReachTheDiskWhenTheApplicationExits) {
    CPreferences::SaveNamedSInt32(12, TCFString("count"));
    // Saving alone writes no file, so the file found at the end must come from the application's
    // exit.
    EXPECT_FALSE(Exists("config/Kavor/com.kavor.Kavor.plist"));
    {
        CApplication application;
        application.Exit();
    }
    EXPECT_NE(ReadFile("config/Kavor/com.kavor.Kavor.plist").find("<key>count</key>"), std::string::npos);
}

// Framework windows over the headless window model.
class WindowPlacement : public PrefsTest {
protected:
    void SetUp() override {
        PrefsTest::SetUp();
        fDesktop = std::make_unique<CDesktop>();
        gDesktop = fDesktop.get();
        fRoot = std::make_unique<CDirectorOwner>(nullptr);
    }
    // The directors hang from fRoot, so it goes first, while the desktop their windows were given
    // still exists. The base class comes last because it closes the resource file.
    void TearDown() override {
        fRoot.reset();
        fDesktop.reset();
        gDesktop = nullptr;
        // The head of the list is fetched anew each time round, since disposing of a window takes
        // it off the list.
        while (WindowRef w = GetWindowList())
            DisposeWindow(w);
        PrefsTest::TearDown();
    }

    // The bounds run top, left, bottom, right. The director is created under fRoot and learns of
    // its window last, once that window wraps the Mac window.
    CWindow* Make(Rect bounds) {
        WindowRef ref = nullptr;
        EXPECT_EQ(CreateNewWindow(kDocumentWindowClass, kWindowStandardDocumentAttributes, &bounds, &ref), noErr);
        auto* director = new CDirector(fRoot.get());
        auto* window = new CWindow;
        window->IWindowFromRef(ref, false, fDesktop.get(), director);
        director->SetWindow(window);
        return window;
    }

    // The content region is given in global coordinates without the title bar or frame, so it
    // compares directly with the bounds passed to Make.
    static Rect Content(CWindow* window) {
        Rect r{};
        GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &r);
        return r;
    }

    std::unique_ptr<CDesktop> fDesktop;
    std::unique_ptr<CDirectorOwner> fRoot;
};

TEST_F(WindowPlacement, ASavedPositionAndSizeBringTheInteriorBackToTheSameGlobalPlace) {
    CWindow* window = Make(Rect{100, 120, 300, 420});
    CPreferences::SaveWindowPosition(*window, TCFString("window position"));
    CPreferences::SaveWindowSize(*window, TCFString("window size"));
    Point position{}, size{};
    ASSERT_TRUE(CPreferences::RestoreNamedPoint(position, TCFString("window position")));
    ASSERT_TRUE(CPreferences::RestoreNamedPoint(size, TCFString("window size")));
    // Position is the top left corner of the content, and size is its height and width: 300 - 100
    // = 200 and 420 - 120 = 300.
    EXPECT_EQ(position.v, 100);
    EXPECT_EQ(position.h, 120);
    EXPECT_EQ(size.v, 200);
    EXPECT_EQ(size.h, 300);

    // These numbers differ from the saved ones in both directions, so a restore that did nothing
    // would fail below.
    window->Move(400, 350);
    window->ChangeSize(150, 90);
    CPreferences::RestoreWindowPosition(*window, TCFString("window position"));
    CPreferences::RestoreWindowSize(*window, TCFString("window size"));
    Rect content = Content(window);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.left, 120);
    EXPECT_EQ(content.bottom, 300);
    EXPECT_EQ(content.right, 420);
}

TEST_F(WindowPlacement, NothingStoredLeavesTheWindowWhereItIs) {
    CWindow* window = Make(Rect{100, 120, 300, 420});
    CPreferences::RestoreWindowPosition(*window, TCFString("unknown"));
    CPreferences::RestoreWindowSize(*window, TCFString("unknown"));
    Rect content = Content(window);
    EXPECT_EQ(content.top, 100);
    EXPECT_EQ(content.left, 120);
    EXPECT_EQ(content.bottom, 300);
    EXPECT_EQ(content.right, 420);
}

TEST_F(WindowPlacement, VisibilityIsRestoredByShowingOnlyNeverByHiding) {
    struct Case {
        const char* what;
        int stored; // -1 none, else the boolean
        bool defaultVisible;
        bool visibleBefore;
        bool visibleAfter;
    };
    // A stored value wins over the default, but hidden only means that the window is not shown:
    // one already visible stays visible.
    const Case cases[] = {
        {"nothing stored, shown by default", -1, true, false, true},
        {"nothing stored, hidden by default", -1, false, false, false},
        {"stored hidden over a shown default", 0, true, false, false},
        {"stored hidden on a shown window", 0, true, true, true},
        {"stored shown over a hidden default", 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CWindow* window = Make(Rect{100, 120, 300, 420});
        if (c.visibleBefore)
            window->Show();
        else
            window->Hide();
        // The key is set or removed for each case, because the save at the end of the previous one
        // left a value there.
        Store("visible", c.stored < 0 ? nullptr : CFRetain(c.stored ? kCFBooleanTrue : kCFBooleanFalse));
        CPreferences::RestoreWindowVisible(*window, TCFString("visible"), c.defaultVisible);
        EXPECT_EQ(window->IsVisible(), c.visibleAfter);
        CPreferences::SaveWindowVisible(*window, TCFString("visible"));
        // Starting from the opposite value makes the check fail unless the restore really writes
        // the variable.
        bool stored = !c.visibleAfter;
        EXPECT_TRUE(CPreferences::RestoreNamedBoolean(stored, TCFString("visible")));
        EXPECT_EQ(stored, c.visibleAfter);
    }
}

} // namespace
