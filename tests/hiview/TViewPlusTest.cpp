// The extended view object: click interception, the post-draw enabler, the
// optional interfaces and commands sent from a view.
#include "HIViewFixture.h"
#include "TestViews.h"

#include "carbon/HeadlessPresenter.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/attachments/HIMouseTrackingAttachment.h"
#include "src/hiview/views/TContainerView.h"

namespace {

class TViewPlusTest : public HIViewTest {
protected:
    void SetUp() override {
        HIViewTest::SetUp();
        fParent = MakeView<TRecordingView>(Rect4(10, 10, 200, 200));
        fObject = GetTViewFromControl<TRecordingView>(fParent, true);
    }

    // The interception event for a mouse event, as the view system sends it.
    OSStatus SendIntercept(EventRef mouse) {
        // The mouse event travels inside the interception event as a reference, which lets the
        // view recognise a click it has met before. The dispatch option stops the event at this
        // view, so the status is the view's own answer and not one from a superview or the window.
        TCarbonEvent intercept(kEventClassControl, kEventControlInterceptSubviewClick);
        intercept.SetParameter(kEventParamEventRef, typeEventRef, sizeof mouse, &mouse);
        return SendEventToEventTargetWithOptions(intercept, fParent.GetEventTarget(), kEventTargetDontPropagate);
    }

    CHIView fParent;
    TRecordingView* fObject = nullptr;
};

TEST_F(TViewPlusTest, TheSameMouseDownIsInterceptedOnce) {
    TCarbonEvent mouse(kEventClassMouse, kEventMouseDown);
    EXPECT_EQ(SendIntercept(mouse), eventNotHandledErr) << "the subview still gets the click";
    // The second send carries the same event reference, so it must not raise the count, and its
    // answer stays the same.
    EXPECT_EQ(SendIntercept(mouse), eventNotHandledErr);
    EXPECT_EQ(fObject->fIntercepted, 1);

    // The first event still exists here, so the two references are certain to differ.
    TCarbonEvent another(kEventClassMouse, kEventMouseDown);
    SendIntercept(another);
    EXPECT_EQ(fObject->fIntercepted, 2);
}

TEST_F(TViewPlusTest, EveryClickOnASubviewIsInterceptedOnce) {
    CHIView child = MakeView<TContainerView>(Rect4(20, 20, 40, 40), fParent);
    // One after another: a new click's event may sit where the last one was.
    for (int click = 1; click <= 3; ++click) {
        // The point is 5 points inside the child: 10 for the parent, 20 for the child within it,
        // plus 5.
        HandleControlClick(child, Point{SInt16(10 + 20 + 5), SInt16(10 + 20 + 5)}, 0, nullptr);
        // Checked after each click, so a click reported twice can't make up for one that was
        // missed.
        EXPECT_EQ(fObject->fIntercepted, click);
    }
}

TEST_F(TViewPlusTest, PostDrawEnablerStaysFrontmost) {
    ASSERT_EQ(fObject->ActivateInterface(TViewPlus::kPostDrawEnabler), noErr);
    // The enabler is an ordinary subview with a fixed ID, which is how the tests find it.
    CHIView enabler = fParent.FindSubviewByIDFlat(TViewPlus::kPostDrawEnablerID, true);
    EXPECT_EQ(enabler.GetControlKind().kind, OSType('PDrE'));
    // The first subview is the frontmost one. The enabler has to be there for its drawing to come
    // after that of its siblings.
    EXPECT_EQ(fParent.GetFirstSubview(), enabler);

    // A new subview normally goes in front of the existing ones, so the view has to bring the
    // enabler forward again after each addition.
    MakeView<TContainerView>(Rect4(0, 0, 20, 20), fParent);
    MakeView<TContainerView>(Rect4(0, 0, 30, 30), fParent);
    EXPECT_EQ(fParent.GetFirstSubview(), enabler);

    EXPECT_EQ(fObject->DectivateInterface(TViewPlus::kPostDrawEnabler), noErr);
    // With false the search answers a null handle for an ID it can't find, which shows that
    // deactivating removed the subview.
    EXPECT_TRUE(fParent.FindSubviewByIDFlat(TViewPlus::kPostDrawEnablerID, false).IsNull());
    // Mouse tracking was never activated in this test, and the request is refused with paramErr
    // and not quietly accepted.
    EXPECT_EQ(fObject->DectivateInterface(TViewPlus::kMouseTracking), paramErr);
}

TEST_F(TViewPlusTest, MouseTrackingTwiceMakesOneAttachment) {
    ASSERT_EQ(fObject->ActivateInterface(TViewPlus::kMouseTracking), noErr);
    auto* first = HIViewAttachment::GetHIViewAttachmentFromControlBySignature(fParent,
                                                                              HIMouseTrackingAttachment::kSignature);
    ASSERT_EQ(fObject->ActivateInterface(TViewPlus::kMouseTracking), noErr);
    // The same address as before shows that the second activation kept the existing attachment and
    // didn't replace it.
    EXPECT_EQ(HIViewAttachment::GetHIViewAttachmentFromControlBySignature(fParent,
                                                                          HIMouseTrackingAttachment::kSignature),
              first);
    // A second region would report the same entry twice.
    EventRecord ignored;
    HeadlessPresenter::MoveMouse(Point{150, 150});
    // The mask of 0 asks for no event. The call is made to let the event system run and deliver
    // the mouse move before the count is read.
    EventAvail(0, &ignored);
    EXPECT_EQ(fObject->fEntered, 1);
}

TEST_F(TViewPlusTest, SendCommandTravelsUpFromTheView) {
    struct Seen {
        HICommandExtended command{};
        int count = 0;
    } seen;
    EventTypeSpec type{kEventClassCommand, kEventCommandProcess};
    // The handler has to convert to a plain function pointer, so it captures nothing and gets seen
    // through the data argument.
    auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        auto* s = static_cast<Seen*>(data);
        GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof s->command, nullptr,
                          &s->command);
        ++s->count;
        return noErr;
    };
    EventHandlerRef ref = nullptr;
    ASSERT_EQ(InstallEventHandler(GetWindowEventTarget(fWindow), handler, 1, &type, &seen, &ref), noErr);
    fObject->SendCommand('Burn');
    EXPECT_EQ(seen.count, 1);
    EXPECT_EQ(seen.command.commandID, UInt32('Burn'));
    // Compares the whole attribute word, so a further flag would fail the test too. The flag tells
    // receivers that the command's source is a control, which the next check reads.
    EXPECT_EQ(seen.command.attributes, kHICommandFromControl);
    EXPECT_EQ(seen.command.source.control, fParent.Get());
    // The handler points at a local, so it has to be removed before the test returns.
    RemoveEventHandler(ref);
}

} // namespace
