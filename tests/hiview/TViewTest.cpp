// Registered view classes: creation and disposal, the objects behind views,
// their kind and address as control data, and the event dispatch.
#include "HIViewFixture.h"
#include "TestViews.h"

#include "src/foundation/core/LException.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/attachments/HIViewAttachment.h"
#include "src/hiview/views/TContainerView.h"
#include "src/hiview/events/UCarbonEvents.h"

#include <cstring>

namespace {

// An attachment that tells when it goes.
class CountedAttachment : public HIViewAttachment {
public:
    // The counter belongs to the test and must outlive the attachment, whose destructor writes to
    // it.
    CountedAttachment(const CHIView& view, int* deleted) : HIViewAttachment(view, 'tCnt'), fDeleted(deleted) {}
    ~CountedAttachment() override { ++*fDeleted; }

private:
    int* fDeleted;
};

class TViewClassTest : public HIViewTest {
protected:
    // The log is shared by the views of all tests, so it's emptied to leave only the entries of
    // the test at hand.
    void SetUp() override {
        HIViewTest::SetUp();
        ViewLog().clear();
    }
};

TEST_F(TViewClassTest, CreationRunsConstructBaseInitialisationThenInitialize) {
    CHIView view = MakeView<TRecordingView>(Rect4(10, 10, 50, 50));
    // The order matters: the object exists before the base initialisation asks it for its
    // behaviours, and Initialize comes last, when the view is set up.
    EXPECT_EQ(ViewLog(), (std::vector<std::string>{"construct", "behaviors", "initialize"}));
    // The base initialisation took the behaviours as the view's features.
    EXPECT_EQ(view.GetFeatures(), kControlSupportsDataAccess | kControlSupportsGetRegion |
                                      kControlSupportsDragAndDrop | kControlSupportsEmbedding);
    ControlKind kind = view.GetControlKind();
    EXPECT_EQ(kind.signature, OSType('Melv'));
    EXPECT_EQ(kind.kind, OSType('tRec'));
}

TEST_F(TViewClassTest, DisposalDeletesAttachmentsAndObject) {
    // Declared outside the block because the attachments write to it when the block's end disposes
    // of the view.
    int deleted = 0;
    {
        CHIView view = MakeView<TRecordingView>(Rect4(10, 10, 50, 50));
        // No pointer is kept: the attachment joins the view when constructed, and the view deletes
        // it. Two of them with the same signature show that disposal doesn't stop at the first.
        new CountedAttachment(view, &deleted);
        new CountedAttachment(view, &deleted);
        // Gives up the superview's reference. The creation reference goes next, which leaves the
        // handle as the last holder until the block ends.
        view.RemoveFromSuperview();
        CFRelease(view.Get()); // the creation reference
        EXPECT_EQ(deleted, 0) << "the handle still holds the view";
    }
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(ViewLog().back(), "destruct");
}

TEST_F(TViewClassTest, KindWithWrongBufferSizeReportsTheSizeNeeded) {
    CHIView view = MakeView<TRecordingView>(Rect4(0, 0, 10, 10));
    // ControlKind is two four-byte codes, 8 bytes in all, so this buffer is half the size needed.
    char buffer[4] = {1, 2, 3, 4};
    Size actual = 0;
    EXPECT_EQ(GetControlData(view, 0, kControlKindTag, sizeof buffer, buffer, &actual), errDataSizeMismatch);
    // The needed size is reported even though the call failed, so a caller can try again with a
    // buffer that fits.
    EXPECT_EQ(actual, 8);
    ControlKind kind{};
    EXPECT_EQ(GetControlData(view, 0, kControlKindTag, sizeof kind, &kind, &actual), noErr);
    EXPECT_EQ(actual, 8);
    EXPECT_EQ(kind.kind, OSType('tRec'));
}

TEST_F(TViewClassTest, ThisWithShortBufferIsRefusedAndLeavesTheBufferAlone) {
    CHIView view = MakeView<TRecordingView>(Rect4(0, 0, 10, 10));
    // Both bytes are set to a known pattern, so a partly copied address would show. Two bytes
    // can't hold a pointer.
    unsigned char buffer[2] = {0xAB, 0xCD};
    Size actual = 0;
    EXPECT_EQ(GetControlData(view, 0, TViewPlus::kThisTag, sizeof buffer, buffer, &actual), paramErr);
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_EQ(buffer[1], 0xCD);
}

TEST_F(TViewClassTest, ObjectIsReachedFromItsViewByClass) {
    CHIView recording = MakeView<TRecordingView>(Rect4(0, 0, 10, 10));
    CHIView other = MakeView<TOtherView>(Rect4(0, 20, 10, 10));
    CHIView plain = MakeView<TPlainView>(Rect4(0, 40, 10, 10));

    // The second argument chooses how failure is told: true throws, false answers null.
    TRecordingView* object = GetTViewFromControl<TRecordingView>(recording, true);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetViewRef(), recording.Get());
    EXPECT_EQ(recording.GetTViewPlus(false), object);

    // The view does have an object, but of another class, so the same lookup is tried in both
    // modes.
    EXPECT_EQ(GetTViewFromControl<TRecordingView>(other, false), nullptr);
    try {
        GetTViewFromControl<TRecordingView>(other, true);
        ADD_FAILURE() << "a view of another class must throw";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), SInt32('nilP'));
    }

    EXPECT_EQ(GetTViewFromControl<TViewPlus>(plain, false), nullptr);
    try {
        // This view fails earlier than the one above: it can't supply an object at all, so the
        // error comes from the control data and not from the class check.
        GetTViewFromControl<TViewPlus>(plain, true);
        ADD_FAILURE() << "a TView-only class answers no object";
    } catch (const LException& e) {
        EXPECT_NE(e.GetErrorCode(), noErr);
        EXPECT_NE(e.GetErrorCode(), SInt32('nilP')) << "the control data's own error comes through";
    }
    EXPECT_EQ(GetTViewFromControl<TViewPlus>(CHIView::Null, false), nullptr);
}

TEST_F(TViewClassTest, SecondCreationOfARegisteredClassWorks) {
    // The first creation may still have to register the class with the system, while the second is
    // sure to find it registered and must not fail on that.
    CHIView first = CreateTView<TContainerView>(Rect4(0, 0, 10, 10), fWindow);
    CHIView second = CreateTView<TContainerView>(Rect4(5, 5, 20, 20), fWindow);
    ASSERT_FALSE(second.IsNull());
    EXPECT_NE(first, second);
    EXPECT_EQ(second.GetControlKind().kind, OSType('C0NT'));
    EXPECT_TRUE(second.GetFeatures() & kControlSupportsEmbedding);
    EXPECT_TRUE(CGRectEqualToRect(second.Frame(), Rect4(5, 5, 20, 20)));
    // A view created with only a window goes directly under that window's root view.
    EXPECT_EQ(second.GetSuperview(), CHIView::GetRootView(fWindow));
}

TEST_F(TViewClassTest, SetFocusPartWithoutPartAnswersTheParameterError) {
    CHIView view = MakeView<TRecordingView>(Rect4(0, 0, 10, 10));
    TViewPlus* object = view.GetTViewPlus(true);
    // Keyboard focus has to be on for the event to reach the code that reads the part.
    ASSERT_EQ(object->ActivateInterface(TView::kKeyboardFocus), noErr);
    // Carries no part parameter on purpose. The missing parameter must come back as its own error
    // and not as an unhandled event.
    TCarbonEvent event(kEventClassControl, kEventControlSetFocusPart);
    EXPECT_EQ(SendEventToEventTargetWithOptions(event, view.GetEventTarget(), kEventTargetDontPropagate),
              eventParameterNotFoundErr);
}

TEST_F(TViewClassTest, RefusedDragIsLeftToTheSystem) {
    CHIView view = MakeView<TPlainView>(Rect4(0, 0, 10, 10));
    // A class derived from TView alone can't be reached from its control, so the test class hands
    // out its latest object itself.
    TPlainView* object = TPlainView::Last();
    TCarbonEvent enter(kEventClassControl, kEventControlDragEnter);
    ASSERT_EQ(object->ActivateInterface(TView::kDragAndDrop), noErr);
    // Entering and receiving are refused differently: an unhandled enter leaves the decision to
    // the system, while a receive has to say outright that the drag wasn't accepted.
    EXPECT_EQ(SendEventToEventTargetWithOptions(enter, view.GetEventTarget(), kEventTargetDontPropagate),
              eventNotHandledErr);
    TCarbonEvent receive(kEventClassControl, kEventControlDragReceive);
    EXPECT_EQ(SendEventToEventTargetWithOptions(receive, view.GetEventTarget(), kEventTargetDontPropagate),
              dragNotAcceptedErr);
}

// The change is a plain function pointer, so the cases below use lambdas without captures.
struct InvalidateCase {
    const char* name;
    UInt32 flag;
    void (*change)(ControlRef view);
};

class AutoInvalidateTest : public TViewClassTest, public ::testing::WithParamInterface<InvalidateCase> {};

TEST_P(AutoInvalidateTest, ChangeRedrawsOnlyWithItsFlag) {
    // The pass without the flag shows that the change alone causes no redraw. Each pass makes a
    // new view, since disabling or deactivating one a second time would change nothing.
    for (bool flagged : {false, true}) {
        CHIView view = MakeView<TRecordingView>(Rect4(0, 0, 20, 20));
        // Leaves room for the value case: its 5 must lie within the range to count as a change.
        view.SetMaximum(10);
        TViewPlus* object = view.GetTViewPlus(true);
        // The first argument sets flags and the second clears them. All are cleared first, so
        // flags the view was created with can't cause the redraw.
        object->ChangeAutoInvalidateFlags(0, ~0u);
        object->ChangeAutoInvalidateFlags(flagged ? GetParam().flag : 0, 0);
        // Creation and setup leave the view waiting to be drawn. Rendering settles that, so a
        // later request can only come from the change.
        HIViewRender(fContent);
        ASSERT_FALSE(HIViewGetNeedsDisplay(view));
        GetParam().change(view);
        EXPECT_EQ(bool(HIViewGetNeedsDisplay(view)), flagged) << GetParam().name;
    }
}

// The last argument names each test after its case. Such names may hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, AutoInvalidateTest,
    ::testing::Values(InvalidateCase{"value", TView::kAutoInvalidateOnValueChange,
                                     [](ControlRef v) { SetControl32BitValue(v, 5); }},
                      InvalidateCase{"title", TView::kAutoInvalidateOnTitleChange,
                                     [](ControlRef v) { SetControlTitleWithCFString(v, CFSTR("New")); }},
                      InvalidateCase{"enabled", TView::kAutoInvalidateOnEnable, [](ControlRef v) { DisableControl(v); }},
                      InvalidateCase{"hilite", TView::kAutoInvalidateOnHilite, [](ControlRef v) { HiliteControl(v, 1); }},
                      InvalidateCase{"active", TView::kAutoInvalidateOnActivate,
                                     [](ControlRef v) { DeactivateControl(v); }}),
    [](const auto& info) { return std::string(info.param.name); });

struct OldEventCase {
    EventTime time;
    UInt32 when;
};

class MakeOldEventRecordTest : public ::testing::TestWithParam<OldEventCase> {};

TEST_P(MakeOldEventRecordTest, TicksAreSixtyTimesTheTimeRounded) {
    EventRef ref = nullptr;
    ASSERT_EQ(CreateEvent(nullptr, kEventClassMouse, kEventMouseDown, GetParam().time, 0, &ref), noErr);
    // The wrapper keeps its own reference, so the local one can be released at once and the event
    // stays valid.
    TCarbonEvent event(ref);
    ReleaseEvent(ref);
    EventRecord record{};
    // Set to something other than the expected result, to show that the call overwrites the field
    // with nullEvent.
    record.what = mouseDown;
    UCarbonEvents::MakeOldEventRecord(event, record);
    EXPECT_EQ(record.when, GetParam().when);
    EXPECT_EQ(record.what, nullEvent);
}

// Event times are in seconds and a tick is a sixtieth of one. 0.005 gives 0.3 and rounds down to
// 0, 0.01 gives 0.6 and rounds up to 1, and 1.5 gives exactly 90.
INSTANTIATE_TEST_SUITE_P(Times, MakeOldEventRecordTest,
                         ::testing::Values(OldEventCase{0, 0}, OldEventCase{0.005, 0}, OldEventCase{0.01, 1},
                                           OldEventCase{1.5, 90}, OldEventCase{100.0, 6000}));

TEST(MakeOldEventRecord, TakesMouseAndModifiersAndAnswersTheModifiersRead) {
    TCarbonEvent event(kEventClassMouse, kEventMouseDown);
    EventRecord record{};
    // The event carries neither a location nor modifiers. The location comes out as zero, and the
    // missing modifiers decide the status.
    EXPECT_EQ(UCarbonEvents::MakeOldEventRecord(event, record), eventParameterNotFoundErr);
    EXPECT_EQ(record.where.h, 0);
    EXPECT_EQ(record.where.v, 0);

    // Fractions of the location are dropped, not rounded: 12.7 becomes 12.
    event.SetParameter(kEventParamMouseLocation, CGPointMake(12.7f, 30.2f));
    event.SetParameter(kEventParamKeyModifiers, UInt32(shiftKey | cmdKey));
    EXPECT_EQ(UCarbonEvents::MakeOldEventRecord(event, record), noErr);
    EXPECT_EQ(record.where.h, 12);
    EXPECT_EQ(record.where.v, 30);
    EXPECT_EQ(record.modifiers, EventModifiers(shiftKey | cmdKey));
}

} // namespace
