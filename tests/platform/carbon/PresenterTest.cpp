/*
 * Drives the headless presenter as a user would, with clicks, keys, activation and beeps, and
 * checks the classic event records or counts that come out. Input is posted first and then
 * collected with Drain, so each case sees the full sequence it caused. The last case goes the
 * other way: it paints a window, dumps it to a PNG and compares that with a stored picture.
 */
#include "ModelFixture.h"
#include "tests/support/GoldenPicture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/processes/Sound.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "tests/support/TestPaths.h"

namespace {

class Presenter : public ModelTest {};

TEST_F(Presenter, AClickIsADownAndAnUpAtTheGlobalPoint) {
    // A Point holds v before h, so this is row 120, column 340.
    HeadlessPresenter::Click(Point{120, 340}, cmdKey);
    std::vector<EventRecord> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].what, mouseDown);
    EXPECT_EQ(events[1].what, mouseUp);
    for (const EventRecord& e : events) {
        EXPECT_EQ(e.where.v, 120);
        EXPECT_EQ(e.where.h, 340);
        EXPECT_TRUE(e.modifiers & cmdKey);
    }
    // btnState is set while the button is up, so a clear bit on the mouse down means pressed.
    EXPECT_FALSE(events[0].modifiers & btnState); // the button is down
    Point mouse;
    GetGlobalMouse(&mouse);
    EXPECT_EQ(mouse.h, 340);
}

TEST_F(Presenter, KeysCarryTheirCodeAndTheLayoutsCharacter) {
    struct Case {
        UInt16 key;
        EventModifiers modifiers;
        // The key code sits in the second byte and the character in the lowest: key 0x18 with '='
        // (0x3D) gives 0x183D.
        UInt32 message;
    };
    const Case cases[] = {
        {0x18, cmdKey, 0x183D},           // '=' stays '=' under Command
        {0x18, shiftKey, 0x182B},         // '+'
        {0x00, 0, 0x0061},                // 'a'
        {0x2F, cmdKey, 0x2F2E},           // Command-period
    };
    for (const Case& c : cases) {
        HeadlessPresenter::PressKey(c.key, c.modifiers);
        std::vector<EventRecord> events = Drain();
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[0].what, keyDown);
        EXPECT_EQ(events[1].what, keyUp);
        EXPECT_EQ(events[0].message, c.message);
        // The mouse button is up while keys are pressed, so btnState may be set and is masked out
        // before the modifiers are compared.
        EXPECT_EQ(events[0].modifiers & ~btnState, c.modifiers);
    }
}

TEST_F(Presenter, BeepsAreCounted) {
    // The count may already include beeps from earlier cases in the same process, so the
    // difference is checked and not the total.
    UInt32 before = HeadlessPresenter::BeepCount();
    SysBeep(3);
    SysBeep(3);
    EXPECT_EQ(HeadlessPresenter::BeepCount() - before, 2u);
}

TEST_F(Presenter, ActivationComesAsResumeAndSuspendEvents) {
    ASSERT_EQ(HeadlessPresenter::SetApplicationActive(false), noErr);
    ASSERT_EQ(HeadlessPresenter::SetApplicationActive(true), noErr);
    std::vector<EventRecord> events = Drain();
    ASSERT_EQ(events.size(), 2u);
    // The top byte 0x01 marks a suspend or resume event and the lowest bit tells them apart: 0 for
    // suspend, 1 for resume.
    EXPECT_EQ(events[0].message, 0x01000000u);
    EXPECT_EQ(events[1].message, 0x01000001u);
}

// A small window painted through its port, dumped and compared pixel by
// pixel with the golden picture by ImageMagick.
TEST_F(Presenter, APaintedWindowDumpsAsItsGolden) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 112, 116});
    SetPortWindowPort(w);
    RGBColor red{0xFFFF, 0, 0}, blue{0, 0, 0xFFFF};
    // In a window 16 wide and 12 high, the red block covers columns 2 to 7 and the blue one
    // columns 9 to 15, down to the bottom-right corner. Column 8 stays unpainted between them.
    Rect left{2, 2, 10, 8}, right{4, 9, 12, 16};
    RGBForeColor(&red);
    PaintRect(&left);
    RGBForeColor(&blue);
    PaintRect(&right);
    RGBColor black{0, 0, 0};
    RGBForeColor(&black);

    // The process id in the name keeps test processes that run side by side from overwriting each
    // other's dump.
    std::filesystem::path dump = std::filesystem::temp_directory_path() /
                                 ("kavor-window-" + std::to_string(getpid()) + ".png");
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(w, dump.c_str()), noErr);
    EXPECT_EQ(HeadlessPresenter::DumpWindowPNG(nullptr, dump.c_str()), errInvalidWindowRef);
    EXPECT_EQ(HeadlessPresenter::DumpWindowPNG(w, "/nonexistent/folder/w.png"), ioErr);
    // Asked only after the dump calls, so their results are checked even where ImageMagick is
    // missing. GTEST_SKIP returns at once, hence the removal here as well as below.
    if (!golden::HaveCompare()) {
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    std::string goldenPath = kavortest::SourceDir() + "/tests/platform/carbon/golden/painted-window.png";
    golden::Comparison result = golden::Compare(goldenPath, dump);
    std::filesystem::remove(dump);
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
