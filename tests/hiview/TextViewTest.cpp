/*
 * Loads text files into a text view inside a scroll view and checks the frame height, the scroll
 * range, the pixels drawn and the answers to regions, clicks and keys. Setup first loads a single
 * line and derives the line height from the frame, and later expectations are built from that
 * measure, so they hold for whatever font the engine uses. A change of width is handled in two
 * steps: it starts a repeater, and the new layout appears once the repeaters are given time. Pixel
 * checks render the window themselves before they read it.
 */
#include "HIViewFixture.h"

#include "base/MacErrors.h"
#include "corefoundation/CFBundle.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/views/ControlDefinitions.h"
#include "files/Files.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/views/TTextView.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

constexpr THIViewID kTextID{'Text', 1};

// Lines are joined by carriage returns with none at the end, so the count is exact: Lines("M", 3)
// has two returns. For an empty line and 40 it gives 39 returns.
std::string Lines(const std::string& line, int count) {
    std::string out;
    for (int i = 0; i < count; ++i) out += line + (i + 1 < count ? "\r" : "");
    return out;
}

// A text view in the scroll view of a 200 by 100 pane: its container is
// 185 wide, so the text wraps at 175 inside the margins and 90 of it shows.
class TextViews : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        SelectWindow(fWindow);
        // The process number keeps test runs going on at the same time out of each other's files.
        fFolder = std::filesystem::temp_directory_path() / ("textview-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        fParent = MakeView<TContainerView>(Rect4(20, 20, 200, 100));
        fText = TScrollingView::CreateScrollingView<TTextView>(fParent, kTextID);
        fView = fText->GetCHIView();
        fContainer = fView.GetSuperview();
        fScroll = fContainer.GetSuperview();
        Load(Lines("M", 1));
        // The frame is the text plus 10, so one loaded line leaves the height of a line. The view
        // must be loaded first.
        fLine = fView.Frame().size.height - 10;
    }
    void TearDown() override {
        fParent = fView = fContainer = fScroll = CHIView::Null;
        std::filesystem::remove_all(fFolder);
        HIViewTest::TearDown();
    }

    std::filesystem::path Write(const std::string& text) {
        std::filesystem::path path = fFolder / ("text" + std::to_string(++fFiles) + ".txt");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // when the path is returned. Binary mode keeps the carriage returns as they are.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void Load(const std::string& text) {
        FSRef ref;
        // A failed assertion leaves this helper alone and not the test that called it, which then
        // goes on with the old text.
        ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(Write(text).c_str()), &ref, nullptr), noErr);
        fText->LoadText(ref);
    }
    static void RunRepeaters() {
        EventRecord event{};
        LPeriodical::DevoteTimeToRepeaters(event);
    }

    // Whether any pixel of the rectangle (in the view's coordinates) is
    // darker than mid-grey, after the window drew itself.
    bool Inked(const CHIView& view, const HIRect& area) const {
        HIViewRender(HIViewGetRoot(fWindow));
        HIRect r = area;
        // With no destination view the rectangle comes out in window coordinates, which the loop
        // uses to read the port's pixels.
        HIViewConvertRect(&r, view, nullptr);
        for (int v = int(CGRectGetMinY(r)); v < int(CGRectGetMaxY(r)); ++v)
            for (int h = int(CGRectGetMinX(r)); h < int(CGRectGetMaxX(r)); ++h)
                if (GetPortPixel(GetWindowPort(fWindow), SInt16(h), SInt16(v)).red < 0x8000) return true;
        return false;
    }

    std::filesystem::path fFolder;
    int fFiles = 0;
    CHIView fParent, fView, fContainer, fScroll;
    TTextView* fText = nullptr;
    CGFloat fLine = 0;
};

TEST_F(TextViews, TheFrameIsTenTallerThanTheLaidOutTextAndTheScrollViewReachesItsEnd) {
    ASSERT_GT(fLine, 0);
    EXPECT_TRUE(CGRectEqualToRect(fView.Frame(), Rect4(0, 0, 175, fLine + 10)));
    // As many lines as make 1000 points, or as near to it as whole lines
    // of the engine's font come.
    int count = int(1000 / fLine);
    Load(Lines("M", count));
    CGFloat height = count * fLine;
    EXPECT_EQ(fView.Frame().size.height, height + 10);
    CHIView bar;
    // The scroll view's subviews are the container and the bar, so the one that is not the
    // container is the bar.
    for (CHIView v = fScroll.GetFirstSubview(); !v.IsNull(); v = v.GetNextView())
        if (!(v == fContainer)) bar = v;
    EXPECT_EQ(bar.GetMaximum(), SInt32(height + 10 - 100));
    fText->ScrollToBottom();
    EXPECT_EQ(fText->GetScrollPosition().y, height + 10 - 100);
}

TEST_F(TextViews, TheTextScrollsWithTheView) {
    // Ink on the first and the last line only.
    Load("first" + Lines("", 40) + "\rlast");
    CGFloat height = fView.Frame().size.height;
    // The bottom band is the last line's place at the end of the scroll, one line high and ending
    // 5 above the pane's lower edge.
    HIRect top = Rect4(0, 0, 185, 5 + fLine), bottom = Rect4(0, 95 - fLine, 185, fLine);
    EXPECT_TRUE(Inked(fContainer, top));
    EXPECT_FALSE(Inked(fContainer, bottom));
    HIPoint end = CGPointMake(0, height - 100);
    // The event goes straight to the container, the way a scroll reaches it from outside the text
    // view's own methods.
    TCarbonEvent scrollTo(kEventClassScrollable, kEventScrollableScrollTo);
    scrollTo.SetParameter(kEventParamOrigin, end);
    SendEventToEventTarget(scrollTo.GetEventRef(), fContainer.GetEventTarget());
    // Scrolling changes no width, so no new wrapping may be pending.
    EXPECT_FALSE(fText->IsRepeating());
    EXPECT_FALSE(Inked(fContainer, top));
    EXPECT_TRUE(Inked(fContainer, bottom));
}

TEST_F(TextViews, NarrowingReWrapsOnTheNextRepeaterPassAndDrawsOnlyInTheVisibleArea) {
    Load(Lines("MMMM MM MMM M MMMMM MM", 30));
    CGFloat wide = fView.Frame().size.height;
    fText->ScrollTo(CGPointMake(0, 200));
    fScroll.SetFrame(Rect4(0, 0, 120, 100));
    EXPECT_TRUE(fText->IsRepeating());
    // Pending: the height waits, scrolling leaves the engine alone and the
    // old, wider text frame draws nothing outside the scroll view.
    EXPECT_EQ(fView.Frame().size.height, wide);
    fText->ScrollTo(CGPointMake(0, 0));
    // The band starts just right of the 120 wide scroll view and runs to the pane's edge at 200,
    // where text still wrapped for the old width would spill over.
    EXPECT_FALSE(Inked(fParent, Rect4(121, 0, 79, 100)));
    // One pass has to do both: wrap the text anew and stop the repeater.
    RunRepeaters();
    EXPECT_FALSE(fText->IsRepeating());
    CGFloat narrow = fView.Frame().size.height;
    EXPECT_GT(narrow, wide);
    // No remainder means the new height is again a whole number of lines plus 10.
    EXPECT_EQ(std::fmod(narrow - 10, fLine), 0);
    // The view shows again where the engine stayed.
    EXPECT_EQ(fText->GetScrollPosition().y, 200);
    EXPECT_FALSE(Inked(fParent, Rect4(121, 0, 79, 100)));
}

TEST_F(TextViews, RegionsAreTheBoundsCutToWholePoints) {
    fView.SetFrame(Rect4(0, 0, 150.75, 60.5));
    struct Case {
        ControlPartCode part;
        Rect expected;
    } cases[] = {
        {kControlStructureMetaPart, {0, 0, 60, 150}},
        {kControlContentMetaPart, {0, 0, 60, 150}},
        {-3, {0, 0, 60, 150}},
        {kControlNoPart, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        RgnHandle region = NewRgn();
        // The region starts with a shape of its own, so an answer that leaves it alone can be told
        // from one that empties it. For kControlNoPart it must come back unchanged, still with
        // noErr.
        Rect start = {1, 2, 3, 4};
        RectRgn(region, &start);
        EXPECT_EQ(fText->GetRegion(c.part, region), noErr);
        Rect box;
        GetRegionBounds(region, &box);
        EXPECT_EQ(box.top, c.expected.top) << c.part;
        EXPECT_EQ(box.left, c.expected.left) << c.part;
        EXPECT_EQ(box.bottom, c.expected.bottom) << c.part;
        EXPECT_EQ(box.right, c.expected.right) << c.part;
        DisposeRgn(region);
    }
}

TEST_F(TextViews, ClicksAndKeysLeaveTheTextAsItWas) {
    Load("Nothing here changes");
    HIViewRender(HIViewGetRoot(fWindow));
    auto picture = [&] {
        HIViewRender(HIViewGetRoot(fWindow));
        std::string pixels;
        // The area is the pane without the scroll bar: 100 rows from 20 and 185 columns from 20.
        // One byte of red per pixel is enough to compare.
        for (SInt16 v = 20; v < 120; ++v)
            for (SInt16 h = 20; h < 205; ++h) pixels += char(GetPortPixel(GetWindowPort(fWindow), h, v).red >> 8);
        return pixels;
    };
    std::string before = picture();
    // The point is in the view's coordinates, past the margin and on the first line, so the click
    // lands on text.
    HIPoint p = CGPointMake(30, 8);
    HIViewConvertPoint(&p, fView, nullptr);
    Rect content;
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    HeadlessPresenter::Click(Point{SInt16(content.top + p.y), SInt16(content.left + p.x)});
    HeadlessPresenter::PressKey(kVK_ANSI_A);
    EventRecord event;
    // The loop ends when the queue is empty, or after 50 events so that a steady stream cannot
    // hang the test.
    for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
    }
    EXPECT_EQ(picture(), before);
    ControlRef focus = nullptr;
    GetKeyboardFocus(fWindow, &focus);
    EXPECT_NE(focus, fView.Get());
}

TEST_F(TextViews, ABundleTextLoadsByNameAndAMissingOneThrowsFileNotFound) {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    ASSERT_NE(url, nullptr);
    UInt8 folder[4096] = {};
    CFURLGetFileSystemRepresentation(url, true, folder, sizeof folder);
    // The URL came from a Copy function and is ours to release once the path has been taken from
    // it.
    CFRelease(url);
    std::string name = "TextViewTest" + std::to_string(getpid()) + ".txt";
    std::filesystem::path path = std::filesystem::path(reinterpret_cast<char*>(folder)) / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << Lines("M", 3);
    Str255 pascal;
    // A Pascal string keeps its length in the first byte and has no terminator. The name is far
    // below the limit of 255.
    pascal[0] = UInt8(name.size());
    name.copy(reinterpret_cast<char*>(pascal + 1), name.size());
    fText->LoadText(pascal);
    // The file is removed as soon as it is loaded, so the same name serves for the failing load
    // below.
    std::filesystem::remove(path);
    EXPECT_EQ(fView.Frame().size.height, 3 * fLine + 10);
    // The exception is caught by hand because its error code matters, not just its type.
    try {
        fText->LoadText(pascal);
        ADD_FAILURE() << "no exception";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
    }
    // The failed load must leave the earlier three lines in place.
    EXPECT_EQ(fView.Frame().size.height, 3 * fLine + 10);
}

} // namespace
