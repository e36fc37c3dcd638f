// Views that classic listeners follow: an edit field that tells them when
// typing changes its text, and a view that tells them when it is hit.
#include "HIViewFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/events/HIEditTextBroadcaster.h"
#include "src/hiview/events/HIViewBroadcaster.h"
#include "src/hiview/events/LListener.h"

#include <vector>

namespace {

// Presses keys and clicks controls in a test window and checks what the broadcasters tell a
// listener. Each test makes a control, attaches a broadcaster to it and adds a listener that lists
// its messages; the list grows through the whole test, so expected counts are running totals. A
// pressed key has its effect only when events are pumped, which the typing helper does before it
// returns.
constexpr UInt16 kKeyA = 0x00;
constexpr UInt16 kKeyLeft = 0x7B;
constexpr UInt16 kKeyRight = 0x7C;
constexpr UInt16 kKeyDelete = 0x33;

struct Heard {
    SInt32 message;
    void* param;
    SInt32 value; // what param points to, for a view broadcaster
};

class RecordingListener : public LListener {
public:
    explicit RecordingListener(bool readsValue = false) : fReadsValue(readsValue) {}
    void ListenToMessage(SInt32 message, void* param) override {
        // The value is read while the message is being delivered. The flag must stay false for a
        // field's broadcaster, whose param is the control itself and not a pointer to a number.
        fHeard.push_back(Heard{message, param, fReadsValue ? *static_cast<SInt32*>(param) : 0});
    }

    std::vector<Heard> fHeard;
    bool fReadsValue;
};

class BroadcasterTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        // The window is selected and its events are handled first, so that later keys go to it.
        SelectWindow(fWindow);
        Pump();
    }

    static void Pump() {
        EventRecord event;
        // The loop body is empty because WaitNextEvent itself dispatches the Carbon events. It
        // stops when no event is left, and the limit of 50 keeps a steady stream from hanging the
        // test.
        for (int i = 0; i < 50 && WaitNextEvent(everyEvent, &event, 0, nullptr); ++i) {
        }
    }

    static void Type(UInt16 key) {
        HeadlessPresenter::PressKey(key);
        Pump();
    }

    CHIView MakeField(const char* text) {
        // A Rect goes top, left, bottom, right: this field is 190 wide and 22 high.
        Rect bounds{10, 10, 32, 200};
        HIViewRef field = nullptr;
        CFStringRef initial = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
        EXPECT_EQ(CreateEditUnicodeTextControl(fWindow, &bounds, initial, false, nullptr, &field), noErr);
        CFRelease(initial);
        // Without the focus, the typed keys would not reach the field.
        EXPECT_EQ(SetKeyboardFocus(fWindow, field, kControlEditTextPart), noErr);
        return CHIView(field);
    }
};

TEST_F(BroadcasterTest, AFieldBroadcastsOncePerKeyThatChangesItsText) {
    CHIView field = MakeField("disc");
    auto* broadcaster = new HIEditTextBroadcaster(field, 'chng');
    RecordingListener listener;
    broadcaster->AddListener(&listener);
    // The arrows leave the total at 1. Left and then right bring the caret back to the end, so
    // delete takes the "a" just typed and "disca" becomes "disc" again.
    struct Case {
        const char* name;
        UInt16 key;
        size_t heard;
        const char* text;
    } cases[] = {
        {"a typed key", kKeyA, 1, "disca"},
        {"left arrow", kKeyLeft, 1, "disca"},
        {"right arrow", kKeyRight, 1, "disca"},
        {"delete", kKeyDelete, 2, "disc"},
        {"another key", kKeyA, 3, "disca"},
    };
    for (const Case& c : cases) {
        Type(c.key);
        EXPECT_EQ(listener.fHeard.size(), c.heard) << c.name;
        EXPECT_EQ(field.GetEditText(), TCFString(c.text)) << c.name;
    }
    for (const Heard& h : listener.fHeard) {
        EXPECT_EQ(h.message, SInt32('chng'));
        EXPECT_EQ(h.param, static_cast<void*>(field.Get())) << "the field comes with the message";
    }
    // The attachment can be found again from the control by its signature, and it is the same
    // object.
    EXPECT_EQ(HIViewAttachment::GetHIViewAttachmentFromControlBySignature(field, HIEditTextBroadcaster::kSignature),
              broadcaster);
}

TEST_F(BroadcasterTest, AFieldWithMessageZeroStillTakesItsKeysButTellsNobody) {
    CHIView field = MakeField("");
    auto* broadcaster = new HIEditTextBroadcaster(field, 0);
    RecordingListener listener;
    broadcaster->AddListener(&listener);
    Type(kKeyA);
    // The text still changes, so the silence comes from the message number and not from a lost
    // key.
    EXPECT_EQ(field.GetEditText(), TCFString("a"));
    EXPECT_TRUE(listener.fHeard.empty());
}

TEST_F(BroadcasterTest, AViewBroadcastsItsValueWhenHitAndOnTheEventsAdded) {
    Rect bounds{50, 10, 70, 100};
    HIViewRef check = nullptr;
    ASSERT_EQ(CreateCheckBoxControl(fWindow, &bounds, CFSTR("Verify"), 0, true, &check), noErr);
    CHIView view(check);
    auto* broadcaster = new HIViewBroadcaster(view, 'vrfy');
    // Here param points to the control's value, so the listener is told to read it.
    RecordingListener listener(true);
    broadcaster->AddListener(&listener);

    view.SimulateClick(0);
    ASSERT_EQ(listener.fHeard.size(), 1u);
    EXPECT_EQ(listener.fHeard[0].message, SInt32('vrfy'));
    EXPECT_EQ(listener.fHeard[0].value, view.GetValue()) << "the value at the moment of the hit";

    view.SetValue(0);
    EXPECT_EQ(listener.fHeard.size(), 1u) << "a value change alone is no hit";
    // From here on a changed value is broadcast too: going from 0 to 1 brings the total to 2,
    // without a click.
    broadcaster->AddOneType(kEventClassControl, kEventControlValueFieldChanged);
    view.SetValue(1);
    ASSERT_EQ(listener.fHeard.size(), 2u);
    EXPECT_EQ(listener.fHeard[1].value, 1);
}

} // namespace
