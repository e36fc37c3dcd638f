// The view tree: finding views, z-order, coordinates, hit tests, drawing in
// compositing windows, control data, values and the events they send.
#include "HIViewFixture.h"

#include "base/MacErrors.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/CoreGraphics.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Paints its view's bounds in one colour and counts its draws.
struct Painter {
    std::string name;
    UInt32 rgb;
    // Painters that share one list record the sequence in which their views draw; with null the
    // painter only counts.
    std::vector<std::string>* order;
    int draws = 0;
};

// Control draw handler. It takes the context and the view out of the event and fills the view's
// own bounds, which are in view coordinates, so the same code works wherever the view sits.
// Returning noErr marks the draw as handled.
OSStatus Paint(EventHandlerCallRef, EventRef event, void* data) {
    auto* painter = static_cast<Painter*>(data);
    CGContextRef context = nullptr;
    HIViewRef view = nullptr;
    GetEventParameter(event, kEventParamCGContextRef, typeCGContextRef, nullptr, sizeof context, nullptr, &context);
    GetEventParameter(event, kEventParamDirectObject, typeControlRef, nullptr, sizeof view, nullptr, &view);
    HIRect bounds;
    HIViewGetBounds(view, &bounds);
    // The colour is packed as 0xRRGGBB and each byte is scaled to 0..1, so 0x00FF00 gives 0, 1, 0.
    // Full channels let PixelAt compare exact values later.
    CGContextSetRGBFillColor(context, ((painter->rgb >> 16) & 0xFF) / 255.0f, ((painter->rgb >> 8) & 0xFF) / 255.0f,
                             (painter->rgb & 0xFF) / 255.0f, 1);
    CGContextFillRect(context, bounds);
    painter->draws++;
    if (painter->order) painter->order->push_back(painter->name);
    return noErr;
}

// The painter's address travels as the handler's user data, so the painter must outlive any draw
// of the view.
void InstallPainter(HIViewRef view, Painter* painter) {
    static const EventTypeSpec kDraw = {kEventClassControl, kEventControlDraw};
    InstallEventHandler(HIObjectGetEventTarget(view), Paint, 1, &kDraw, painter, nullptr);
}

// Reads a pixel in the port's local coordinates and packs it like Painter::rgb. QuickDraw channels
// have 16 bits, so the high byte is kept: 0xFFFF becomes 0xFF.
UInt32 PixelAt(WindowRef w, short h, short v) {
    RGBColor c = GetPortPixel(GetWindowPort(w), h, v);
    return UInt32((c.red >> 8) << 16 | (c.green >> 8) << 8 | (c.blue >> 8));
}

// Lists the direct subviews from front to back: the first subview is the frontmost and each next
// view lies behind it.
std::vector<HIViewRef> Subviews(HIViewRef parent) {
    std::vector<HIViewRef> out;
    for (HIViewRef v = HIViewGetFirstSubview(parent); v; v = HIViewGetNextView(v)) out.push_back(v);
    return out;
}

TEST_F(HIViewTest, WindowsHaveARootAndAContentViewCoveringTheirContent) {
    // A Rect is top, left, bottom, right, so this content area is 500 - 100 = 400 wide and 400 -
    // 100 = 300 high, the size expected of the content view's frame below.
    WindowRef w = NewCompositingWindow(Rect{100, 100, 400, 500});
    HIViewRef root = HIViewGetRoot(w);
    HIViewRef content = Content(w);
    EXPECT_EQ(HIViewGetSuperview(content), root);
    HIRect frame;
    HIViewGetFrame(content, &frame);
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(0, 0, 400, 300)));
    ControlRef same = nullptr;
    EXPECT_EQ(GetRootControl(w, &same), noErr);
    EXPECT_EQ(same, root);
    // The window already has its root view, so asking for another one is refused.
    EXPECT_EQ(CreateRootControl(w, &same), errRootAlreadyExists);
    EXPECT_EQ(GetControlOwner(content), w);
}

TEST_F(HIViewTest, FindByIDSearchesEveryDepthBelowTheStart) {
    WindowRef w = NewCompositingWindow();
    HIViewRef group = AddPlainView(Content(w), CGRectMake(0, 0, 200, 200), {'grup', 1});
    HIViewRef box = AddPlainView(group, CGRectMake(10, 10, 100, 100), {'grup', 2});
    HIViewRef deep = AddPlainView(box, CGRectMake(5, 5, 20, 20), {'deep', 7});
    HIViewRef found = nullptr;
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(w), HIViewID{'deep', 7}, &found), noErr);
    EXPECT_EQ(found, deep);
    const ControlID byWindow = {'grup', 2};
    EXPECT_EQ(GetControlByID(w, &byWindow, &found), noErr);
    EXPECT_EQ(found, box);
    // The search goes down from its start and not up: group is the superview of box, so it isn't
    // found from there. The variable still held box from the call before, so the null below shows
    // that a failed search clears the result.
    EXPECT_EQ(HIViewFindByID(box, HIViewID{'grup', 1}, &found), errUnknownControl);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(HIViewFindByID(HIViewGetRoot(w), HIViewID{'deep', 8}, &found), errUnknownControl);
}

TEST_F(HIViewTest, NewSubviewsGoInFrontAndZOrderMovesThem) {
    WindowRef w = NewCompositingWindow();
    HIViewRef content = Content(w);
    HIViewRef a = AddPlainView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef b = AddPlainView(content, CGRectMake(0, 0, 10, 10));
    HIViewRef c = AddPlainView(content, CGRectMake(0, 0, 10, 10));
    EXPECT_EQ(Subviews(content), (std::vector<HIViewRef>{c, b, a}));
    struct Move {
        HIViewRef view;
        HIViewZOrderOp op;
        HIViewRef other;
        std::vector<HIViewRef> after;
    };
    // The moves build on each other, starting from c, b, a. With no other view, above means in
    // front of all siblings and below means behind them. With one, the view lands directly next to
    // it: from c, b, a, putting a above b gives c, a, b, and then c below b gives a, b, c.
    const Move moves[] = {
        {a, kHIViewZOrderAbove, nullptr, {a, c, b}},
        {a, kHIViewZOrderBelow, nullptr, {c, b, a}},
        {a, kHIViewZOrderAbove, b, {c, a, b}},
        {c, kHIViewZOrderBelow, b, {a, b, c}},
    };
    for (const Move& m : moves) {
        EXPECT_EQ(HIViewSetZOrder(m.view, m.op, m.other), noErr);
        EXPECT_EQ(Subviews(content), m.after);
    }
    // This view is a subview of a and no sibling of b, so b can't be ordered against it.
    HIViewRef elsewhere = AddPlainView(a, CGRectMake(0, 0, 1, 1));
    EXPECT_EQ(HIViewSetZOrder(b, kHIViewZOrderAbove, elsewhere), paramErr);
}

TEST_F(HIViewTest, EmbeddingRefusesCyclesRootsAndSecondParents) {
    WindowRef w = NewCompositingWindow();
    HIViewRef outer = AddPlainView(Content(w), CGRectMake(0, 0, 50, 50));
    HIViewRef inner = AddPlainView(outer, CGRectMake(0, 0, 10, 10));
    // Inner already lies in outer, so the reverse embedding would close a loop; a view within
    // itself is the shortest such loop.
    EXPECT_EQ(HIViewAddSubview(inner, outer), errCantEmbedIntoSelf);
    EXPECT_EQ(HIViewAddSubview(outer, outer), errCantEmbedIntoSelf);
    EXPECT_EQ(HIViewAddSubview(outer, HIViewGetRoot(w)), errCantEmbedRoot);
    // A view that has a superview must be taken out of it first. The same call succeeds once inner
    // has been removed.
    EXPECT_EQ(HIViewAddSubview(Content(w), inner), paramErr);
    EXPECT_EQ(HIViewRemoveFromSuperview(inner), noErr);
    EXPECT_EQ(HIViewAddSubview(Content(w), inner), noErr);
}

TEST_F(HIViewTest, ConversionsFollowFramesAndBoundsOrigins) {
    WindowRef w = NewCompositingWindow();
    HIViewRef outer = AddPlainView(Content(w), CGRectMake(20, 30, 200, 200));
    HIViewRef inner = AddPlainView(outer, CGRectMake(5, 7, 50, 50));
    // The outer view scrolled by (10, 4): its subviews move up and left.
    HIViewSetBoundsOrigin(outer, 10, 4);
    struct Case {
        HIViewRef from;
        HIViewRef to;
        HIPoint in;
        HIPoint out;
    };
    // A null view stands for the window. For the first case, inner's (0, 0) is (5, 7) in outer;
    // less the bounds origin (10, 4) that is (-5, 3), and outer's frame origin (20, 30) makes it
    // (15, 33). Inner to outer stops at outer's own coordinates, so the scroll doesn't enter: (1,
    // 2) + (5, 7) = (6, 9). Outer's point (10, 4) is its scrolled origin and therefore lands on
    // its frame's corner.
    const Case cases[] = {
        {inner, nullptr, {0, 0}, {15, 33}},
        {nullptr, inner, {15, 33}, {0, 0}},
        {inner, outer, {1, 2}, {6, 9}},
        {outer, Content(w), {10, 4}, {20, 30}},
        {inner, inner, {3, 3}, {3, 3}},
    };
    for (const Case& c : cases) {
        HIPoint p = c.in;
        EXPECT_EQ(HIViewConvertPoint(&p, c.from, c.to), noErr);
        EXPECT_TRUE(CGPointEqualToPoint(p, c.out)) << p.x << "," << p.y;
    }
    HIRect r = CGRectMake(0, 0, 50, 50);
    HIViewConvertRect(&r, inner, nullptr);
    EXPECT_TRUE(CGRectEqualToRect(r, CGRectMake(15, 33, 50, 50)));
    Rect classic;
    // The classic bounds include the scroll and the superviews' offsets too. Rect puts the
    // vertical first, so the point (15, 33) shows up as top 33, left 15, and the size of 50 gives
    // 83 and 65.
    GetControlBounds(inner, &classic);
    EXPECT_EQ((std::vector<short>{classic.top, classic.left, classic.bottom, classic.right}),
              (std::vector<short>{33, 15, 83, 65}));
}

TEST_F(HIViewTest, HitTestsFindTheFrontmostVisibleViewAtEachDepth) {
    WindowRef w = NewCompositingWindow();
    HIViewRef content = Content(w);
    HIViewRef back = AddPlainView(content, CGRectMake(0, 0, 100, 100));
    HIViewRef front = AddPlainView(content, CGRectMake(50, 50, 100, 100));
    HIViewRef child = AddPlainView(back, CGRectMake(10, 10, 20, 20));
    // It covers the whole of front, so a hit test that ignored visibility would return it at (60,
    // 60) instead of front.
    HIViewRef hidden = AddPlainView(front, CGRectMake(0, 0, 100, 100));
    HIViewSetVisible(hidden, false);
    struct Case {
        HIPoint point;
        Boolean deep;
        HIViewRef hit;
    };
    // At (15, 15) the deep search goes on into child while the shallow one stops at back. (35, 35)
    // lies past child, which ends at 30, and before front, which starts at 50. Where no subview
    // lies, the call still succeeds and gives null.
    const Case cases[] = {
        {{15, 15}, true, child}, {{15, 15}, false, back},  {{60, 60}, true, front},
        {{35, 35}, true, back},  {{300, 250}, true, nullptr},
    };
    for (const Case& c : cases) {
        // A value that is neither null nor a real view shows that the call writes its result even
        // when nothing is hit.
        HIViewRef hit = reinterpret_cast<HIViewRef>(1);
        EXPECT_EQ(HIViewGetSubviewHit(content, &c.point, c.deep, &hit), noErr);
        EXPECT_EQ(hit, c.hit) << c.point.x << "," << c.point.y;
    }
    EXPECT_EQ(FindControlUnderMouse(Point{15, 15}, w, nullptr), child);
    // Point takes the vertical first, so this is 390 across and 290 down. No subview is there, and
    // unlike the subview search above, which starts inside the content view, this call answers
    // with the content view itself.
    EXPECT_EQ(FindControlUnderMouse(Point{290, 390}, w, nullptr), content);
}

TEST_F(HIViewTest, ACompositingWindowRedrawsOnlyInvalidViewsInZOrder) {
    WindowRef w = NewCompositingWindow();
    HIViewRef content = Content(w);
    std::vector<std::string> order;
    // The three painters share one list, so the order of draws across views can be checked.
    Painter red{"red", 0xFF0000, &order}, green{"green", 0x00FF00, &order}, blue{"blue", 0x0000FF, &order};
    HIViewRef left = AddPlainView(content, CGRectMake(0, 0, 40, 40));
    HIViewRef overlapping = AddPlainView(content, CGRectMake(20, 20, 40, 40));
    HIViewRef apart = AddPlainView(content, CGRectMake(200, 100, 30, 30));
    InstallPainter(left, &red);
    InstallPainter(overlapping, &green);
    InstallPainter(apart, &blue);
    // On the main thread an event call draws the views that are waiting, though it takes no event.
    // Drawing runs from back to front, in the order the views were added, so at (30, 30), where
    // the first two overlap, green covers red.
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(order, (std::vector<std::string>{"red", "green", "blue"}));
    EXPECT_EQ(PixelAt(w, 10, 10), 0xFF0000u);
    EXPECT_EQ(PixelAt(w, 30, 30), 0x00FF00u);
    EXPECT_EQ(PixelAt(w, 210, 110), 0x0000FFu);

    order.clear();
    // This view touches neither of the others, so its redraw must not bring them along, and the
    // draw clears its mark.
    HIViewSetNeedsDisplay(apart, true);
    EXPECT_TRUE(HIViewGetNeedsDisplay(apart));
    EXPECT_FALSE(HIViewGetNeedsDisplay(left));
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(order, std::vector<std::string>{"blue"});
    EXPECT_FALSE(HIViewGetNeedsDisplay(apart));

    // The view behind redraws under the front one, which then covers it again.
    order.clear();
    HIViewSetNeedsDisplay(overlapping, true);
    // Rendering draws at once, without waiting for an event call. Left overlaps the invalid area,
    // so it draws as well, and first.
    HIViewRender(overlapping);
    EXPECT_EQ(order, (std::vector<std::string>{"red", "green"}));
    EXPECT_EQ(PixelAt(w, 30, 30), 0x00FF00u);

    order.clear();
    // The change of order alone must cause the redraw; nothing here marks a view by hand.
    HIViewSetZOrder(left, kHIViewZOrderAbove, nullptr);
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(PixelAt(w, 30, 30), 0xFF0000u);
    HIViewSetVisible(left, false);
    EventAvail(everyEvent, nullptr);
    // The second point lies in none of the views, so it serves as the sample of the plain
    // background.
    EXPECT_EQ(PixelAt(w, 10, 10), PixelAt(w, 300, 250)) << "a hidden view leaves the window's background";
    // One draw from the first pass and one from its own invalidation: the changes to the other two
    // views never reached this one.
    EXPECT_EQ(blue.draws, 2);
}

TEST_F(HIViewTest, AnOffscreenImageHoldsTheViewAndItsSubviewsOnly) {
    WindowRef w = NewCompositingWindow();
    Painter red{"red", 0xFF0000, nullptr}, blue{"blue", 0x0000FF, nullptr}, green{"green", 0x00FF00, nullptr};
    HIViewRef outer = AddPlainView(Content(w), CGRectMake(30, 30, 20, 10));
    HIViewRef inner = AddPlainView(outer, CGRectMake(10, 0, 10, 10));
    HIViewRef beside = AddPlainView(Content(w), CGRectMake(0, 0, 100, 100));
    // As the last one added, this view would be in front of outer. Moved behind, it lies under the
    // whole of outer's frame, so an image taken from the window's pixels or its tree could include
    // it.
    HIViewSetZOrder(beside, kHIViewZOrderBelow, nullptr);
    InstallPainter(outer, &red);
    InstallPainter(inner, &blue);
    InstallPainter(beside, &green);
    HIRect frame;
    CGImageRef image = nullptr;
    ASSERT_EQ(HIViewCreateOffscreenImage(outer, 0, &frame, &image), noErr);
    EXPECT_TRUE(CGRectEqualToRect(frame, CGRectMake(30, 30, 20, 10)));
    ASSERT_EQ(CGImageGetWidth(image), 20u);
    // The image is drawn into a bitmap of known layout so that its pixels can be read as 32-bit
    // words.
    CGContextRef bitmap = CGBitmapContextCreate(nullptr, 20, 10, 8, 0, CGColorSpaceCreateDeviceRGB(), 0);
    CGContextDrawImage(bitmap, CGRectMake(0, 0, 20, 10), image);
    auto* pixels = static_cast<const UInt32*>(CGBitmapContextGetData(bitmap));
    // The index is row * 20 + column, which relies on rows without padding. Column 5 shows outer
    // alone and column 15 falls in inner, which starts at 10. The top byte is the alpha, so both
    // pixels are opaque.
    EXPECT_EQ(pixels[2 * 20 + 5], 0xFFFF0000u);
    EXPECT_EQ(pixels[2 * 20 + 15], 0xFF0000FFu);
    // No event call has run and the image leaves the sibling out, so nothing has asked this view
    // to draw.
    EXPECT_EQ(green.draws, 0);
    CGContextRelease(bitmap);
    CGImageRelease(image);
}

// Code that draws itself into a pane invalidates part of the window, as in a
// window of its own: in a compositing window the views there draw again, and
// a validated area is dropped.
TEST_F(HIViewTest, AnInvalidAreaOfACompositingWindowRedrawsTheViewsThere) {
    WindowRef w = NewCompositingWindow();
    std::vector<std::string> order;
    Painter red{"red", 0xFF0000, &order}, blue{"blue", 0x0000FF, &order};
    HIViewRef left = AddPlainView(Content(w), CGRectMake(0, 0, 40, 40));
    HIViewRef apart = AddPlainView(Content(w), CGRectMake(200, 100, 30, 30));
    InstallPainter(left, &red);
    InstallPainter(apart, &blue);
    EventAvail(everyEvent, nullptr);

    order.clear();
    // Top 105, left 205, bottom 110, right 210: a small part of the second view, which spans 200
    // to 230 across and 100 to 130 down. Marking that part is enough to mark the view.
    Rect area{105, 205, 110, 210};
    InvalWindowRect(w, &area);
    EXPECT_TRUE(HIViewGetNeedsDisplay(apart));
    EXPECT_FALSE(HIViewGetNeedsDisplay(left));
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(order, std::vector<std::string>{"blue"});

    order.clear();
    InvalWindowRect(w, &area);
    // The area is validated before an event call could draw it, so the mark goes away and no draw
    // follows.
    ValidWindowRect(w, &area);
    EXPECT_FALSE(HIViewGetNeedsDisplay(apart));
    EventAvail(everyEvent, nullptr);
    EXPECT_TRUE(order.empty());
}

TEST_F(HIViewTest, AWorkerWaitingWithEventAvailLeavesTheViewsToTheMainThread) {
    WindowRef w = NewCompositingWindow();
    Painter red{"red", 0xFF0000, nullptr};
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 20, 20));
    InstallPainter(view, &red);
    std::thread worker([] { EventAvail(everyEvent, nullptr); });
    // The worker's event call has returned once the join is done, so the zero below isn't a matter
    // of timing. The view stays marked, and the main thread's call then draws it.
    worker.join();
    EXPECT_EQ(red.draws, 0);
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(red.draws, 1);
}

TEST_F(HIViewTest, AWindowThatDoesNotCompositeGetsAnUpdateRegionInstead) {
    WindowRef w = NewWindow(kDocumentWindowClass, 0, Rect{100, 100, 300, 300});
    ShowWindow(w);
    // An empty update pass clears what showing the window made invalid. The second pass below does
    // the same after the view is added, so the region read later comes from the mark on the view
    // alone.
    BeginUpdate(w);
    EndUpdate(w);
    Painter red{"red", 0xFF0000, nullptr};
    HIViewRef view = AddPlainView(Content(w), CGRectMake(10, 10, 20, 20));
    InstallPainter(view, &red);
    BeginUpdate(w);
    EndUpdate(w);
    HIViewSetNeedsDisplay(view, true);
    EXPECT_TRUE(HIViewGetNeedsDisplay(view));
    // Without compositing, an event call doesn't draw the view; the mark only shows up as the
    // window's update region.
    EventAvail(everyEvent, nullptr);
    EXPECT_EQ(red.draws, 0);
    RgnHandle update = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, update);
    Rect bounds;
    GetRegionBounds(update, &bounds);
    // The update region is in global coordinates: the window's content starts at (100, 100), so
    // the view's 10 to 30 becomes 110 to 130.
    EXPECT_EQ((std::vector<short>{bounds.top, bounds.left, bounds.bottom, bounds.right}),
              (std::vector<short>{110, 110, 130, 130}));
    DisposeRgn(update);
    // Drawing is up to the caller here, and this call sends the view its draw event. PixelAt takes
    // local coordinates, so (15, 15) lies inside the view.
    DrawControls(w);
    EXPECT_EQ(red.draws, 1);
    EXPECT_EQ(PixelAt(w, 15, 15), 0xFF0000u);

    // Taking the mark back empties the update region again.
    HIViewSetNeedsDisplay(view, false);
    EXPECT_FALSE(HIViewGetNeedsDisplay(view));
    update = NewRgn();
    GetWindowRegion(w, kWindowUpdateRgn, update);
    EXPECT_TRUE(EmptyRgn(update));
    DisposeRgn(update);
}

// Get-data handler for one custom tag. It passes on other tags with eventNotHandledErr, so the
// view's standard data still answers, and it checks the size before it writes, so a refusal leaves
// the buffer as it was.
OSStatus AnswerDataWithSizeCheck(EventHandlerCallRef, EventRef event, void*) {
    ResType tag = 0;
    SInt32 size = 0;
    void* buffer = nullptr;
    GetEventParameter(event, kEventParamControlDataTag, typeEnumerated, nullptr, sizeof tag, nullptr, &tag);
    GetEventParameter(event, kEventParamControlDataBufferSize, typeSInt32, nullptr, sizeof size, nullptr, &size);
    GetEventParameter(event, kEventParamControlDataBuffer, 'ptr ', nullptr, sizeof buffer, nullptr, &buffer);
    if (tag != 'This') return eventNotHandledErr;
    if (size != SInt32(sizeof(void*))) return paramErr;
    void* self = &self;
    std::memcpy(buffer, &self, sizeof self);
    return noErr;
}

TEST_F(HIViewTest, ControlDataChecksSizesAndLeavesTheBufferAloneOnAMismatch) {
    WindowRef w = NewCompositingWindow();
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 10, 10));
    static const EventTypeSpec kGetData = {kEventClassControl, kEventControlGetData};
    InstallEventHandler(HIObjectGetEventTarget(view), AnswerDataWithSizeCheck, 1, &kGetData, nullptr, nullptr);
    struct Case {
        ResType tag;
        Size bufferSize;
        OSErr status;
        Size actual;
    };
    // On a size mismatch the actual size tells the caller what is needed: a ControlKind is two
    // 32-bit fields, so asking with 4 bytes reports 8. An unknown tag and the handler's own
    // paramErr leave the caller's number as it was, 4 and 2. The paramErr also shows that a
    // handler's error reaches the caller and isn't turned into a mismatch.
    const Case cases[] = {
        {kControlKindTag, 4, errDataSizeMismatch, 8},
        {kControlKindTag, 8, noErr, 8},
        {kControlStaticTextCFStringTag, 4, errDataSizeMismatch, Size(sizeof(CFStringRef))},
        {kControlFontStyleTag, 24, noErr, 24},
        {kControlFontStyleTag, 12, errDataSizeMismatch, 24},
        {kControlStaticTextTruncTag, 2, noErr, 2},
        {'This', 2, paramErr, 2},
        {'zzzz', 4, errDataNotSupported, 4},
    };
    for (const Case& c : cases) {
        // Names the failing case by the tag's four bytes as they lie in memory, so on a
        // little-endian machine the letters read backwards.
        SCOPED_TRACE(std::string(reinterpret_cast<const char*>(&c.tag), 4));
        UInt8 buffer[32];
        // The fill pattern makes a stray write visible, and 32 bytes leave room beyond the largest
        // size asked for, 24.
        std::memset(buffer, 0xA5, sizeof buffer);
        Size actual = c.bufferSize;
        EXPECT_EQ(GetControlData(view, kControlEntireControl, c.tag, c.bufferSize, buffer, &actual), c.status);
        EXPECT_EQ(actual, c.actual);
        if (c.status != noErr) {
            for (UInt8 b : buffer) ASSERT_EQ(b, 0xA5);
        }
        if (c.tag == kControlStaticTextCFStringTag) {
            // Asking for the size alone works for the text tag, though reading it with too small a
            // buffer has just failed.
            EXPECT_EQ(GetControlDataSize(view, 0, c.tag, &actual), noErr);
        }
    }
    ControlKind kind{};
    GetControlKind(view, &kind);
    EXPECT_EQ(kind.signature, kControlKindSignatureApple);
    EXPECT_EQ(kind.kind, kControlKindHIView);
    // Starts at 0 so that the -1 can only come from the view; it is the value a view reports when
    // no truncation was set. The call also accepts null for the actual size.
    TruncCode trunc = 0;
    GetControlData(view, 0, kControlStaticTextTruncTag, sizeof trunc, &trunc, nullptr);
    EXPECT_EQ(trunc, -1);
}

TEST_F(HIViewTest, TextDataKeepsItsOwnCopyAndHandsOutNewReferences) {
    WindowRef w = NewCompositingWindow();
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 10, 10));
    CFMutableStringRef text = CFStringCreateMutableCopy(nullptr, 0, CFSTR("Disc name"));
    ASSERT_EQ(SetControlData(view, 0, kControlEditTextCFStringTag, sizeof(CFStringRef), &text), noErr);
    // The caller's string changes after it was handed over, which would show in the view if it had
    // kept a reference to this object instead of a copy.
    CFStringAppend(text, CFSTR(" changed later"));
    CFRelease(text);
    CFStringRef out = nullptr;
    ASSERT_EQ(GetControlData(view, 0, kControlEditTextCFStringTag, sizeof out, &out, nullptr), noErr);
    EXPECT_EQ(CFStringCompare(out, CFSTR("Disc name"), 0), kCFCompareEqualTo);
    // The count is taken while the caller holds one reference. If a get left an extra reference on
    // the view's string, the count after the second get would be higher.
    CFIndex held = CFGetRetainCount(out);
    CFRelease(out);
    // The reference handed out was the caller's own: the view's copy stays.
    ASSERT_EQ(GetControlData(view, 0, kControlEditTextCFStringTag, sizeof out, &out, nullptr), noErr);
    EXPECT_EQ(CFGetRetainCount(out), held);
    EXPECT_EQ(CFStringCompare(out, CFSTR("Disc name"), 0), kCFCompareEqualTo);
    CFRelease(out);
    // The kind can be read, as the test above does, but it can't be set.
    EXPECT_EQ(SetControlData(view, 0, kControlKindTag, sizeof(ControlKind), &out), errDataNotSupported);
}

// Kinds are kept in order of arrival, repeats included, so a test can check both the sequence and
// that nothing extra was sent.
struct EventCounter {
    std::vector<UInt32> kinds;
};

// Only listens: eventNotHandledErr lets the event go on to the view's standard handling.
OSStatus CountControlEvents(EventHandlerCallRef, EventRef event, void* data) {
    static_cast<EventCounter*>(data)->kinds.push_back(GetEventKind(event));
    return eventNotHandledErr;
}

TEST_F(HIViewTest, StateChangesTellTheViewOnlyWhenSomethingChanged) {
    WindowRef w = NewCompositingWindow();
    HIViewRef view = AddPlainView(Content(w), CGRectMake(0, 0, 10, 10));
    EventCounter counter;
    static const EventTypeSpec kTypes[] = {
        {kEventClassControl, kEventControlValueFieldChanged}, {kEventClassControl, kEventControlTitleChanged},
        {kEventClassControl, kEventControlHiliteChanged},     {kEventClassControl, kEventControlActivate},
        {kEventClassControl, kEventControlDeactivate},        {kEventClassControl, kEventControlEnabledStateChanged},
        {kEventClassControl, kEventControlVisibilityChanged}, {kEventClassControl, kEventControlBoundsChanged}};
    InstallEventHandler(HIObjectGetEventTarget(view), CountControlEvents, 8, kTypes, &counter, nullptr);
    // Raising the maximum leaves the value alone and sends nothing. Setting 70000 sends the first
    // value event, and setting it again sends none. 200000 is pinned to 100000 and sends the
    // second.
    SetControl32BitMaximum(view, 100000);
    SetControl32BitValue(view, 70000);
    SetControl32BitValue(view, 70000);
    SetControl32BitValue(view, 200000);
    EXPECT_EQ(GetControl32BitValue(view), 100000);
    // The 16-bit call can't hold 100000 and gives its own largest value instead.
    EXPECT_EQ(GetControlValue(view), 32767);
    // Lowering the maximum below the value pulls the value down with it, which is the third value
    // event.
    SetControl32BitMaximum(view, 50);
    EXPECT_EQ(GetControl32BitValue(view), 50);
    SetControlTitleWithCFString(view, CFSTR("Burn"));
    HiliteControl(view, kControlButtonPart);
    HiliteControl(view, kControlButtonPart);
    DeactivateControl(view);
    EXPECT_FALSE(IsControlActive(view));
    ActivateControl(view);
    DisableControl(view);
    DisableControl(view);
    HIViewSetVisible(view, false);
    // A move by nothing sends no event; the move by 1 after it sends the one bounds event expected
    // at the end of the list.
    HIViewMoveBy(view, 0, 0);
    HIViewMoveBy(view, 1, 0);
    EXPECT_EQ(counter.kinds,
              (std::vector<UInt32>{kEventControlValueFieldChanged, kEventControlValueFieldChanged,
                                   kEventControlValueFieldChanged, kEventControlTitleChanged,
                                   kEventControlHiliteChanged, kEventControlDeactivate, kEventControlActivate,
                                   kEventControlEnabledStateChanged, kEventControlVisibilityChanged,
                                   kEventControlBoundsChanged}));
    CFStringRef title = nullptr;
    CopyControlTitleAsCFString(view, &title);
    EXPECT_EQ(CFStringCompare(title, CFSTR("Burn"), 0), kCFCompareEqualTo);
    CFRelease(title);
}

TEST_F(HIViewTest, VisibilityActivityAndEnablingCountTheSuperviews) {
    WindowRef w = NewCompositingWindow();
    HIViewRef group = AddPlainView(Content(w), CGRectMake(0, 0, 100, 100));
    HIViewRef inside = AddPlainView(group, CGRectMake(0, 0, 10, 10));
    EventCounter counter;
    static const EventTypeSpec kTypes[] = {{kEventClassControl, kEventControlDeactivate},
                                           {kEventClassControl, kEventControlEnabledStateChanged}};
    InstallEventHandler(HIObjectGetEventTarget(inside), CountControlEvents, 2, kTypes, &counter, nullptr);
    // The three changes are made to the group alone, and inside is then asked about its own state.
    HIViewSetVisible(group, false);
    DeactivateControl(group);
    DisableControl(group);
    EXPECT_FALSE(HIViewIsVisible(inside));
    EXPECT_TRUE(HIViewIsLatentlyVisible(inside));
    // The return value counts the superviews, while latent gives the view's own setting. It starts
    // as false so that the true below must have been written by the call.
    Boolean latent = false;
    EXPECT_FALSE(HIViewIsActive(inside, &latent));
    EXPECT_TRUE(latent);
    EXPECT_FALSE(HIViewIsEnabled(inside, &latent));
    EXPECT_TRUE(latent);
    // Inside hears of both changes although they were made to its superview, because its effective
    // state changed.
    EXPECT_EQ(counter.kinds, (std::vector<UInt32>{kEventControlDeactivate, kEventControlEnabledStateChanged}));
}

TEST_F(HIViewTest, BoundsChangesCarryTheOldAndNewFrameInEitherGeometry) {
    WindowRef w = NewCompositingWindow();
    HIViewRef view = AddPlainView(Content(w), CGRectMake(10, 20, 30, 40));
    // Filled in by the handler below through the user data pointer, because a lambda that captures
    // could not be passed as a plain function pointer.
    struct Seen {
        UInt32 attributes = 0;
        Rect previous{};
        HIRect current{};
    } seen;
    auto handler = [](EventHandlerCallRef, EventRef event, void* data) -> OSStatus {
        auto* s = static_cast<Seen*>(data);
        GetEventParameter(event, kEventParamAttributes, typeUInt32, nullptr, sizeof s->attributes, nullptr,
                          &s->attributes);
        // The old frame is asked for as an integer Rect and the new one as a float HIRect, so one
        // event must serve both kinds of caller.
        GetEventParameter(event, kEventParamPreviousBounds, typeQDRectangle, nullptr, sizeof s->previous, nullptr,
                          &s->previous);
        GetEventParameter(event, kEventParamCurrentBounds, typeHIRect, nullptr, sizeof s->current, nullptr,
                          &s->current);
        return eventNotHandledErr;
    };
    static const EventTypeSpec kBounds = {kEventClassControl, kEventControlBoundsChanged};
    InstallEventHandler(HIObjectGetEventTarget(view), handler, 1, &kBounds, &seen, nullptr);
    // The left edge moves from 10 to 10.7 and the width grows from 30 to 35, so both change flags
    // must be set. The old frame comes back as top 20, left 10, bottom 20 + 40 = 60, right 10 + 30
    // = 40. The new one must keep the fraction, which a Rect could not hold.
    HIRect frame = CGRectMake(10.7f, 20, 35, 40);
    HIViewSetFrame(view, &frame);
    EXPECT_EQ(seen.attributes, UInt32(kControlBoundsChangeSizeChanged | kControlBoundsChangePositionChanged));
    EXPECT_EQ((std::vector<short>{seen.previous.top, seen.previous.left, seen.previous.bottom, seen.previous.right}),
              (std::vector<short>{20, 10, 60, 40}));
    EXPECT_TRUE(CGRectEqualToRect(seen.current, frame));
}

} // namespace
