// Control panes in a framework window: buttons from templates and from code,
// check boxes and radio buttons with their groups, radio group panes, the
// keyboard's press of a button, keys past a focused control, a bevel
// button's menu; clicks go through the headless presenter and the desktop.
#include "src/framework/controls/CButton.h"
#include "src/framework/controls/CCheckBox.h"
#include "src/framework/controls/CGroupButtonEnclosure.h"
#include "src/framework/controls/CIconPane.h"
#include "src/framework/controls/CRadioControl.h"
#include "src/framework/controls/CRadioGroupPane.h"
#include "src/framework/controls/CStdPopupControl.h"

#include "tests/framework/PaneFixture.h"
#include "tests/platform/carbon/TempResourceFile.h"
#include "tests/support/GoldenPicture.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacMemory.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/menus/MenuBar.h"
#include "carbon/views/ControlDefinitions.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"

#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// 700 and 701: a push button and a check box whose templates ask for values
// they do not get; 702: a bevel button keeping its own; 703: a bevel button
// with menu 710; 704: a template cut short.
const char* kSource = R"(
    resource 'CNTL' 700 { bounds 10 10 30 90 proc 0 value 5 min 2 max 9 visible title "Go" }
    resource 'CNTL' 701 { bounds 40 10 60 120 proc 1 value 1 min 0 max 1 visible title "Check" }
    resource 'CNTL' 702 { bounds 70 10 110 50 proc 33 value 0 min 0 max 7 visible }
    resource 'CNTL' 703 { bounds 70 60 110 100 proc 32 value 710 min 0 max 0 visible title "Menu" }
    resource 'MENU' 710 { title "Actions" item "Burn#801" item "Erase#802" item "Plain" }
    resource 'MENU' 720 { title "Speed" item "Maximum#811" item "Slow#812" }
)";

// A disc: an outer and an inner ring, and a track between them.
std::vector<UInt8> DiscIcon() {
    // The picture is 32 rows of 4 bytes, so the last index written below is 31 * 4 + 3 = 127.
    std::vector<UInt8> bits(CIconPane::kIconBytes, 0);
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 32; ++h) {
            // The centre 15.5 lies between pixels 15 and 16, which keeps the rings symmetrical. At
            // v 15, pixel h 1 has r of about 14.5 and is on the outer ring, while h 0 has about
            // 15.51 and falls just outside. The middle band is drawn only right of and above the
            // centre.
            double dh = h - 15.5, dv = v - 15.5, r = std::sqrt(dh * dh + dv * dv);
            bool ring = (r >= 14 && r < 15.5) || (r >= 3 && r < 4.5) || (r >= 9 && r < 10 && dh > 0 && dv < 0);
            // The leftmost pixel is the top bit of its byte: h 10 goes to the second byte of the
            // row with the bit 0x80 >> 2 = 0x20.
            if (ring) bits[v * 4 + h / 8] |= UInt8(0x80 >> (h % 8));
        }
    return bits;
}

// Notes the commands that reach it and the value its sender had then.
class Recorder : public CBureaucrat {
public:
    // The command is not passed on to the base class, so the chain ends here. Reading the watched
    // control at this moment shows whether its value changed before or after the command was sent.
    void DoCommand(long command) override {
        commands.push_back(command);
        if (watched) values.push_back(watched->GetValue());
    }
    void DoKeyDown(char theChar, Byte, EventRecord*) override { keys.push_back(theChar); }
    std::vector<long> commands;
    std::vector<short> values;
    std::vector<char> keys;
    // Not owned. While it is null, commands are noted but values stays empty.
    CControl* watched = nullptr;
};

// A clock that notes each wait and the hilite of a control during it.
class WatchingClock : public VirtualClock {
public:
    // The hilite is read before the time passes, so it is what a user would see during the wait.
    // With no control set, -1 stands in its place.
    void Sleep(std::int64_t nanos) override {
        waits.push_back({nanos, control ? GetControlHilite(control) : ControlPartCode(-1)});
        VirtualClock::Sleep(nanos);
    }
    struct Wait {
        std::int64_t nanos;
        ControlPartCode hilite;
    };
    std::vector<Wait> waits;
    ControlRef control = nullptr;
};

// A one-line text field as a control pane: it takes the keyboard focus.
class FieldControl : public CControl {
public:
    FieldControl(CView* enclosure, CBureaucrat* supervisor) {
        // IPane has to come first, since the lines below use the frame and the port of the pane to
        // place the control.
        IPane(enclosure, supervisor, 120, 22, 10, 150, sizFIXEDSTICKY, sizFIXEDSTICKY);
        Rect bounds;
        FrameToWindR(&fFrame, &bounds);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failure
        // here is recorded and the construction goes on.
        EXPECT_EQ(CreateEditUnicodeTextControl(GetWindowFromPort(fMacPort), &bounds, CFSTR("ab"), false, nullptr,
                                               &fMacControl),
                  noErr);
        HoldMacView();
    }
    std::string Text() const {
        CFStringRef text = nullptr;
        GetControlData(fMacControl, kControlEntireControl, kControlEditTextCFStringTag, sizeof text, &text, nullptr);
        // The string that GetControlData hands out belongs to the caller; adopting it releases it
        // when this function ends.
        TCFString owned = TCFString::Adopt(text);
        char buffer[64];
        return owned.UTF8(sizeof buffer - 1, buffer);
    }
};

// A scroll bar as a plain control pane: notes the thumb moves it is told of.
class BarControl : public CControl {
public:
    BarControl(CView* enclosure, CBureaucrat* supervisor) {
        IPane(enclosure, supervisor, 100, 16, 10, 120, sizFIXEDSTICKY, sizFIXEDSTICKY);
        SetWantsClicks(true);
        Rect bounds;
        FrameToWindR(&fFrame, &bounds);
        // A Pascal string whose length byte is zero, which is an empty title.
        const UInt8 noTitle[1] = {0};
        // The bar runs from 0 to 100 and starts at 0, so the first movement of the thumb reports a
        // delta equal to the new value.
        fMacControl = NewControl(GetWindowFromPort(fMacPort), &bounds, noTitle, true, 0, 0, 100, scrollBarProc, 0);
    }
    void DoThumbDragged(short delta) override { deltas.push_back(delta); }
    std::vector<short> deltas;
};

// The resource file is compiled once for a suite and opened again for each test. Fixtures derived
// from this one are suites of their own, so each compiles its own copy into a new folder and
// sFolder is set anew.
class ControlTest : public panes::PanesTest {
protected:
    static void SetUpTestSuite() {
        namespace fs = std::filesystem;
        std::string pattern = (fs::temp_directory_path() / "kavor-controls-XXXXXX").string();
        // mkdtemp replaces the X characters in the string itself, so the folder's real name can be
        // taken from pattern only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        sFolder = pattern;
        // The stream is a temporary and closes at the end of this statement, so the source is
        // complete on disk before the compiler is started.
        std::ofstream(sFolder + "/controls.rez", std::ios::binary) << kSource;
        std::string command = std::string("'") + kavortest::BinaryDir() + "/tools/rezc/rezc' -o '" + sFolder + "/controls.rsrc' '" +
                              sFolder + "/controls.rez'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(sFolder); }

    void SetUp() override {
        panes::PanesTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((sFolder + "/controls.rsrc").c_str(), 1, &fResources), noErr);
        fWindow = Window();
    }
    void TearDown() override {
        // The windows and their panes go first, while the resources that their controls and menus
        // came from are still open.
        fRoot.reset();
        // fResources starts as -1, so nothing is closed when SetUp stopped before the file was
        // open.
        if (fResources > 0) CloseResFile(fResources);
        panes::PanesTest::TearDown();
    }

    // A click at a point of the window's content, dispatched as the
    // switchboard does; the next pop-up menu answers item when one is given.
    void Click(Point local, MenuID menu = 0, MenuItemIndex item = 0) {
        // The choice must be waiting before the click, because a pop-up menu is answered while
        // DispatchClick is still running.
        if (menu) carbon_internal::QueueMenuChoice(menu, item);
        Rect content;
        GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
        // The presenter takes screen points, so the content's corner is added: with the content at
        // top 60, a local v of 50 becomes 110.
        HeadlessPresenter::Click(Point{short(content.top + local.v), short(content.left + local.h)});
        EventRecord e;
        while (GetNextEvent(mDownMask | mUpMask, &e)) {
            if (e.what == mouseDown) {
                // The event is stored only after its dispatch, so code that runs inside the
                // dispatch still finds the previous click in gLastMouseDown.
                fDesktop->DispatchClick(&e);
                gLastMouseDown = e;
            } else {
                gLastMouseUp = e;
            }
        }
        // Runs until MenuSelect reports no choice, so that one the click left unused does not
        // answer a menu opened later in the test.
        while (MenuSelect(Point{0, 0}) != 0) {
        }
    }
    // The middle of a pane, in window coordinates.
    static Point Middle(CPane* pane) {
        // The frame is in the pane's own long coordinates; FrameToWindR turns it into the
        // window's, which is what Click expects.
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)};
    }
    // The leftmost part of a check box or radio button: its mark.
    static Point Mark(CPane* pane) {
        Point p = Middle(pane);
        LongRect frame;
        pane->GetFrame(&frame);
        Rect r;
        pane->FrameToWindR(&frame, &r);
        // Only the horizontal place changes; vertically the point stays in the middle of the pane.
        p.h = short(r.left + 6);
        return p;
    }

    // The box sits in the test's window unless an enclosure is given, and its commands go to
    // fRecorder in either case. The tests do not delete it but leave it to its enclosure.
    CCheckBox* CheckBox(short v, CView* enclosure = nullptr) {
        auto* box = new CCheckBox;
        box->INewCheckBox(120, 20, 10, v, "Box", true, enclosure ? enclosure : fWindow, &fRecorder);
        return box;
    }
    // Enclosure and supervisor are chosen separately: the enclosure decides which other radios it
    // is grouped with, the supervisor where its command goes.
    CRadioControl* Radio(short v, CView* enclosure = nullptr, CBureaucrat* supervisor = nullptr) {
        auto* radio = new CRadioControl;
        radio->INewRadioControl(120, 20, 10, v, "Radio", true, enclosure ? enclosure : fWindow,
                                supervisor ? supervisor : &fRecorder);
        return radio;
    }

    static inline std::string sFolder;
    short fResources = -1;
    CWindow* fWindow = nullptr;
    Recorder fRecorder;
};

// --- Buttons from templates

struct TemplateCase {
    // The name becomes part of the test's name; the three numbers are what the button should
    // report after IButton, not what the template says.
    const char* name;
    short resID;
    short value, minimum, maximum;
    bool hasMenu;
};

// GoogleTest finds this by its name and prints the case with it; otherwise a failure would show
// the bytes of the struct.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.name; }

class ButtonTemplateTest : public ControlTest, public ::testing::WithParamInterface<TemplateCase> {};

// Template 700 asks for value 5 between 2 and 9, yet the button must report 0 between 0 and 1.
// Bevel button 702 keeps its 0 to 7. In 703 the value 710 names a menu, so it must turn up as
// GetMenu and not as a value.
TEST_P(ButtonTemplateTest, OnlyBevelButtonsKeepTheTemplatesValues) {
    const TemplateCase& c = GetParam();
    auto* button = new CButton;
    button->IButton(c.resID, fWindow, &fRecorder);
    EXPECT_EQ(button->GetValue(), c.value);
    EXPECT_EQ(button->GetMinValue(), c.minimum);
    EXPECT_EQ(button->GetMaxValue(), c.maximum);
    EXPECT_EQ(button->GetMenu() != nullptr, c.hasMenu);
    LongRect frame;
    button->GetFrame(&frame);
    Rect inWindow;
    button->FrameToWindR(&frame, &inWindow);
    // The control's bounds and the converted frame are both in window coordinates, so they can be
    // compared edge by edge.
    Rect bounds;
    GetControlBounds(button->GetMacControl(), &bounds);
    EXPECT_EQ(panes::EdgesOf(bounds), panes::EdgesOf(inWindow)) << "the control lies at the pane";
}

// The last argument turns the case's name into the end of the test's name, so names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Templates, ButtonTemplateTest,
                         ::testing::Values(TemplateCase{"push_button", 700, 0, 0, 1, false},
                                           TemplateCase{"check_box", 701, 0, 0, 1, false},
                                           TemplateCase{"bevel", 702, 0, 0, 7, false},
                                           TemplateCase{"menu_bevel", 703, 0, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ControlTest, TemplateTitleAndPlaceComeFromTheResource) {
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    char buffer[16];
    EXPECT_STREQ(button->GetTitle().UTF8(sizeof buffer - 1, buffer), "Go");
    EXPECT_EQ(button->GetHPlace(), 10);
    EXPECT_EQ(button->GetVPlace(), 10);
    EXPECT_TRUE(button->IsVisible());
}

TEST_F(ControlTest, MissingOrShortTemplateFails) {
    TempResourceFile shortOne;
    // Twenty bytes are too few: the fixed part of a control template takes 22 before the title
    // begins. This file is closed again when the test body ends.
    shortOne.AddBytes('CNTL', 704, std::vector<UInt8>(20));
    // Id 705 exists in no file the test opens, and 704 exists but is cut short, so the two ways to
    // fail are both tried.
    for (short id : {705, 704}) {
        auto* button = new CButton;
        EXPECT_THROW(button->IButton(id, fWindow, &fRecorder), LException) << id;
        // The test deletes the button itself, so the destructor must also cope with a button that
        // never got its control.
        delete button;
    }
}

// --- Clicks

TEST_F(ControlTest, ClickedButtonSendsItsCommand) {
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    button->SetClickCmd(900);
    Click(Middle(button));
    EXPECT_EQ(fRecorder.commands, std::vector<long>{900});
}

TEST_F(ControlTest, CheckBoxClickSwapsTheValueThenSendsItsCommand) {
    CCheckBox* box = CheckBox(40);
    box->SetClickCmd(901);
    // Set before the first click, so that a value is noted for each command. The box starts at 0,
    // and two clicks should therefore give 1 and then 0.
    fRecorder.watched = box;
    Click(Mark(box));
    Click(Mark(box));
    EXPECT_EQ(fRecorder.commands, (std::vector<long>{901, 901}));
    EXPECT_EQ(fRecorder.values, (std::vector<short>{1, 0})) << "the command sees the new value";
}

TEST_F(ControlTest, RadioButtonThatIsOnSendsNothingWhenClicked) {
    CRadioControl* first = Radio(40);
    CRadioControl* second = Radio(70);
    first->SetClickCmd(902);
    second->SetClickCmd(903);
    Click(Mark(first));
    // The first click turned this radio on, so the second finds it on already and must add no
    // further 902.
    Click(Mark(first));
    EXPECT_EQ(fRecorder.commands, std::vector<long>{902});
    // Turning on the second radio also turns off the first, because both lie directly in the
    // window and so share its group.
    Click(Mark(second));
    EXPECT_EQ(fRecorder.commands, (std::vector<long>{902, 903}));
    EXPECT_EQ(first->GetValue(), 0);
    EXPECT_EQ(second->GetValue(), 1);
}

TEST_F(ControlTest, BevelButtonWithAMenuSendsTheChosenItemsCommand) {
    auto* button = new CButton;
    button->IButton(703, fWindow, &fRecorder);
    // The number after # in a menu item is its command: item 2, Erase, sends 802 and item 1 sends
    // 801. Choosing them out of order shows that the choice decides, not the number of clicks.
    Click(Middle(button), 710, 2);
    Click(Middle(button), 710, 1);
    EXPECT_EQ(fRecorder.commands, (std::vector<long>{802, 801}));
}

// --- Groups

TEST_F(ControlTest, TurningARadioOnTurnsOffTheWindowsOtherRadiosButNoCheckBox) {
    CRadioControl* a = Radio(10);
    CRadioControl* b = Radio(40);
    CCheckBox* box = CheckBox(70);
    // The box is on before the radio is, so that a radio wrongly turning it off would be noticed.
    box->SetValue(1);
    a->SetValue(1);
    EXPECT_EQ(box->GetValue(), 1) << "check boxes are in no group";
    b->SetValue(1);
    EXPECT_EQ(a->GetValue(), 0);
    EXPECT_EQ(b->GetValue(), 1);
    EXPECT_EQ(box->GetValue(), 1);
    // The box has to go to 0 first, as setting the 1 it already has would be no change and would
    // test nothing.
    box->SetValue(0);
    box->SetValue(1);
    EXPECT_EQ(b->GetValue(), 1) << "nor do they turn radios off";
}

TEST_F(ControlTest, SettingTheSameValueOrZeroTellsNoGroup) {
    CRadioControl* a = Radio(10);
    CRadioControl* b = Radio(40);
    a->SetValue(1);
    ControlRef aControl = a->GetMacControl();
    // b is forced on behind the group's back; a's repeated 1 must not turn it off.
    SetControlValue(b->GetMacControl(), 1);
    a->SetValue(1);
    EXPECT_EQ(GetControlValue(b->GetMacControl()), 1);
    // Turning a radio off tells nobody either, so a must still be on. Both values are read from
    // the controls themselves, past the framework.
    b->SetValue(0);
    EXPECT_EQ(GetControlValue(aControl), 1);
}

// Group rules without controls: who turns off when one turns on.
struct GroupCase {
    // The "on" fields describe the button that turns on, the "other" fields a second button under
    // the same enclosure.
    const char* name;
    short onGroup;
    bool onRadio;
    short otherGroup;
    bool otherRadio;
    bool otherTurnsOff;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

// Stands in for a control: it notes that it was told to turn off and changes nothing else. The
// radio flag comes from the test, so a check box can be put in a group, which the real boxes above
// are not.
class Member : public CGroupButton {
public:
    Member(CView* enclosure, short group, bool radio) : CGroupButton(enclosure, group), fRadio(radio) {}
    void TurnOff() override { turnedOff = true; }
    bool IsRadioButton() const override { return fRadio; }
    bool turnedOff = false;

private:
    bool fRadio;
};

// It is a view, so panes can lie in it, and also the place where group buttons register. The
// search up through the enclosures has to recognise the second part in an object it reaches as a
// view.
class Enclosing : public CView, public CGroupButtonEnclosure {};

class GroupRuleTest : public ::testing::TestWithParam<GroupCase> {};

TEST_P(GroupRuleTest, SameNonZeroGroupAndARadioTurnOff) {
    const GroupCase& c = GetParam();
    // Declared first and therefore destroyed last, after the inner view and the two members that
    // refer to it.
    Enclosing enclosure;
    CView inner(&enclosure, nullptr);
    // This member lies one level deeper than the other. The inner view is no group enclosure, so
    // the search has to go past it for the two to meet.
    Member on(&inner, c.onGroup, c.onRadio);
    Member other(&enclosure, c.otherGroup, c.otherRadio);
    EXPECT_EQ(on.GetGroupEnclosure(), &enclosure) << "found up through the enclosures";
    on.TellTurningOn();
    EXPECT_EQ(other.turnedOff, c.otherTurnsOff);
    // The button that turns on shares its own group, so it must be left out when the others are
    // told.
    EXPECT_FALSE(on.turnedOff);
}

// The other turns off when the groups are equal, not zero, and at least one of the two is a radio.
// Two boxes of group 2 match but neither is a radio, so nothing happens; two radios of group 0 are
// equal, but 0 means no group.
INSTANTIATE_TEST_SUITE_P(Rules, GroupRuleTest,
                         ::testing::Values(GroupCase{"radios", 1, true, 1, true, true},
                                           GroupCase{"radio_turns_off_box_of_its_group", 2, true, 2, false, true},
                                           GroupCase{"box_turns_off_radio_of_its_group", 2, false, 2, true, true},
                                           GroupCase{"boxes_of_one_group", 2, false, 2, false, false},
                                           GroupCase{"other_group", 1, true, 2, true, false},
                                           GroupCase{"no_group", 0, true, 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GroupEnclosure, ButtonsOutlivingTheirEnclosureLeaveNothingDangling) {
    // Created with new so that it can go before its members, the reverse of the usual order.
    auto* enclosure = new Enclosing;
    auto member = std::make_unique<Member>(enclosure, 1, true);
    Member other(enclosure, 1, true);
    delete enclosure;
    EXPECT_EQ(member->GetGroupEnclosure(), nullptr);
    // With no enclosure left there is nobody to tell, so the call must do nothing rather than
    // follow an old pointer.
    member->TellTurningOn();
    EXPECT_FALSE(other.turnedOff);
    // The destructor runs here while the enclosure is already gone, so it must not try to take
    // itself off the enclosure's list.
    member.reset();
}

// --- Radio group panes

class RadioGroupPaneTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fPane = new CRadioGroupPane;
        fPane->IRadioGroupPane(fWindow, &fRecorder, 200, 120, 0, 0, sizFIXEDSTICKY, sizFIXEDSTICKY);
        for (short i = 0; i < 3; ++i) {
            // The pane is enclosure and supervisor at once: the radios form a group inside it and
            // not in the window, and their commands go to it first.
            fRadios[i] = Radio(short(10 + 30 * i), fPane, fPane);
            // The ids are 11, 12 and 13. They avoid 0, which GetStationID gives when no radio is
            // chosen.
            fRadios[i]->SetID(11 + i);
        }
    }
    std::vector<short> Values() const {
        std::vector<short> values;
        for (CRadioControl* radio : fRadios) values.push_back(radio->GetValue());
        return values;
    }
    CRadioGroupPane* fPane = nullptr;
    CRadioControl* fRadios[3] = {};
};

TEST_F(RadioGroupPaneTest, LastRadioTurnedOnIsTheStation) {
    EXPECT_EQ(fPane->GetStationID(), 0);
    Click(Mark(fRadios[1]));
    EXPECT_EQ(fPane->GetStationID(), 12);
    fRadios[2]->SetValue(1);
    EXPECT_EQ(fPane->GetStationID(), 13);
    EXPECT_EQ(Values(), (std::vector<short>{0, 0, 1}));
    // Setting the station again must not make the pane turn off its last station, which here is
    // the very same radio.
    fRadios[2]->SetValue(1);
    EXPECT_EQ(Values(), (std::vector<short>{0, 0, 1})) << "the station turned on again stays on";
}

TEST_F(RadioGroupPaneTest, SetStationIDChoosesByViewID) {
    fPane->SetStationID(11);
    EXPECT_EQ(Values(), (std::vector<short>{1, 0, 0}));
    fPane->SetStationID(11);
    EXPECT_EQ(Values(), (std::vector<short>{1, 0, 0})) << "the present station stays on";
    fPane->SetStationID(13);
    EXPECT_EQ(Values(), (std::vector<short>{0, 0, 1}));
    // No radio has the id 99, so the present one is turned off and nothing takes its place.
    fPane->SetStationID(99);
    EXPECT_EQ(Values(), (std::vector<short>{0, 0, 0}));
    EXPECT_EQ(fPane->GetStationID(), 0);
}

TEST_F(RadioGroupPaneTest, StationThatGoesIsForgotten) {
    fPane->SetStationID(12);
    // The radio is deleted directly, behind the pane's back, so its destruction must clear the
    // pane's pointer. The array still holds the old address, which is why Values is not called
    // after this.
    delete fRadios[1];
    EXPECT_EQ(fPane->GetStation(), nullptr);
    EXPECT_EQ(fPane->GetStationID(), 0);
    // The pane must go on working: without the old station cleared, this step would try to turn
    // off a deleted radio.
    fRadios[0]->SetValue(1);
    EXPECT_EQ(fPane->GetStationID(), 11);
}

// --- The keyboard

TEST_F(ControlTest, SimulatedClickShowsTheButtonPressedForEightTicksThenSendsItsCommand) {
    WatchingClock clock;
    // The clock is shared by the whole program and this one lives on the stack, so the test has to
    // put fClock back before it ends.
    SetCurrentClock(&clock);
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    button->SetClickCmd(904);
    // Set only once the control exists; earlier waits would be noted with -1.
    clock.control = button->GetMacControl();
    button->SimulateClick();
    std::int64_t waited = 0;
    // The press may be split into several waits, so the hilite is checked in each and the lengths
    // are added up.
    for (const auto& wait : clock.waits) {
        EXPECT_EQ(wait.hilite, kControlButtonPart);
        waited += wait.nanos;
    }
    // Eight ticks, to the first nanosecond of the eighth.
    EXPECT_EQ(waited, (std::int64_t(CButton::kSimulatedPressTicks) * 1000000000 + 59) / 60);
    EXPECT_EQ(GetControlHilite(button->GetMacControl()), kControlNoPart);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{904});

    button->Deactivate();
    // Without this the waits of the first press would hide whether the second one waited.
    clock.waits.clear();
    button->SimulateClick();
    EXPECT_TRUE(clock.waits.empty());
    EXPECT_EQ(fRecorder.commands, std::vector<long>{904}) << "an inactive button is not pressed";
    // Must come before clock goes out of scope, or the program would be left with a pointer to a
    // dead object.
    SetCurrentClock(&fClock);
}

TEST_F(ControlTest, ReturnEnterAndTabPassAFocusedControlButReachTheChain) {
    auto* field = new FieldControl(fWindow, &fRecorder);
    ASSERT_TRUE(field->SupportsKeyboardFocus());
    ASSERT_EQ(SetKeyboardFocus(fWindow->GetMacWindow(), field->GetMacControl(), kControlFocusNextPart), noErr);
    // The insertion point goes behind the two letters of "ab", so a typed c gives "abc" and not
    // "cab".
    ControlEditTextSelectionRec end{2, 2};
    SetControlData(field->GetMacControl(), kControlEntireControl, kControlEditTextSelectionTag, sizeof end, &end);
    // The character 3 is the Enter key of the keypad, as distinct from Return.
    for (char key : {'\r', '\3', '\t', 'c'}) {
        EventRecord event{keyDown, UInt32(key), 0, Point{0, 0}, 0};
        field->DoKeyDown(key, 0, &event);
    }
    EXPECT_EQ(field->Text(), "abc") << "only the letter went to the field";
    // All four reach the supervisor, the c too, although the field has already taken it.
    EXPECT_EQ(fRecorder.keys, (std::vector<char>{'\r', '\3', '\t', 'c'}));
}

TEST_F(ControlTest, DefaultRingIsSetOnlyOnChange) {
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    button->SetDefault(true);
    // Starts as false, so the true below must have come from the control.
    Boolean ring = false;
    GetControlData(button->GetMacControl(), kControlEntireControl, kControlPushButtonDefaultTag, sizeof ring, &ring,
                   nullptr);
    EXPECT_TRUE(ring);
    EXPECT_TRUE(button->IsDefault());
    ring = false;
    // The ring is taken off in the control directly while the button still counts itself as the
    // default. If SetDefault did not compare with its own state first, the next call would bring
    // the ring back.
    SetControlData(button->GetMacControl(), kControlEntireControl, kControlPushButtonDefaultTag, sizeof ring, &ring);
    button->SetDefault(true);
    GetControlData(button->GetMacControl(), kControlEntireControl, kControlPushButtonDefaultTag, sizeof ring, &ring,
                   nullptr);
    EXPECT_FALSE(ring) << "the same state again does nothing";
}

TEST_F(ControlTest, ThumbDragReportsOnlyAChangeOfValue) {
    auto* bar = new BarControl(fWindow, &fRecorder);
    ASSERT_NE(bar->GetMacControl(), nullptr);
    Rect content;
    GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
    auto drag = [&](short fromH, short toH) {
        // The bar covers h 10 to 110 and v 120 to 136, so v 128 runs along its middle, and h 34
        // has to hit the thumb while the value is 0.
        HeadlessPresenter::Drag(Point{short(content.top + 128), short(content.left + fromH)},
                                Point{short(content.top + 128), short(content.left + toH)});
        EventRecord e;
        while (GetNextEvent(mDownMask | mUpMask, &e))
            if (e.what == mouseDown) fDesktop->DispatchClick(&e);
    };
    drag(34, 34);
    EXPECT_TRUE(bar->deltas.empty()) << "the thumb came back where it was";
    // The first drag left the thumb where it was, so it can be picked up at the same point again.
    drag(34, 60);
    ASSERT_EQ(bar->deltas.size(), 1u);
    // The bar was at 0, so the reported change and the new value must be the same number.
    EXPECT_EQ(bar->deltas[0], bar->GetValue());
    EXPECT_GT(bar->GetValue(), 0);
}

TEST_F(ControlTest, FontStyleNeedsAControl) {
    ControlFontStyleRec style{};
    // The flags say which fields count; here only the size does, and the zeros in the others are
    // not meant as settings.
    style.flags = kControlUseSizeMask;
    style.size = 18;
    // This button was never initialised and so has no control, which is what both calls must
    // report by throwing.
    CButton bare;
    EXPECT_THROW(bare.SetFontStyleRec(style), LException);
    EXPECT_THROW(bare.GetFontStyleRec(&style), LException);
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    button->SetFontStyleRec(style);
    ControlFontStyleRec read{};
    button->GetFontStyleRec(&read);
    EXPECT_EQ(read.size, 18);
}

// --- Showing and activity

TEST_F(ControlTest, ControlFollowsThePanesVisibilityAndActivity) {
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    ControlRef control = button->GetMacControl();
    button->Hide();
    EXPECT_FALSE(IsControlVisible(control));
    button->Show();
    EXPECT_TRUE(IsControlVisible(control));
    button->Deactivate();
    // Being inactive is shown through the control's hilite, which is why activating sets it back
    // to no part.
    EXPECT_EQ(GetControlHilite(control), kControlInactivePart);
    EXPECT_EQ(button->GetHelpBalloonState(), 1);
    button->Activate();
    EXPECT_EQ(GetControlHilite(control), kControlNoPart);
    EXPECT_EQ(button->GetHelpBalloonState(), 0);
}

TEST_F(ControlTest, ControlMovesAndSizesWithItsPane) {
    auto* button = new CButton;
    button->IButton(700, fWindow, &fRecorder);
    button->Place(30, 50, false);
    Rect grow{0, 0, 10, 20};
    // The rectangle holds changes and not places. The template gives 80 by 20; 20 more at the
    // right and 10 at the bottom make 100 by 30, so from h 30, v 50 the edges are 50, 30, 80, 130.
    button->ChangeSize(&grow, false);
    Rect bounds;
    GetControlBounds(button->GetMacControl(), &bounds);
    EXPECT_EQ(panes::EdgesOf(bounds), (panes::Edges{50, 30, 80, 130}));
}

// --- Panes inside views

// The test's pane tree lives in a group box 40 pixels in from the window's
// corner; the fixer only notes the controls it is attached to.
HIViewRef gEmbedding = nullptr;
// The link's functions capture nothing, so what they read and write has to be outside the test.
std::vector<ControlRef> gFixed;

TEST_F(ControlTest, ControlOfAPaneInAViewKeepsItsPlaceInTheWindow) {
    Rect boxBounds{40, 40, 140, 240};
    ASSERT_EQ(CreateGroupBoxControl(fWindow->GetMacWindow(), &boxBounds, CFSTR(""), true, &gEmbedding), noErr);
    // The link is shared by all control panes, so it is set just before the button is made and
    // taken away right after, before a check can end the test.
    CControl::SetHIViewPaneLink({[](CPane*) { return gEmbedding; }, [](ControlRef c) { gFixed.push_back(c); }});
    auto* button = new CButton;
    button->INewButton(80, 20, 50, 60, "In", true, pushButProc, fWindow, &fRecorder, 0, 0, 1);
    CControl::SetHIViewPaneLink({nullptr, nullptr});
    EXPECT_EQ(HIViewGetSuperview(button->GetMacControl()), gEmbedding);
    EXPECT_EQ(gFixed, std::vector<ControlRef>{button->GetMacControl()});
    HIRect frame;
    HIViewGetFrame(button->GetMacControl(), &frame);
    // The box begins at 40, 40 in the window and the pane at 50, 60, which leaves 10 and 20 inside
    // the box.
    EXPECT_EQ(frame.origin.x, 10);
    EXPECT_EQ(frame.origin.y, 20);
    Rect bounds;
    GetControlBounds(button->GetMacControl(), &bounds);
    EXPECT_EQ(panes::EdgesOf(bounds), (panes::Edges{60, 50, 80, 130})) << "where the pane is in the window";
    // The list outlives the test, so it is emptied for a repeated run in the same program.
    gFixed.clear();
}

// --- Icon panes

class IconPaneTest : public ControlTest {
protected:
    void SetUp() override {
        ControlTest::SetUp();
        fIcons = std::make_unique<TempResourceFile>();
        fIcons->AddBytes('ICON', 128, DiscIcon());
    }
    void TearDown() override {
        // The base goes first because it destroys the panes, which use the icon; only then may the
        // file that holds it close.
        ControlTest::TearDown();
        fIcons.reset();
    }
    std::unique_ptr<TempResourceFile> fIcons;
};

TEST_F(IconPaneTest, ClickReleasedOverTheIconSendsItsCommand) {
    auto* icon = new CIconPane;
    icon->IIconPane(fWindow, &fRecorder, 40, 40, sizFIXEDSTICKY, sizFIXEDSTICKY, 128, true);
    icon->SetClickCmd(905);
    // The icon covers 40 to 72 both ways, so 50, 50 is inside it, and the 150, 150 of the drag
    // below is well outside.
    Click(Point{50, 50});
    EXPECT_EQ(fRecorder.commands, std::vector<long>{905});
    Rect content;
    GetWindowBounds(fWindow->GetMacWindow(), kWindowContentRgn, &content);
    HeadlessPresenter::Drag(Point{short(content.top + 50), short(content.left + 50)},
                            Point{short(content.top + 150), short(content.left + 150)});
    EventRecord e;
    while (GetNextEvent(mDownMask | mUpMask, &e))
        if (e.what == mouseDown) fDesktop->DispatchClick(&e);
    EXPECT_EQ(fRecorder.commands, std::vector<long>{905}) << "released away from the icon";
}

TEST_F(IconPaneTest, TemplateGivesIconColourFlagAndCommand) {
    std::vector<UInt8> bytes(30, 0);
    // The pairs are a byte offset and a 16-bit big-endian value. The 32s are width and height, and
    // 70 and 5 the place, so the icon covers h 70 to 102 and v 5 to 37. The click at v 20, h 85
    // below only hits it if these were read in the right order.
    for (auto [at, value] : {std::pair{0, 1}, {2, 1}, {4, 1}, {6, 32}, {8, 32}, {10, 70}, {12, 5}, {14, 4}, {16, 4},
                             {22, 128}})
        WriteBE16(&bytes[at], UInt16(value));
    bytes[24] = 1;
    WriteBE32(&bytes[26], 906);
    auto* icon = new CIconPane;
    icon->IViewTemp(fWindow, &fRecorder, reinterpret_cast<const char*>(bytes.data()));
    EXPECT_EQ(icon->GetIconID(), 128);
    EXPECT_EQ(icon->GetClickCmd(), 906);
    Click(Point{20, 85});
    EXPECT_EQ(fRecorder.commands, std::vector<long>{906});
}

// A colour icon of 32 × 32 pixels of 8 bits: the left half red, the right
// half blue, its mask the top half only.
std::vector<UInt8> RedBlueIcon() {
    // The head is 82 bytes: a pixel map of 50, two bitmaps of 14 for the mask and the one-bit
    // image, and 4 bytes for a handle. The data follow in a fixed order: mask, image, colour
    // table, pixels.
    std::vector<UInt8> icon(82, 0);
    // The top bit marks a pixel map as opposed to a bitmap and is not part of the row length.
    WriteBE16(&icon[4], 0x8000 | 32); // pixel map: rows of 32 bytes
    WriteBE16(&icon[10], 32);
    WriteBE16(&icon[12], 32);
    WriteBE16(&icon[32], 8); // bits a pixel
    WriteBE16(&icon[50 + 4], 4); // mask: rows of 4 bytes
    WriteBE16(&icon[50 + 10], 32);
    WriteBE16(&icon[50 + 12], 32);
    WriteBE16(&icon[64 + 4], 4); // the one-bit image
    WriteBE16(&icon[64 + 10], 32);
    WriteBE16(&icon[64 + 12], 32);
    for (int row = 0; row < 32; ++row)
        for (int b = 0; b < 4; ++b) icon.push_back(row < 16 ? 0xFF : 0x00);
    // The one-bit image is solid, 32 rows of 4 bytes.
    icon.insert(icon.end(), 128, 0xFF);
    // The count is stored less one, so 1 means two entries. Each entry is an index and three
    // 16-bit components: 0 is red, 1 is blue.
    const UInt8 table[] = {0, 0, 0, 0, 0, 0, 0, 1, // seed, flags, two entries
                           0, 0, 0xFF, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0xFF, 0xFF};
    icon.insert(icon.end(), table, table + sizeof table);
    for (int row = 0; row < 32; ++row)
        for (int x = 0; x < 32; ++x) icon.push_back(x < 16 ? 0 : 1);
    return icon;
}

// With the colour flag, the colour icon of the id is drawn inside its mask;
// without it, or with a colour icon cut short, the black-and-white one.
TEST_F(IconPaneTest, TheColourFlagDrawsTheColourIconWhereThereIsOne) {
    fIcons->AddBytes('cicn', 128, RedBlueIcon());
    std::vector<UInt8> cut = RedBlueIcon();
    // The last ten bytes belong to the bottom row of pixels, so the head and the colour table are
    // still in order and only the total length shows the damage.
    cut.resize(cut.size() - 10);
    // The damaged icon needs a black-and-white one of the same id to fall back on; with neither,
    // IIconPane would throw.
    fIcons->AddBytes('ICON', 130, DiscIcon());
    fIcons->AddBytes('cicn', 130, cut);
    CWindow* w = Window(140, 60);
    auto* colour = new CIconPane;
    colour->IIconPane(w, &fRecorder, 10, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 128, true);
    auto* plain = new CIconPane;
    plain->IIconPane(w, &fRecorder, 50, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 128, false);
    auto* damaged = new CIconPane;
    damaged->IIconPane(w, &fRecorder, 90, 10, sizFIXEDSTICKY, sizFIXEDSTICKY, 130, true);
    EXPECT_TRUE(colour->HasColourIcon());
    EXPECT_FALSE(plain->HasColourIcon());
    EXPECT_FALSE(damaged->HasColourIcon());
    Rect all{0, 0, 60, 140};
    // The whole content is marked as needing to be drawn, so that Update draws all three panes.
    InvalWindowRect(w->GetMacWindow(), &all);
    w->Update();

    // The process id keeps test programs that run side by side from writing the same file.
    const std::string dump = testing::TempDir() + "kavor-cicn-" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(w->GetMacWindow(), dump.c_str()), noErr);
    cairo_surface_t* png = cairo_image_surface_create_from_png(dump.c_str());
    // The picture is already in memory, so the file can go before a failing check ends the test.
    std::filesystem::remove(dump);
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    const UInt8* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Cairo keeps a pixel as a 32-bit word with red above green above blue, and the mask drops the
    // top byte, so pure red reads 0xFF0000.
    auto pixel = [&](int h, int v) { return ReadLE32(data + v * stride + h * 4) & 0xFFFFFF; };
    EXPECT_EQ(pixel(10 + 4, 10 + 4), 0xFF0000u) << "red in the mask";
    EXPECT_EQ(pixel(10 + 28, 10 + 4), 0x0000FFu) << "blue in the mask";
    // Row 28 lies below the mask's 16 rows, so the pixel must match the bare window at 2, 2.
    EXPECT_EQ(pixel(10 + 4, 10 + 28), pixel(2, 2)) << "the background outside the mask";
    bool black = false;
    // The disc is only thin rings, so the whole square is searched for a black pixel rather than
    // one fixed place.
    for (int v = 10; v < 42; ++v)
        for (int h = 50; h < 82; ++h) black = black || pixel(h, v) == 0;
    EXPECT_TRUE(black) << "the black-and-white icon";
    // This pane uses the same id 128 as the coloured one, so red here would mean that the flag was
    // ignored.
    for (int v = 10; v < 42; ++v)
        for (int h = 50; h < 82; ++h) EXPECT_NE(pixel(h, v), 0xFF0000u);
    cairo_surface_destroy(png);
}

TEST_F(IconPaneTest, MissingIconFails) {
    auto* icon = new CIconPane;
    EXPECT_THROW(icon->IIconPane(fWindow, &fRecorder, 40, 40, sizFIXEDSTICKY, sizFIXEDSTICKY, 129, false),
                 LException);
    // The set-up failed, so the test still deletes the pane itself.
    delete icon;
}

// --- The gallery

TEST_F(IconPaneTest, GalleryOfControlsLooksAsTheGoldenShows) {
    // The pop-up's own pictures are the bundle's.
    short bundle = -1;
    ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &bundle), noErr);
    CWindow* w = Window(280, 140);
    auto* button = new CButton;
    button->INewButton(80, 20, 10, 10, "Burn", true, pushButProc, w, &fRecorder, 0, 0, 1);
    auto* ok = new CButton;
    ok->INewButton(80, 20, 110, 10, "OK", true, pushButProc, w, &fRecorder, 0, 0, 1);
    ok->SetDefault(true);
    auto* verify = new CCheckBox;
    verify->INewCheckBox(110, 18, 10, 44, "Verify", true, w, &fRecorder);
    auto* eject = new CCheckBox;
    eject->INewCheckBox(110, 18, 10, 68, "Eject", true, w, &fRecorder);
    eject->SetValue(1);
    auto* cd = new CRadioControl;
    cd->INewRadioControl(80, 18, 130, 44, "CD", true, w, &fRecorder);
    auto* dvd = new CRadioControl;
    dvd->INewRadioControl(80, 18, 130, 68, "DVD", true, w, &fRecorder);
    dvd->SetValue(1);
    auto* icon = new CIconPane;
    icon->IIconPane(w, &fRecorder, 230, 44, sizFIXEDSTICKY, sizFIXEDSTICKY, 128, false);
    auto* speed = new CStdPopupControl;
    speed->IStdPopupControl(720, w, &fRecorder, 180, 20, 10, 100);
    Rect all{0, 0, 140, 280};
    InvalWindowRect(w->GetMacWindow(), &all);
    w->Update();

    std::filesystem::path dump =
        std::filesystem::temp_directory_path() / ("kavor-controls-" + std::to_string(getpid()) + ".png");
    // The status is only kept here and checked after the cleaning up, so a failed dump cannot
    // leave the bundle's file open.
    OSStatus dumped = HeadlessPresenter::DumpWindowPNG(w->GetMacWindow(), dump.c_str());
    // The window goes before the file that the pop-up's pictures come from is closed. TearDown
    // resets fRoot again, which then does nothing.
    fRoot.reset();
    CloseResFile(bundle);
    ASSERT_EQ(dumped, noErr);
    // The copy is made before the comparison, so the picture is kept also when it turns out to
    // differ. The variable names the folder.
    if (const char* keep = getenv("KAVOR_KEEP_PICTURES"))
        std::filesystem::copy_file(dump, std::filesystem::path(keep) / "controls-gallery.png",
                                   std::filesystem::copy_options::overwrite_existing);
    if (!golden::HaveCompare()) {
        // GTEST_SKIP returns from the test, so the dump has to be removed first.
        std::filesystem::remove(dump);
        GTEST_SKIP() << "ImageMagick's compare is not installed";
    }
    golden::Comparison result = golden::Compare(kavortest::SourceDir() + "/tests/framework/golden/controls-gallery.png", dump);
    std::filesystem::remove(dump);
    // The count arrives as text, so an error message in its place does not pass for zero; the exit
    // status is checked as well.
    EXPECT_EQ(result.differingPixels, "0");
    EXPECT_EQ(result.status, 0);
}

} // namespace
