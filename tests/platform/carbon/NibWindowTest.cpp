// Windows built from a description hold exactly the views it writes, read
// back through the view calls: classes, ids, nesting and order, frames,
// texts, commands, values, fonts and tab panes.
#include "ModelFixture.h"
#include "NibTestBundle.h"

#include "base/MacErrors.h"
#include "carbon/hiview/HIView.h"
#include "carbon/nib/IBCarbonRuntime.h"
#include "carbon/views/ControlDefinitions.h"

#include <optional>
#include <string>
#include <vector>

namespace {

// A class the program would register: it keeps nothing, so the builder's
// settings are all the view has.
OSStatus ProbeHandler(EventHandlerCallRef, EventRef event, void* data) {
    // The construct event decides between the two test classes: with data, the status stored there
    // is returned and the view cannot be made; without, construction succeeds.
    if (GetEventClass(event) == kEventClassHIObject && GetEventKind(event) == kEventHIObjectConstruct) {
        if (data) return *static_cast<OSStatus*>(data);
        // There is no data per view to point to, so the instance handed back is null.
        void* instance = nullptr;
        SetEventParameter(event, kEventParamHIObjectInstance, typeVoidPtr, sizeof instance, &instance);
        return noErr;
    }
    // Leaves each other event to the default handling.
    return eventNotHandledErr;
}

// SetUp runs before each test, but the classes stay registered for the whole process, so the flag
// lets only the first call register them.
void RegisterTestClasses() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    // Static because its address is registered as the handler's data and read whenever a view is
    // constructed, long after this function has returned.
    static OSStatus refusal = memFullErr;
    EXPECT_EQ(HIObjectRegisterSubclass(CFSTR("org.kavor.test.NibProbe"), nullptr, 0, ProbeHandler, 0, nullptr,
                                       nullptr, nullptr),
              noErr);
    EXPECT_EQ(HIObjectRegisterSubclass(CFSTR("org.kavor.test.NibRefuser"), nullptr, 0, ProbeHandler, 0, nullptr,
                                       &refusal, nullptr),
              noErr);
}

// A null string becomes "(null)", so a missing text does not pass for an empty one. The buffer
// takes up to 511 bytes of UTF-8 and the terminator.
std::string UTF8(CFStringRef string) {
    if (!string) return "(null)";
    char buffer[512] = {};
    CFStringGetCString(string, buffer, sizeof buffer, kCFStringEncodingUTF8);
    return buffer;
}

// The title starts null, so a view whose title cannot be copied reads as "(null)" and fails
// against an expected "".
std::string TitleOf(HIViewRef view) {
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(view, &title);
    std::string text = UTF8(title);
    if (title) CFRelease(title);
    return text;
}

// Static and edit text views keep their text as control data, not as the title. "(none)" marks a
// view that does not answer the tag, as distinct from one with an empty text. The string received
// belongs to the caller, hence the release.
std::string TextOf(HIViewRef view) {
    CFStringRef text = nullptr;
    Size size = 0;
    if (GetControlData(view, 0, kControlStaticTextCFStringTag, sizeof text, &text, &size) != noErr) return "(none)";
    std::string result = UTF8(text);
    CFRelease(text);
    return result;
}

// Gives each test its own bundle, a reference to the Dialog nib and a fresh window "Options" made
// from it. Tests may therefore change or dispose of the window without disturbing one another.
class NibWindowTest : public ModelTest {
protected:
    // The base is set up first and torn down last. The class registration must come before the
    // window is made, since the description uses the probe class. A fatal failure in here makes
    // the framework skip the test body.
    void SetUp() override {
        ModelTest::SetUp();
        RegisterTestClasses();
        fBundle.AddFixture("good/Dialog.xml", "Dialog");
        ASSERT_EQ(fBundle.Open("Dialog", &fRef), noErr) << GetNibErrorText();
        ASSERT_EQ(CreateWindowFromNibNamed(fRef, "Options", &fWindow), noErr) << GetNibErrorText();
        // Find starts from this content view unless told otherwise, so it sees the views of the
        // description and not the window's own frame views.
        ASSERT_EQ(HIViewFindByID(HIViewGetRoot(fWindow), kHIViewWindowContentID, &fContent), noErr);
    }
    void TearDown() override {
        DisposeNibReference(fRef);
        ModelTest::TearDown();
    }

    // Answers null when there is no such view, as the status is dropped and the result starts
    // null; callers compare with nullptr. Passing a view as from limits the search to what lies
    // inside it.
    HIViewRef Find(OSType signature, SInt32 id, HIViewRef from = nullptr) const {
        HIViewRef view = nullptr;
        HIViewFindByID(from ? from : fContent, HIViewID{signature, id}, &view);
        return view;
    }

    // Stays 0, 0 when the call writes nothing, so a view without an id still gives a defined value
    // to compare.
    static HIViewID IDOf(HIViewRef view) {
        HIViewID id{0, 0};
        GetControlID(view, &id);
        return id;
    }

    NibTestBundle fBundle;
    IBNibRef fRef = nullptr;
    WindowRef fWindow = nullptr;
    HIViewRef fContent = nullptr;
};

TEST_F(NibWindowTest, TheWindowIsAsWrittenAndInvisible) {
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    GetWindowClass(fWindow, &windowClass);
    GetWindowAttributes(fWindow, &attributes);
    EXPECT_EQ(windowClass, kMovableModalWindowClass);
    // The attributes are compared as a whole, so one that was not written fails the test just as a
    // missing one does.
    EXPECT_EQ(attributes, kWindowCompositingAttribute | kWindowStandardHandlerAttribute);
    CFStringRef title = nullptr;
    CopyWindowTitleAsCFString(fWindow, &title);
    // The umlaut shows that text outside ASCII comes through the description and into the title
    // intact.
    EXPECT_EQ(UTF8(title), "Optionen für Brenner");
    CFRelease(title);
    Rect content{};
    GetWindowBounds(fWindow, kWindowContentRgn, &content);
    // The bounds are those of the content region, not of the whole window with its title bar: 400
    // wide (120 to 520) and 300 high (90 to 390).
    EXPECT_EQ(content.top, 90);
    EXPECT_EQ(content.left, 120);
    EXPECT_EQ(content.bottom, 390);
    EXPECT_EQ(content.right, 520);
    EXPECT_FALSE(IsWindowVisible(fWindow));
}

// One expected view, looked up by signature and id. An empty minimum, maximum or value means that
// it is not checked, which differs from an expected 0.
struct ViewCase {
    OSType signature;
    SInt32 id;
    OSType kind;            // the kind code of an 'appl' view; 0 for the probe
    OSType superSignature;  // the superview's id; 'wind' 1 is the content view
    SInt32 superID;
    HIRect frame;
    const char* text;       // the title, or for text views the text
    UInt32 command;
    std::optional<SInt32> minimum, maximum, value;
};

// Frames are origin, then size, in the coordinates of the superview: 'Labl' at 10, 20 lies that
// far inside 'Grup', not inside the window. The halves in 12.5 and 120.5 show that fractions are
// kept, and they are exact in binary, so plain equality works. Case counts in the codes: 'Tabs' is
// the tab view, while 'tabs' 1 and 2 are its panes. The probe covers a negative id and a negative
// minimum.
const ViewCase kViews[] = {
    {'Grup', 0, kControlKindGroupBox, 'wind', 1, {{10, 12.5}, {380, 150}}, "Volume", 0, {}, {}, {}},
    {'Labl', 0, kControlKindStaticText, 'Grup', 0, {{10, 20}, {120.5, 16}}, "Name:", 0, {}, {}, {}},
    {'Name', 0, kControlKindEditUnicodeText, 'Grup', 0, {{140, 20}, {200, 22}}, "Untitled", 0, {}, {}, {}},
    {'Opts', 2, kControlKindCheckBox, 'Grup', 0, {{10, 50}, {200, 18}}, "Verify", 'Vrfy', 0, 1, 1},
    {'Prob', -7, 0, 'Grup', 0, {{10, 80}, {50, 50}}, "probe", 0, -5, 50, 42},
    {'Kind', 0, kControlKindPopupButton, 'Grup', 0, {{200, 80}, {150, 20}}, "", 0, 1, 3, 2},
    {'Tabs', 0, kControlKindTabs, 'wind', 1, {{10, 170}, {380, 90}}, "", 0, 0, 2, 2},
    {'Prog', 0, kControlKindProgressBar, 'tabs', 1, {{10, 40}, {200, 16}}, "", 0, 0, 10, 3},
    {'Rdio', 0, kControlKindRadioGroup, 'tabs', 2, {{10, 40}, {200, 40}}, "", 0, {}, {}, {}},
    {'not!', 0, kControlKindPushButton, 'wind', 1, {{210, 270}, {80, 20}}, "Cancel", 'not!', {}, {}, {}},
    {'ok  ', 0, kControlKindPushButton, 'wind', 1, {{300, 270}, {80, 20}}, "OK", 'ok  ', {}, {}, {}},
};

TEST_F(NibWindowTest, EachViewHasItsClassPlaceFrameTextCommandAndValues) {
    for (const ViewCase& c : kViews) {
        // Names the row in each failure message, with the signature as a hexadecimal number;
        // 'Grup' shows as 47727570.
        SCOPED_TRACE(testing::Message() << std::hex << c.signature << " " << std::dec << c.id);
        HIViewRef view = Find(c.signature, c.id);
        // A missing view ends the whole test here, since the calls below need a real one; the rows
        // after it are then not checked.
        ASSERT_NE(view, nullptr);
        ControlKind kind{};
        GetControlKind(view, &kind);
        // The probe belongs to a class registered by the test and has no Apple kind code, so it is
        // recognised by its class ID instead.
        if (c.kind) {
            EXPECT_EQ(kind.signature, kControlKindSignatureApple);
            EXPECT_EQ(kind.kind, c.kind);
        } else {
            CFStringRef classID = HIObjectCopyClassID(view);
            EXPECT_EQ(UTF8(classID), "org.kavor.test.NibProbe");
            if (classID) CFRelease(classID);
        }
        // The content view is expected to carry the id 'wind' 1, which is how the table names it
        // as a superview.
        HIViewID superID = IDOf(HIViewGetSuperview(view));
        EXPECT_EQ(superID.signature, c.superSignature);
        EXPECT_EQ(superID.id, c.superID);
        HIRect frame{};
        HIViewGetFrame(view, &frame);
        EXPECT_EQ(frame.origin.x, c.frame.origin.x);
        EXPECT_EQ(frame.origin.y, c.frame.origin.y);
        EXPECT_EQ(frame.size.width, c.frame.size.width);
        EXPECT_EQ(frame.size.height, c.frame.size.height);
        bool textView = c.kind == kControlKindStaticText || c.kind == kControlKindEditUnicodeText;
        EXPECT_EQ(textView ? TextOf(view) : TitleOf(view), c.text);
        // Starts at 0, so a view for which no command was written matches the 0 in its row.
        UInt32 command = 0;
        GetControlCommandID(view, &command);
        EXPECT_EQ(command, c.command);
        if (c.minimum) {
            EXPECT_EQ(GetControl32BitMinimum(view), *c.minimum);
        }
        if (c.maximum) {
            EXPECT_EQ(GetControl32BitMaximum(view), *c.maximum);
        }
        if (c.value) {
            EXPECT_EQ(GetControl32BitValue(view), *c.value);
        }
    }
}

// The last subview is the one at the back, and each previous view lies further forward. The walk
// therefore collects the views from back to front, which has to equal the order written: 'Grup' is
// first and at the back, 'ok  ' last and in front.
TEST_F(NibWindowTest, SubviewsStandInTheOrderWrittenTheLastInFront) {
    std::vector<OSType> codes;
    for (HIViewRef v = HIViewGetLastSubview(fContent); v; v = HIViewGetPreviousView(v)) codes.push_back(IDOf(v).signature);
    EXPECT_EQ(codes, (std::vector<OSType>{'Grup', 'Tabs', 'not!', 'ok  '}));
    std::vector<std::string> radios;
    HIViewRef group = Find('Rdio', 0);
    for (HIViewRef v = HIViewGetLastSubview(group); v; v = HIViewGetPreviousView(v)) radios.push_back(TitleOf(v));
    EXPECT_EQ(radios, (std::vector<std::string>{"Fast", "Safe"}));
}

// Panes are numbered from 1 and have the id 'tabs' n, which is also the part code that selects the
// tab's information. Each pane must cover the tab view from 0, 0 to its full 380 by 90, the size
// that 'Tabs' has in kViews.
TEST_F(NibWindowTest, TabPanesFillTheTabViewAndNameTheTabs) {
    HIViewRef tabs = Find('Tabs', 0);
    const char* names[] = {"General", "Advanced"};
    for (SInt32 n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        HIViewRef pane = Find('tabs', n, tabs);
        ASSERT_NE(pane, nullptr);
        EXPECT_EQ(HIViewGetSuperview(pane), tabs);
        HIRect frame{};
        HIViewGetFrame(pane, &frame);
        EXPECT_EQ(frame.origin.x, 0);
        EXPECT_EQ(frame.origin.y, 0);
        EXPECT_EQ(frame.size.width, 380);
        EXPECT_EQ(frame.size.height, 90);
        ControlTabInfoRecV1 info{};
        Size size = 0;
        ASSERT_EQ(GetControlData(tabs, ControlPartCode(n), kControlTabInfoTag, sizeof info, &info, &size), noErr);
        EXPECT_EQ(UTF8(info.name), names[n - 1]);
        if (info.name) CFRelease(info.name);
    }
    // The search for a third pane comes back empty, so there is no pane beyond the two named tabs.
    EXPECT_EQ(Find('tabs', 3, tabs), nullptr);
}

// Menu items count from 1, the arrays from 0. The second item, "DVD", is the chosen one, in step
// with the popup's value of 2 in kViews, and it must be the only one with a mark.
TEST_F(NibWindowTest, APopupsItemsMakeItsMenuWithTheChosenOneChecked) {
    MenuRef menu = GetControlPopupMenuHandle(Find('Kind', 0));
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(CountMenuItems(menu), 3);
    const char* titles[] = {"CD", "DVD", "Image"};
    const MenuCommand commands[] = {'CD  ', 0, 'Imag'};
    for (MenuItemIndex i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        CFStringRef text = nullptr;
        CopyMenuItemTextAsCFString(menu, i, &text);
        EXPECT_EQ(UTF8(text), titles[i - 1]);
        if (text) CFRelease(text);
        // Starts at 1 because "DVD" is expected to have the command 0; a call that wrote nothing
        // would otherwise pass for that.
        MenuCommand command = 1;
        GetMenuItemCommandID(menu, i, &command);
        EXPECT_EQ(command, commands[i - 1]);
        CharParameter mark = 0;
        GetItemMark(menu, i, &mark);
        // Any mark character counts as checked; which one is used does not matter here.
        EXPECT_EQ(mark != 0, i == 2);
    }
}

// A view without help still gives noErr and says so through its content type. The record is used
// twice on purpose: the second call has to replace the string type left by the first.
TEST_F(NibWindowTest, AViewsHelpIsItsHelpTagAndAViewWithoutHasNone) {
    HMHelpContentRec content{};
    ASSERT_EQ(HMGetControlHelpContent(Find('ok  ', 0), &content), noErr);
    EXPECT_EQ(content.content[0].contentType, kHMCFStringContent);
    EXPECT_EQ(UTF8(content.content[0].tagCFString), "Keeps the settings");
    ASSERT_EQ(HMGetControlHelpContent(Find('not!', 0), &content), noErr);
    EXPECT_EQ(content.content[0].contentType, kHMNoContent);
}

TEST_F(NibWindowTest, FontVisibilityAndEnablingAreAsWritten) {
    ControlFontStyleRec style{};
    Size size = 0;
    ASSERT_EQ(GetControlData(Find('Labl', 0), 0, kControlFontStyleTag, sizeof style, &style, &size), noErr);
    // An exact comparison: the flags say which fields of the record hold something, so an
    // additional one, such as a background colour, would fail too.
    EXPECT_EQ(style.flags, kControlUseFontMask | kControlUseSizeMask | kControlUseFaceMask | kControlUseJustMask |
                               kControlUseForeColorMask);
    EXPECT_EQ(style.font, kControlFontSmallBoldSystemFont);
    EXPECT_EQ(style.size, 11);
    EXPECT_EQ(style.style, bold | underline);
    EXPECT_EQ(style.just, teJustRight);
    EXPECT_EQ(style.foreColor.red, 0xFFFF);
    EXPECT_EQ(style.foreColor.green, 0x8080);
    EXPECT_EQ(style.foreColor.blue, 0);

    HIViewRef probe = Find('Prob', -7);
    // Starts true so that a call that leaves it unwritten fails the check for false. By the second
    // call it holds false, which guards the check for true in the same way.
    Boolean latentlyEnabled = true;
    // The latent state is the view's own setting, whatever its superviews are. The window has not
    // been shown, so whether the view can be seen now would tell nothing about the description.
    EXPECT_FALSE(HIViewIsLatentlyVisible(probe));
    HIViewIsEnabled(probe, &latentlyEnabled);
    EXPECT_FALSE(latentlyEnabled);
    HIViewRef check = Find('Opts', 2);
    EXPECT_TRUE(HIViewIsLatentlyVisible(check));
    HIViewIsEnabled(check, &latentlyEnabled);
    EXPECT_TRUE(latentlyEnabled);
}

// The same id in two windows must lead to two separate views. 'Opts' 2 starts checked in both;
// setting it to 0 in the second window has to leave the 1 in the first.
TEST_F(NibWindowTest, EveryWindowMadeFromOneReferenceIsNewWithItsOwnViews) {
    WindowRef second = nullptr;
    ASSERT_EQ(CreateWindowFromNibNamed(fRef, "Options", &second), noErr);
    EXPECT_NE(second, fWindow);
    HIViewRef there = nullptr;
    HIViewFindByID(HIViewGetRoot(second), HIViewID{'Opts', 2}, &there);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, Find('Opts', 2));
    SetControl32BitValue(there, 0);
    EXPECT_EQ(GetControl32BitValue(Find('Opts', 2)), 1);

    // The same reference also makes a window of another name, here a sheet that has a probe with
    // the same id as the one in "Options".
    WindowRef sheet = nullptr;
    ASSERT_EQ(CreateWindowFromNibNamed(fRef, "Drop", &sheet), noErr);
    WindowClass windowClass = 0;
    GetWindowClass(sheet, &windowClass);
    EXPECT_EQ(windowClass, kSheetWindowClass);
    HIViewRef probe = nullptr;
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(sheet), HIViewID{'Prob', -7}, &probe), noErr);
}

// The push button comes before the refused view, so the window is already partly built when the
// failure occurs, and all of it has to be taken back.
TEST_F(NibWindowTest, AViewThatCannotBeMadeLeavesNoWindowAndGivesItsStatus) {
    fBundle.Write("Refused", R"(<windows>
  <window name="W" class="document" attributes="compositing" x="0" y="40" width="100" height="100">
    <view class="com.apple.HIPushButton" x="0" y="0" width="10" height="10"/>
    <view class="org.kavor.test.NibRefuser" x="0" y="0" width="10" height="10"/>
  </window>
</windows>)");
    IBNibRef ref = nullptr;
    ASSERT_EQ(fBundle.Open("Refused", &ref), noErr);
    // A value that is not null, so the null found afterwards must have been written by the call.
    WindowRef window = reinterpret_cast<WindowRef>(1);
    // Removes the fixture's own window, so that the empty window list below proves that nothing of
    // the failed one is left. TearDown does not use fWindow.
    DisposeWindow(fWindow);
    // Captured only to keep the expected error message out of the test output; what was captured
    // is dropped.
    testing::internal::CaptureStderr();
    EXPECT_EQ(CreateWindowFromNibNamed(ref, "W", &window), memFullErr);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(window, nullptr);
    EXPECT_EQ(GetWindowList(), nullptr);
    // The text is path, line, reason and status; -108 is memFullErr, the value that the refusing
    // class hands out.
    EXPECT_EQ(GetNibErrorText(),
              fBundle.PathOf("Refused") + ":4: no view of the class \"org.kavor.test.NibRefuser\" can be made (-108)");
    DisposeNibReference(ref);
}

} // namespace
