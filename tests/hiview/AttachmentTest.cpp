// View attachments: lookup by signature, binders, tooltips, the truncation
// fixer, mouse tracking and clickable static texts.
#include "HIViewFixture.h"
#include "TestViews.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/hiview/views/CHIClickableStaticText.h"
#include "src/hiview/attachments/HIMouseTrackingAttachment.h"
#include "src/hiview/attachments/HIStaticTextTruncationFixer.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/attachments/HIViewTooltipAttachment.h"
#include "carbon/HeadlessPresenter.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/views/TContainerView.h"

#include <stdexcept>

namespace {

// Adds nothing to the base class but lets a test hang an attachment with any signature on a view.
class TaggedAttachment : public HIViewAttachment {
public:
    using HIViewAttachment::HIViewAttachment;
};

class AttachmentTest : public HIViewTest {
protected:
    // Answers null when the view has no such attachment. The result is the base type, so tests
    // that need a binder or a tracker cast it with dynamic_cast and check for null.
    HIViewAttachment* Find(const CHIView& view, OSType signature) {
        return HIViewAttachment::GetHIViewAttachmentFromControlBySignature(view, signature);
    }

    // Grows the window's content by dw, dh; the window tells its views.
    void GrowWindow(short dw, short dh) {
        Rect bounds{};
        GetWindowPortBounds(fWindow, &bounds);
        // SizeWindow wants the whole new width and height, so the change is added to the present
        // content size. Negative values make the window smaller.
        SizeWindow(fWindow, short(bounds.right - bounds.left + dw), short(bounds.bottom - bounds.top + dh), false);
    }

    CHIView MakeStaticText(const HIRect& frame, const char* text, SInt16 font) {
        // QuickDraw wants edges as top, left, bottom, right where HIRect has an origin and a size.
        // Fractions are cut off, so frames should be whole numbers.
        Rect bounds{SInt16(frame.origin.y), SInt16(frame.origin.x), SInt16(frame.origin.y + frame.size.height),
                    SInt16(frame.origin.x + frame.size.width)};
        ControlFontStyleRec style{};
        // Only the font field is marked as set; the rest of the style record is ignored.
        style.flags = kControlUseFontMask;
        style.font = font;
        ControlRef control = nullptr;
        // A failure here is recorded but does not stop the test, and the view then wraps a null
        // control.
        EXPECT_EQ(CreateStaticTextControl(fWindow, &bounds, TCFString(text).StringRef(), &style, &control), noErr);
        return CHIView(control);
    }
};

TEST_F(AttachmentTest, SignatureQueryAsksOnlyTheViewItself) {
    CHIView parent = MakeView<TContainerView>(Rect4(0, 0, 100, 100));
    CHIView view = MakeView<TContainerView>(Rect4(0, 0, 50, 50), parent);
    auto* first = new TaggedAttachment(view, 'aaaa');
    auto* second = new TaggedAttachment(view, 'bbbb');
    new TaggedAttachment(parent, 'cccc');

    EXPECT_EQ(Find(view, 'aaaa'), first);
    EXPECT_EQ(Find(view, 'bbbb'), second);
    EXPECT_EQ(Find(view, 'cccc'), nullptr) << "the parent's attachment must not answer";
    // A null view is a valid question with the answer null.
    EXPECT_EQ(Find(CHIView::Null, 'aaaa'), nullptr);
}

TEST_F(AttachmentTest, RebindingWithoutAnchorOnlyChangesTheFlags) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 10, 50, 50));
    // Bound to the bottom with no grow flags, so that both sets of flags differ from what the
    // second call asks for.
    view.Bind(HIViewBinder::kBindBottom, 0);
    auto* binder = dynamic_cast<HIViewBinder*>(Find(view, HIViewBinder::kSignature));
    ASSERT_NE(binder, nullptr);

    view.Bind(HIViewBinder::kBindRight); // grow flags -1: the same as the bind flags
    // The same object must answer: its flags are changed in place, and it is neither replaced nor
    // joined by a second binder.
    EXPECT_EQ(Find(view, HIViewBinder::kSignature), binder);
    EXPECT_EQ(binder->GetBindFlags(), HIViewBinder::kBindRight);
    EXPECT_EQ(binder->GetGrowFlags(), HIViewBinder::kBindRight);

    // One binder only: the view follows the right edge once, and grows with it.
    GrowWindow(30, 0);
    EXPECT_TRUE(CGRectEqualToRect(view.Frame(), Rect4(40, 10, 50, 50)));
}

// Bind flags move the near edges, left and top; grow flags move the far edges, right and bottom. A
// view with both moves, with grow flags alone it stretches, and with bind flags alone it shrinks,
// since its far edge stays behind.
struct BindCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    SInt32 bindFlags;
    SInt32 growFlags;
    short dw, dh;
    HIRect expected; // from (10, 10, 50, 50)
};

class BinderTest : public AttachmentTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(BinderTest, ViewFollowsTheWindowsSize) {
    const BindCase& c = GetParam();
    CHIView view = MakeView<TContainerView>(Rect4(10, 10, 50, 50));
    view.Bind(c.bindFlags, c.growFlags);
    // The view is bound before the window grows, because it follows changes in size and not the
    // size itself.
    GrowWindow(c.dw, c.dh);
    HIRect frame = view.Frame();
    EXPECT_TRUE(CGRectEqualToRect(frame, c.expected))
        << c.name << ": " << frame.origin.x << "," << frame.origin.y << " " << frame.size.width << "x"
        << frame.size.height;
}

// Bit 1 stands for the vertical direction, 2 for the horizontal, and 4 and 8 centre across and
// down. Centring moves by half the change cut toward zero: 5 gives 2, -5 gives -2, 7 gives 3. In
// bottom_and_wider the top goes from 10 to 20 and the bottom from 60 to 70, keeping the height of
// 50, while only the right edge moves, from 60 to 80, making the width 70.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinderTest,
    ::testing::Values(BindCase{"centre_wider", 4, 0, 5, 0, CGRectMake(12, 10, 50, 50)},
                      BindCase{"centre_narrower", 4, 0, -5, 0, CGRectMake(8, 10, 50, 50)},
                      BindCase{"centre_taller", 8, 0, 0, 7, CGRectMake(10, 13, 50, 50)},
                      BindCase{"bottom_keeps_its_far_edge", 1, 0, 0, 20, CGRectMake(10, 30, 50, 30)},
                      BindCase{"grow_both", 0, 3, 20, 10, CGRectMake(10, 10, 70, 60)},
                      BindCase{"corner_fixed_distance", 3, -1, 20, 10, CGRectMake(30, 20, 50, 50)},
                      BindCase{"bottom_and_wider", 1, 3, 20, 10, CGRectMake(10, 20, 70, 50)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AttachmentTest, AnchoredViewFollowsItsAnchorsCorner) {
    CHIView anchor = MakeView<TContainerView>(Rect4(100, 100, 50, 50));
    CHIView same = MakeView<TContainerView>(Rect4(10, 10, 20, 20));
    CHIView opposite = MakeView<TContainerView>(Rect4(60, 60, 20, 20));
    // No flags at all: with an anchor given, the view follows the anchor and not the window.
    same.Bind(0, 0, anchor);
    opposite.Bind(HIViewBinder::kBindOppositeToAnchor, 0, anchor);
    anchor.MoveBy(7, -3);
    // The first view moves with the anchor, 10 + 7 and 10 - 3; the opposite one moves against it,
    // 60 - 7 and 60 + 3.
    EXPECT_TRUE(CGRectEqualToRect(same.Frame(), Rect4(17, 7, 20, 20)));
    EXPECT_TRUE(CGRectEqualToRect(opposite.Frame(), Rect4(53, 63, 20, 20)));

    // A new anchor replaces the binder.
    auto* before = Find(same, HIViewBinder::kSignature);
    CHIView other = MakeView<TContainerView>(Rect4(200, 0, 10, 10));
    same.Bind(0, 0, other);
    EXPECT_NE(Find(same, HIViewBinder::kSignature), nullptr);
    anchor.MoveBy(5, 5);
    EXPECT_TRUE(CGRectEqualToRect(same.Frame(), Rect4(17, 7, 20, 20))) << "the old anchor no longer moves it";
    other.MoveBy(1, 2);
    // Counted from where the old anchor left it: 17 + 1 and 7 + 2.
    EXPECT_TRUE(CGRectEqualToRect(same.Frame(), Rect4(18, 9, 20, 20)));
    (void)before;
}

TEST_F(AttachmentTest, AnchorThatGoesFirstLeavesItsBinderSafe) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 10, 20, 20));
    {
        CHIView anchor = MakeView<TContainerView>(Rect4(100, 100, 50, 50));
        view.Bind(0, 0, anchor);
        // The superview's reference goes here and the creation reference next, so the anchor is
        // gone while the view bound to it lives on.
        anchor.RemoveFromSuperview();
        CFRelease(anchor.Get()); // the creation reference
    }
    ASSERT_NE(Find(view, HIViewBinder::kSignature), nullptr);
    // Moving the view must work with the binder still attached and its anchor gone.
    view.MoveBy(1, 1);
    view.RemoveFromSuperview();
    CFRelease(view.Get()); // the binder goes with the view, after its anchor
}

TEST_F(AttachmentTest, TooltipGivesNoTagWithoutShortText) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 10, 50, 50));
    // A long text alone is not enough for a tag; the short one decides.
    view.SetTooltips(TCFString(), "Only the long text");
    Point inside{Point{SInt16(100 + 30), SInt16(100 + 30)}}; // window content starts at 100,100
    HMHelpContentRec content{};
    EXPECT_EQ(HMCopyControlTag(fWindow, inside, &content), kHMContentNotProvided);

    view.SetTooltips("Short", TCFString());
    EXPECT_NE(Find(view, HIViewTooltipAttachment::kSignature), nullptr);
    ASSERT_EQ(HMCopyControlTag(fWindow, inside, &content), kHMContentProvided);
    EXPECT_EQ(content.content[0].contentType, kHMCFStringContent);
    EXPECT_EQ(TCFString(content.content[0].tagCFString), TCFString("Short"));
    EXPECT_EQ(content.content[1].contentType, kHMNoContent);
    // The view starts at 10, 10 in a window whose content starts at 100, 100.
    EXPECT_EQ(content.absHotRect.top, 110);
    EXPECT_EQ(content.absHotRect.left, 110);
    HMDisposeControlTag(fWindow, inside, &content);
}

// Asked each time: it sees the mouse in window coordinates and may change
// the texts and the hot rectangle; a provider that throws gives no tag.
class NamingProvider : public CTooltipProvider {
public:
    void ProvideTooltips(void* data, TCFString& shortText, TCFString& longText, Point localMouse,
                         Rect& hotRect) override {
        // Checked before anything is written, so a call that throws leaves the texts, the
        // rectangle and the recorded mouse untouched.
        if (fThrow) throw std::runtime_error("no tag now");
        fMouse = localMouse;
        // data is the pointer the attachment was made with, handed back as it is; in this test it
        // is a C string.
        shortText = static_cast<const char*>(data);
        longText = "Long";
        hotRect = Rect{0, 0, 5, 5};
    }
    Point fMouse{};
    bool fThrow = false;
};

TEST_F(AttachmentTest, TooltipProviderShapesTheTag) {
    CHIView view = MakeView<TContainerView>(Rect4(10, 10, 50, 50));
    NamingProvider provider;
    // The attachment keeps only a pointer to these characters, so they are static. The cast is
    // needed because the parameter is a plain void pointer; the provider only reads them.
    static const char kName[] = "Asked";
    // Both fixed texts are empty, so whatever the tag shows must come from the provider.
    new HIViewTooltipAttachment(view, &provider, const_cast<char*>(kName), TCFString(), TCFString());
    Point inside{130, 125};
    HMHelpContentRec content{};
    ASSERT_EQ(HMCopyControlTag(fWindow, inside, &content), kHMContentProvided);
    // The global point is v 130, h 125. Less the window's 100, 100 this leaves v 30, h 25.
    EXPECT_EQ(provider.fMouse.h, 25);
    EXPECT_EQ(provider.fMouse.v, 30);
    EXPECT_EQ(TCFString(content.content[0].tagCFString), TCFString("Asked"));
    EXPECT_EQ(TCFString(content.content[1].tagCFString), TCFString("Long"));
    // The provider's rectangle 0, 0, 5, 5 is taken in window coordinates and made global: 100 to
    // 105 each way.
    EXPECT_EQ(content.absHotRect.top, 100);
    EXPECT_EQ(content.absHotRect.right, 105);
    HMDisposeControlTag(fWindow, inside, &content);

    provider.fThrow = true;
    // The exception must not pass through the system's callback; it ends as a plain answer that
    // there is no tag.
    EXPECT_EQ(HMCopyControlTag(fWindow, inside, &content), kHMContentNotProvided);
}

TEST_F(AttachmentTest, OnlySmallFontStaticTextsGetATruncationFixer) {
    CHIView regular = MakeStaticText(Rect4(10, 10, 60, 16), "A regular text", kControlFontBigSystemFont);
    regular.Truncate(truncEnd);
    EXPECT_EQ(Find(regular, HIStaticTextTruncationFixer::kSignature), nullptr);
    regular.SetStaticText("Set directly");
    // Without a fixer the text reaches the control unchanged.
    EXPECT_EQ(regular.GetDataAsCFString(kControlStaticTextCFStringTag), TCFString("Set directly"));

    const char* longText = "A small text much too long for the narrow view it sits in";
    CHIView small = MakeStaticText(Rect4(10, 40, 60, 16), "short", kControlFontSmallSystemFont);
    small.Truncate(truncEnd);
    ASSERT_NE(Find(small, HIStaticTextTruncationFixer::kSignature), nullptr);
    // The text is set after the fixer is in place, which lets the fixer keep the whole of it and
    // give the control only what fits in 60 pixels.
    small.SetDescriptor(longText);
    EXPECT_EQ(small.GetStaticText(), TCFString(longText)) << "the fixer keeps the whole text";
    // Reads the control's own data, the shortened text on the screen, and not the whole text that
    // GetStaticText returns.
    TCFString shown = small.GetDataAsCFString(kControlStaticTextCFStringTag);
    EXPECT_LT(shown.Length(), TCFString(longText).Length());
    EXPECT_GT(shown.Length(), 0);

    // Wider, it shows more of the text.
    small.SetFrame(Rect4(10, 40, 300, 16));
    EXPECT_GT(small.GetDataAsCFString(kControlStaticTextCFStringTag).Length(), shown.Length());
}

TEST_F(AttachmentTest, MouseTrackingHearsOnlyItsOwnRegion) {
    CHIView view = MakeView<TRecordingView>(Rect4(10, 10, 50, 50));
    auto* object = GetTViewFromControl<TRecordingView>(view, true);
    ASSERT_EQ(object->ActivateInterface(TViewPlus::kMouseTracking), noErr);
    auto* tracking = dynamic_cast<HIMouseTrackingAttachment*>(Find(view, HIMouseTrackingAttachment::kSignature));
    ASSERT_NE(tracking, nullptr);

    CHIView other = MakeView<TRecordingView>(Rect4(100, 100, 50, 50));
    // The second view tracks the mouse too, so that there is a real region that is not the first
    // view's.
    ASSERT_EQ(GetTViewFromControl<TRecordingView>(other, true)->ActivateInterface(TViewPlus::kMouseTracking), noErr);
    auto* otherTracking = dynamic_cast<HIMouseTrackingAttachment*>(Find(other, HIMouseTrackingAttachment::kSignature));

    auto send = [&](UInt32 kind, MouseTrackingRef region) {
        TCarbonEvent event(kEventClassMouse, kind);
        event.SetParameter(kEventParamMouseTrackingRef, typeMouseTrackingRef, sizeof region, &region);
        // Sent to the first view only and not passed on, so a count can change only through that
        // view's own handler.
        SendEventToEventTargetWithOptions(event, view.GetEventTarget(), kEventTargetDontPropagate);
    };
    // Right kind and right target, but the other view's region: the attachment must compare
    // regions before it reports.
    send(kEventMouseEntered, otherTracking->GetTrackingRegion());
    EXPECT_EQ(object->fEntered, 0);
    send(kEventMouseEntered, tracking->GetTrackingRegion());
    EXPECT_EQ(object->fEntered, 1);
    send(kEventMouseExited, tracking->GetTrackingRegion());
    EXPECT_EQ(object->fExited, 1);
}

TEST_F(AttachmentTest, MouseEnteringTheViewReachesItsTarget) {
    CHIView view = MakeView<TRecordingView>(Rect4(10, 10, 50, 50));
    auto* object = GetTViewFromControl<TRecordingView>(view, true);
    ASSERT_EQ(object->ActivateInterface(TViewPlus::kMouseTracking), noErr);
    EventRecord ignored;
    HeadlessPresenter::MoveMouse(Point{130, 130});
    // A mask of zero matches no event; the call is made so that the mouse's new place is noticed
    // and the enter or exit event is sent.
    EventAvail(0, &ignored);
    EXPECT_EQ(object->fEntered, 1);
    // v 200, h 200 in the window, outside the view, which ends at 60.
    HeadlessPresenter::MoveMouse(Point{300, 300});
    EventAvail(0, &ignored);
    EXPECT_EQ(object->fExited, 1);

    // While the window's covering view shows, entering is not passed on.
    CHIView cover = MakeView<TContainerView>(Rect4(300, 250, 10, 10));
    // The id marks this as the covering view. It lies far from the tracked view, so its presence
    // is what counts and not whether the two overlap.
    cover.SetHIViewID(THIViewID('Melv', 0));
    HeadlessPresenter::MoveMouse(Point{130, 130});
    EventAvail(0, &ignored);
    // Still the one entry from before the cover was there.
    EXPECT_EQ(object->fEntered, 1);
}

TEST_F(AttachmentTest, ClickableStaticTextAnswersHitsInsideIt) {
    CHIView text = MakeStaticText(Rect4(10, 10, 60, 16), "Click me", kControlFontSmallSystemFont);
    CHIClickableStaticText clickable(text);
    // Made a second time on the same control on purpose: the hits below must come out the same.
    CHIClickableStaticText again(text);
    // Points are in the view's own coordinates. The text is 60 wide and 16 high, so 5, 5 is inside
    // and 70, 5 lies past its right edge.
    HIPoint inside{5, 5}, outside{70, 5};
    HIViewPartCode part = 0;
    ASSERT_EQ(HIViewGetPartHit(text, &inside, &part), noErr);
    EXPECT_EQ(part, kControlLabelPart);
    ASSERT_EQ(HIViewGetPartHit(text, &outside, &part), noErr);
    EXPECT_EQ(part, kControlNoPart);
}

} // namespace
