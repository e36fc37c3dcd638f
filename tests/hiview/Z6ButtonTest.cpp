// The image button: hits within the shape of its click mask or active image,
// the picture of each state, commands while held, at pressed-state changes
// and on mouse-down, the sticky press, rollover and the caption. Clicks go
// through the headless presenter and the event loop on the virtual clock; a
// hand among the periodicals moves and releases the mouse while the button
// tracks it.
#include "HIViewFixture.h"
#include "WindowGolden.h"

#include "base/Clock.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/views/ControlDefinitions.h"
#include "corefoundation/CFBundle.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/skin/CZ6Button.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TContainerView.h"
#include "src/hiview/skin/UCGImagePool.h"
#include "src/hiview/skin/Z6Button.h"

#include <cairo.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr UInt32 kButtonCommand = 'bCmd';
constexpr UInt32 kTrackCommand = 'trak';
constexpr UInt32 kHiliteCommand = 'hili';
// Smaller than the 30 by 30 frame MakeButton gives, which leaves a strip inside the frame but
// beyond the picture for the tests to probe.
constexpr int kSide = 20;

struct Colour {
    double r, g, b;
};
constexpr Colour kRed{1, 0, 0}, kGreen{0, 1, 0}, kBlue{0, 0, 1}, kGrey{0.5, 0.5, 0.5}, kNavy{0, 0, 0.4};

// What one PNG holds: a background (alpha 0 for none) and rectangles over it.
struct Fill {
    double x, y, w, h;
    Colour colour;
};

std::filesystem::path ResourcesFolder() {
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(CFBundleGetMainBundle());
    UInt8 path[4096] = {};
    CFURLGetFileSystemRepresentation(url, true, path, sizeof path);
    // A Copy function hands over a reference, so it is released here once the path has been taken
    // out.
    CFRelease(url);
    return reinterpret_cast<char*>(path);
}

// The folder of this run's pictures, inside the bundle's resources.
std::string Folder() { return "z6button-" + std::to_string(getpid()); }

// A new ARGB surface starts fully transparent, so whatever no rectangle covers keeps alpha 0.
// Rectangles are painted in order, later ones over earlier ones, and are clipped to the surface: a
// Whole of 20 by 20 simply fills a 5 by 5 picture. The run's folder must already exist.
void WritePNG(const std::string& file, std::vector<Fill> fills, int width = kSide, int height = kSide) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    for (const Fill& f : fills) {
        cairo_set_source_rgb(cr, f.colour.r, f.colour.g, f.colour.b);
        cairo_rectangle(cr, f.x, f.y, f.w, f.h);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, (ResourcesFolder() / Folder() / file).c_str());
    cairo_surface_destroy(surface);
}

Fill Whole(Colour c) { return Fill{0, 0, kSide, kSide, c}; }

// The title that makes a button load the pictures "<name>.*.png" of this run.
TCFString Title(const char* name) { return TCFString((Folder() + "/" + name).c_str()); }

// Moves and releases the mouse, at ticks counted from its making, while the
// program holds the event loop in a tracking loop of its own.
class Hand : public LPeriodical {
public:
    // Steps must be in order of their ticks, because SpendTime stops at the first one that is not
    // yet due.
    struct Step {
        UInt32 tick;
        Point where;
        bool release;
    };

    // StartRepeating comes last, when the steps and the starting tick are already set for
    // SpendTime to use.
    explicit Hand(std::vector<Step> steps) : fSteps(std::move(steps)), fStart(TickCount()) { StartRepeating(); }

    void SpendTime(const EventRecord&) override {
        // Plays each step that is due, so a late pass catches up: at tick 45, steps for 40 and 43
        // both run. The subtraction is unsigned and stays right if the tick count wraps round.
        while (fNext < fSteps.size() && TickCount() - fStart >= fSteps[fNext].tick) {
            // The index moves on before the step is played, so a nested call would not play it
            // twice.
            const Step& step = fSteps[fNext++];
            if (step.release)
                HeadlessPresenter::MouseUp(step.where);
            else
                HeadlessPresenter::MoveMouse(step.where);
        }
    }
    UInt32 Start() const { return fStart; }

private:
    std::vector<Step> fSteps;
    size_t fNext = 0;
    UInt32 fStart;
};

// A command as the window heard it: its id, when, and the button's hilite
// at that moment.
struct Heard {
    UInt32 command;
    UInt32 tick;
    ControlPartCode hilite;
};

// Each test makes a button in the fixture's window, drives it through mouse events or setters, and
// reads back the commands in fHeard, the control's hilite and the pixels drawn. fButton is the
// button at hand: HearCommand, Global and PixelAt work on it, so MakeButton must come before them.
class Z6ButtonTest : public HIViewTest {
protected:
    // The pictures do not change between tests, so they are written once for the suite. The
    // process id in the folder's name keeps runs going on at the same time apart.
    static void SetUpTestSuite() {
        std::filesystem::create_directories(ResourcesFolder() / Folder());
        // Dark inside a transparent margin, with a white spot: the margin
        // counts as dark, the spot as light.
        WritePNG("Margins.active.png", {{4, 4, 12, 12, kNavy}, {8, 8, 2, 2, {1, 1, 1}}});
        // The mask's dark quarter is the top-left one only, so a picture
        // upside down or mirrored shows.
        WritePNG("Masked.active.png", {Whole(kNavy)});
        WritePNG("Masked.rollover.png", {Whole(kGreen)});
        WritePNG("Masked.clickmask.png", {Whole({1, 1, 1}), {0, 0, 10, 10, {0, 0, 0}}});
        // States has no disabled picture, which lets the tests see the fallback to the active one;
        // Full has a picture for each state.
        WritePNG("States.active.png", {Whole(kRed)});
        WritePNG("States.rollover.png", {Whole(kGreen)});
        WritePNG("States.mousedown.png", {Whole(kBlue)});
        WritePNG("Full.active.png", {Whole(kRed)});
        WritePNG("Full.rollover.png", {Whole(kGreen)});
        WritePNG("Full.mousedown.png", {Whole(kBlue)});
        WritePNG("Full.disabled.png", {Whole(kGrey)});
        // A state picture of another size is drawn to the active one's.
        WritePNG("Scaled.active.png", {Whole(kRed)});
        WritePNG("Scaled.mousedown.png", {Whole(kBlue)}, 5, 5);
        WritePNG("Tiny.active.png", {Whole(kRed)}, 3, 3);
    }
    static void TearDownTestSuite() {
        // Empties the pool before the files go, so that images loaded from this run's folder do
        // not stay behind in it.
        UCGImagePool::Flush();
        std::filesystem::remove_all(ResourcesFolder() / Folder());
    }

    void SetUp() override {
        HIViewTest::SetUp();
        SelectWindow(fWindow);
        Pump();
        // Global adds this origin to points in the window, so the window must stay where it is for
        // the rest of the test.
        GetWindowBounds(fWindow, kWindowContentRgn, &fContentRect);
        static const EventTypeSpec kCommand{kEventClassCommand, kEventCommandProcess};
        fUPP = NewEventHandlerUPP(HearCommand);
        InstallEventHandler(GetWindowEventTarget(fWindow), fUPP, 1, &kCommand, this, &fHandler);
    }
    void TearDown() override {
        // The handler still refers to the UPP and to this fixture, so it is removed before either
        // goes away.
        RemoveEventHandler(fHandler);
        DisposeEventHandlerUPP(fUPP);
        fButton = CHIView::Null;
        HIViewTest::TearDown();
    }

    static OSStatus HearCommand(EventHandlerCallRef, EventRef event, void* data) {
        auto* self = static_cast<Z6ButtonTest*>(data);
        HICommandExtended command{};
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof command, nullptr, &command);
        // The hilite is read while the command is being delivered, because by the time the event
        // loop returns the button may already have changed it again.
        self->fHeard.push_back(Heard{command.commandID, TickCount(), GetControlHilite(self->fButton)});
        return noErr;
    }

    static void Pump() {
        EventRecord event{};
        // Ten passes whether or not an event comes back. When a press is waiting, the button's
        // whole tracking loop runs inside one of these calls.
        for (int i = 0; i < 10; ++i) WaitNextEvent(everyEvent, &event, 0, nullptr);
    }

    // A button at (10, 10) of the content, 30 by 30, titled after the pictures.
    Z6Button* MakeButton(const char* name) {
        // Replaces the handle without removing the earlier button, so loops that make several take
        // each one out and release it themselves. The title is set after the view exists, and
        // setting it is what loads the pictures.
        fButton = MakeView<Z6Button>(Rect4(10, 10, 30, 30));
        fButton.SetTitle(Title(name));
        SetControlCommandID(fButton, kButtonCommand);
        return GetTViewFromControl<Z6Button>(fButton, true);
    }

    // A point of the button as the screen sees it.
    Point Global(int x, int y) const {
        // Converts from the button to the window, then adds the content's origin on screen. With
        // the button at (10, 10), Inside's (5, 5) ends up 15 right of and 15 below that origin.
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, fButton, nullptr);
        return Point{SInt16(fContentRect.top + p.y), SInt16(fContentRect.left + p.x)};
    }
    Point Inside() const { return Global(5, 5); }
    // Well beyond the 30 by 30 frame.
    Point Outside() const { return Global(100, 100); }

    RGBColor PixelAt(int x, int y) {
        // Draws first, so the pixel shows the button's present state and not what was last drawn.
        HIViewRender(HIViewGetRoot(fWindow));
        HIPoint p = CGPointMake(x, y);
        HIViewConvertPoint(&p, fButton, nullptr);
        return GetPortPixel(GetWindowPort(fWindow), SInt16(p.x), SInt16(p.y));
    }

    // Presses at the point and lets the hand do the rest.
    UInt32 PressWith(std::vector<Hand::Step> steps, Point at) {
        // Made before the mouse goes down, so its ticks count from the press, and kept alive while
        // Pump runs the tracking. The steps need a release at the end, since nothing else here
        // lets the button go.
        Hand hand(std::move(steps));
        HeadlessPresenter::MouseDown(at);
        Pump();
        return hand.Start();
    }

    std::vector<UInt32> Commands() const {
        std::vector<UInt32> ids;
        for (const Heard& h : fHeard) ids.push_back(h.command);
        return ids;
    }

    Rect fContentRect{};
    EventHandlerUPP fUPP = nullptr;
    EventHandlerRef fHandler = nullptr;
    CHIView fButton;
    std::vector<Heard> fHeard;
};

bool Same(const RGBColor& pixel, const Colour& c) {
    // Components run from 0 to 65535. The margin of 0.02 takes in the rounding of 8-bit pictures:
    // grey 0.5 stored as 128 of 255 reads back as about 0.502.
    auto near = [](UInt16 v, double want) { return std::abs(v / 65535.0 - want) < 0.02; };
    return near(pixel.red, c.r) && near(pixel.green, c.g) && near(pixel.blue, c.b);
}

TEST_F(Z6ButtonTest, HitsFollowTheShapeOfTheClickMaskOrTheActiveImage) {
    struct Case {
        const char* name;
        int x, y;
        ControlPartCode part;
    } cases[] = {
        {"Margins", 1, 1, Z6Button::kButtonPart},   // transparent counts as dark
        {"Margins", 10, 5, Z6Button::kButtonPart},  // the dark picture
        {"Margins", 8, 8, kControlNoPart},          // its white spot
        {"Margins", 25, 5, kControlNoPart},         // in the frame, beyond the image
        {"Masked", 2, 2, Z6Button::kButtonPart},    // the mask's dark quarter
        {"Masked", 2, 15, kControlNoPart},          // bottom-left, white in the mask
        {"Masked", 15, 2, kControlNoPart},          // top-right
        {"Masked", 15, 15, kControlNoPart},
        {"Missing", 5, 5, kControlNoPart},          // no picture, no shape
    };
    for (const Case& c : cases) {
        Z6Button* button = MakeButton(c.name);
        // Adding 0.7 tests a point within the pixel and not its corner: (8, 8) becomes (8.7, 8.7),
        // still inside the white spot that runs from 8 to 10.
        EXPECT_EQ(button->HitTest(CGPointMake(c.x + 0.7, c.y + 0.7)), c.part) << c.name << " " << c.x << "," << c.y;
        // Out of the window and released, or the next button would be made on top of this one.
        fButton.RemoveFromSuperview();
        CFRelease(fButton.Get());
    }
}

TEST_F(Z6ButtonTest, EachStateDrawsItsPictureAndFallsBackToTheActiveOne) {
    // Hilite 10 is pressed and 0 is not. The rows fix the order of precedence: a disabled or
    // inactive button shows its disabled picture even when rolled over, and a press wins over
    // rollover.
    struct Case {
        const char* name;
        bool rolledOver;
        ControlPartCode hilite;
        bool enabled, active;
        Colour expected;
    } cases[] = {
        {"States", false, 0, true, true, kRed},
        {"States", true, 0, true, true, kGreen},
        {"States", false, 10, true, true, kBlue},
        {"States", true, 10, true, true, kBlue},
        // Disabled without a picture of its own: the active one, not the rollover.
        {"States", true, 0, false, true, kRed},
        {"Full", true, 0, false, true, kGrey},
        {"Full", false, 0, true, false, kGrey},
        {"Scaled", false, 10, true, true, kBlue},
    };
    for (const Case& c : cases) {
        Z6Button* button = MakeButton(c.name);
        button->SetRollOvered(c.rolledOver);
        fButton.Hilite(c.hilite);
        fButton.SetEnabled(c.enabled);
        fButton.SetActive(c.active);
        std::string label = std::string(c.name) + " rolled " + std::to_string(c.rolledOver) + " hilite " +
                            std::to_string(c.hilite) + " enabled " + std::to_string(c.enabled) + " active " +
                            std::to_string(c.active);
        EXPECT_TRUE(Same(PixelAt(2, 2), c.expected)) << label;
        // The point (18, 18) would miss a 5 by 5 picture drawn at its own size, so it proves that
        // Scaled's is stretched.
        EXPECT_TRUE(Same(PixelAt(kSide - 2, kSide - 2), c.expected)) << label << ": drawn at the active size";
        // The point (22, 2) lies within the frame, so it would catch a picture stretched to the
        // frame's 30 by 30.
        EXPECT_FALSE(Same(PixelAt(kSide + 2, 2), c.expected)) << label << ": nothing beyond the image";
        fButton.RemoveFromSuperview();
        CFRelease(fButton.Get());
    }
}

TEST_F(Z6ButtonTest, ANewTitleLoadsItsOwnPictures) {
    MakeButton("States");
    EXPECT_TRUE(Same(PixelAt(2, 2), kRed));
    // The same button gets a name without files, and must drop both the picture and the hit shape
    // it had.
    fButton.SetTitle(Title("Missing"));
    EXPECT_FALSE(Same(PixelAt(2, 2), kRed)) << "a button without pictures draws nothing";
    EXPECT_EQ(GetTViewFromControl<Z6Button>(fButton, true)->HitTest(CGPointMake(2, 2)), kControlNoPart);
}

TEST_F(Z6ButtonTest, RegionsAndOptimalSizeFollowTheActiveImage) {
    // The structure region follows the picture when that is big enough and otherwise falls back to
    // the frame. The optimal size is the picture's in either case, so Tiny has a structure of 30
    // by 30 but asks for 3 by 3.
    struct Case {
        const char* name;
        Rect structure;
        HISize optimal;
    } cases[] = {
        {"States", {0, 0, kSide, kSide}, {kSide, kSide}},
        {"Tiny", {0, 0, 30, 30}, {3, 3}},  // too small to be a structure of its own
        {"Missing", {0, 0, 30, 30}, {0, 0}},
    };
    for (const Case& c : cases) {
        Z6Button* button = MakeButton(c.name);
        StRegion region;
        Rect box;
        ASSERT_EQ(button->GetRegion(kControlStructureMetaPart, region), noErr);
        GetRegionBounds(region, &box);
        EXPECT_EQ(box.bottom, c.structure.bottom) << c.name;
        EXPECT_EQ(box.right, c.structure.right) << c.name;
        ASSERT_EQ(button->GetRegion(kControlContentMetaPart, region), noErr);
        GetRegionBounds(region, &box);
        // The content region keeps the width of the frame, whatever the picture.
        EXPECT_EQ(box.right, 30) << c.name;
        HISize size{};
        // Starts at 1, so the 0 expected below shows that the call wrote it.
        float baseline = 1;
        button->GetOptimalSize(&size, &baseline);
        EXPECT_EQ(size.width, c.optimal.width) << c.name;
        EXPECT_EQ(size.height, c.optimal.height) << c.name;
        EXPECT_EQ(baseline, 0) << c.name;
        fButton.RemoveFromSuperview();
        CFRelease(fButton.Get());
    }
}

TEST_F(Z6ButtonTest, ThePointerOverTheShapeRollsTheButtonOver) {
    Z6Button* button = MakeButton("Masked");
    EventRecord ignored;
    // The points are worked out from fButton, so the table has to follow MakeButton. It goes in,
    // out within the frame, in again and out altogether, to show that leaving the mask counts as
    // leaving the button.
    struct Step {
        Point where;
        bool rolledOver;
    } steps[] = {{Global(3, 3), true}, {Global(15, 15), false}, {Global(4, 2), true}, {Outside(), false}};
    for (const Step& s : steps) {
        HeadlessPresenter::MoveMouse(s.where);
        // The mask of 0 asks for no event; the call is there to let the loop notice that the mouse
        // has moved.
        EventAvail(0, &ignored);
        EXPECT_EQ(button->IsRolledOver(), s.rolledOver) << s.where.h << "," << s.where.v;
        EXPECT_TRUE(Same(PixelAt(2, 2), s.rolledOver ? kGreen : kNavy));
    }
}

TEST_F(Z6ButtonTest, APlainButtonIsHitWhereItIsReleased) {
    MakeButton("States");
    HeadlessPresenter::Click(Inside());
    Pump();
    EXPECT_EQ(Commands(), std::vector<UInt32>{kButtonCommand});
    // By the time a plain button's command arrives, the press has already been undone.
    EXPECT_EQ(fHeard[0].hilite, 0);
}

TEST_F(Z6ButtonTest, HeldTheTrackCommandRepeatsEveryPassAndTheReleaseMakesNoHit) {
    Z6Button* button = MakeButton("States");
    button->SetTrackCommand(kTrackCommand);
    EXPECT_EQ(button->GetTrackCommandDelay(), 30u);
    // Passes come one a tick. The first command is due at tick 30 and the release comes at 40, so
    // ticks 30 to 39 give ten.
    UInt32 start = PressWith({{40, Inside(), true}}, Inside());
    ASSERT_EQ(fHeard.size(), 10u) << "one a pass from the 30th tick to the release";
    for (size_t i = 0; i < fHeard.size(); ++i) {
        // Checking the id of each one also shows that no button command slipped in with the
        // release.
        EXPECT_EQ(fHeard[i].command, kTrackCommand);
        EXPECT_EQ(fHeard[i].tick - start, 30 + i);
    }
    EXPECT_EQ(GetControlHilite(fButton), 0);
}

// A hold scripted by the hand, with the commands the window hears, the
// button's hilite as each arrives, and the hilite left at the end.
struct HoldCase {
    const char* what;
    UInt32 trackCommand, hiliteCommand;
    bool sticky;
    // tick, 'o'ut / 'i'n / 'r'elease where the mouse is
    std::vector<std::pair<UInt32, char>> steps;
    std::vector<std::pair<UInt32, ControlPartCode>> heard;
    ControlPartCode finalHilite;
};

TEST_F(Z6ButtonTest, HiliteCommandsAndStickyPressesFollowTheHold) {
    // The delay of 30 ticks decides each row. In the first the command goes out at 30 pressed, at
    // 40 on leaving, at 50 on return and at 60 on release, and no button command follows. In the
    // second everything is over by tick 25, so it is an ordinary hit. In the last the hilite
    // command at 30 means the release at 35 does not leave the sticky button pressed.
    const HoldCase cases[] = {
        {"hilite command, out and back after the delay", 0, kHiliteCommand, false,
         {{40, 'o'}, {50, 'i'}, {60, 'r'}},
         {{kHiliteCommand, 10}, {kHiliteCommand, 0}, {kHiliteCommand, 10}, {kHiliteCommand, 0}}, 0},
        {"hilite command, out and back before the delay", 0, kHiliteCommand, false,
         {{10, 'o'}, {20, 'i'}, {25, 'r'}}, {{kButtonCommand, 0}}, 0},
        {"hilite command, released outside before the delay", 0, kHiliteCommand, false,
         {{10, 'o'}, {20, 'r'}}, {}, 0},
        {"sticky, released inside", 0, 0, true, {{5, 'r'}}, {{kButtonCommand, 10}}, 10},
        {"sticky, released outside", 0, 0, true, {{3, 'o'}, {5, 'r'}}, {}, 0},
        {"sticky that sent its hilite command", 0, kHiliteCommand, true, {{35, 'r'}},
         {{kHiliteCommand, 10}, {kHiliteCommand, 0}}, 0},
    };
    for (const HoldCase& c : cases) {
        Z6Button* button = MakeButton("States");
        button->SetTrackCommand(c.trackCommand);
        button->SetHiliteCommand(c.hiliteCommand);
        button->SetIsSticky(c.sticky);
        EXPECT_EQ(button->GetHiliteCommandDelay(), 30u);
        std::vector<Hand::Step> steps;
        Point where = Inside();
        for (auto [tick, what] : c.steps) {
            // A release keeps the place of the step before it, or Inside when there is none, so
            // {10, 'o'}, {20, 'r'} lets go outside.
            if (what != 'r') where = what == 'o' ? Outside() : Inside();
            steps.push_back(Hand::Step{tick, where, what == 'r'});
        }
        fHeard.clear();
        PressWith(steps, Inside());
        // The ticks are dropped here: the rows compare the order of the commands and the hilite
        // with each.
        std::vector<std::pair<UInt32, ControlPartCode>> heard;
        for (const Heard& h : fHeard) heard.emplace_back(h.command, h.hilite);
        EXPECT_EQ(heard, c.heard) << c.what;
        EXPECT_EQ(GetControlHilite(fButton), c.finalHilite) << c.what;
        // The step before the release tells where the pointer ended; with fewer than two steps it
        // never left. A button no longer pressed then shows green under the pointer and red
        // without it, so {3, 'o'}, {5, 'r'} ends red.
        bool over = c.steps.size() < 2 || c.steps[c.steps.size() - 2].second == 'i';
        EXPECT_TRUE(Same(PixelAt(2, 2), c.finalHilite == 10 ? kBlue : over ? kGreen : kRed)) << c.what;
        fButton.RemoveFromSuperview();
        CFRelease(fButton.Get());
    }
}

TEST_F(Z6ButtonTest, ImmediateActionSendsOnMouseDownWithinTheShape) {
    Z6Button* button = MakeButton("Masked");
    button->SetImmediateAction(true);
    HeadlessPresenter::MouseDown(Global(12, 12));  // in the frame, outside the mask
    Pump();
    // Ends the first press before the second begins, although it sent nothing.
    HeadlessPresenter::MouseUp(Global(12, 12));
    Pump();
    EXPECT_TRUE(fHeard.empty());

    HeadlessPresenter::MouseDown(Global(3, 3));
    Pump();
    // No mouse-up has been posted yet, so the command can only have come from the press.
    ASSERT_EQ(Commands(), std::vector<UInt32>{kButtonCommand}) << "sent while the button is still down";
    EXPECT_TRUE(Button());
    EXPECT_EQ(fHeard[0].hilite, 10);
    // Pressed when the command was sent and let go by the time the loop returns, though the mouse
    // is still down.
    EXPECT_EQ(GetControlHilite(fButton), 0);
    HeadlessPresenter::MouseUp(Global(3, 3));
    Pump();
    EXPECT_EQ(fHeard.size(), 1u) << "the release sends nothing more";
}

TEST_F(Z6ButtonTest, TheCaptionIsCentredOnceAndFollowsTheButtonsVisibility) {
    MakeButton("States");
    // The caption below gets the same signature and the next number, 8, and has the same
    // superview; InitializeCaption is to find it from these.
    fButton.SetHIViewID(THIViewID('Btn ', 7));
    Rect bounds{45, 0, 61, 100};
    ControlRef text = nullptr;
    ASSERT_EQ(CreateStaticTextControl(fWindow, &bounds, CFSTR("Caption"), nullptr, &text), noErr);
    CHIView caption(text);
    ASSERT_EQ(caption.GetSuperview(), fButton.GetSuperview());
    caption.SetHIViewID(THIViewID('Btn ', 8));
    CZ6Button handle(fButton);
    ControlFontStyleRec style{};
    // Marks the size as the one field of the style that is set.
    style.flags = kControlUseSizeMask;
    style.size = 18;
    handle.InitializeCaption(true, &style);
    ASSERT_EQ(handle.GetZ6Button()->GetCaption(), caption);
    // The button's left edge of 10, plus half its width of 30, less half the caption's width of
    // 100: -25. The top stays at the 45 it was made with.
    EXPECT_EQ(caption.Frame().origin.x, 10 + 15 - 50);
    EXPECT_EQ(caption.Frame().origin.y, 45);
    ControlFontStyleRec applied{};
    Size size = 0;
    caption.GetData(kControlFontStyleTag, kControlEntireControl, sizeof applied, &size, &applied);
    EXPECT_EQ(applied.size, 18);

    // Moved on purpose, so that centring it a second time would show: it must stay at 5 and not go
    // back to -25.
    caption.MoveBy(30, 0);
    handle.InitializeCaption(true);
    EXPECT_EQ(caption.Frame().origin.x, 10 + 15 - 50 + 30) << "a known caption is left where it is";

    fButton.Hide();
    EXPECT_FALSE(caption.IsVisible());
    fButton.Show();
    EXPECT_TRUE(caption.IsVisible());
}

TEST_F(Z6ButtonTest, OnlyAnImageButtonAnswersItsHandle) {
    MakeButton("States");
    EXPECT_NE(CZ6Button(fButton).GetZ6Button(), nullptr);
    // A view of another class, for which the handle must throw and not return null.
    CHIView other = MakeView<TContainerView>(Rect4(50, 50, 10, 10));
    try {
        CZ6Button(other).GetZ6Button();
        // Reached only when nothing was thrown, and fails the test then.
        ADD_FAILURE() << "no error";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), OSStatus('nilP'));
    }
}

} // namespace

namespace {

// The bundle's own buttons as the main window shows them: one round button
// with a click mask in each state, a disabled one without a disabled picture
// and a pressed one of another kind.
TEST_F(Z6ButtonTest, TheBundlesButtonsInEachState) {
    // Unlike the loops above, this one leaves its views in place, so that a single picture of the
    // window holds the whole table.
    struct Case {
        const char* title;
        CGFloat x;
        bool rolledOver;
        ControlPartCode hilite;
        bool enabled;
    } cases[] = {
        {"Z6Record", 10, false, 0, true}, {"Z6Record", 70, true, 0, true},   {"Z6Record", 130, false, 10, true},
        {"Z6Record", 190, false, 0, false}, {"Z6Help", 250, true, 0, false}, {"Z6Play", 290, false, 10, true},
    };
    for (const Case& c : cases) {
        CHIView view = MakeView<Z6Button>(Rect4(c.x, 20, 48, 48));
        view.SetTitle(TCFString(c.title));
        // Set directly, since the one pointer could not be over several buttons at once.
        GetTViewFromControl<Z6Button>(view, true)->SetRollOvered(c.rolledOver);
        view.Hilite(c.hilite);
        view.SetEnabled(c.enabled);
    }
    ExpectWindowLooksLike(fWindow, "z6-button-states.png");
}

} // namespace
