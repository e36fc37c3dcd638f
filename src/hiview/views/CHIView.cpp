/*
 * Holds a counted reference to an HIViewRef for the life of each handle and passes calls on to the
 * HIView and Control Manager functions. Failures surface in different ways: calls wrapped in
 * FailOSErr throw, Frame and Bounds ignore the status and start from a zero rectangle, and the
 * finders return Null unless told that the view must exist. SetDescriptor and GetDescriptor choose
 * the edit, static or title text by control kind. Truncation and tooltips live in attachments on
 * the view, looked up by signature, so separate handles to one view share them.
 */
#include "src/hiview/views/CHIView.h"

#include "base/MacErrors.h"
#include "carbon/menus/Menus.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/attachments/HIStaticTextTruncationFixer.h"
#include "src/hiview/attachments/HIViewBinder.h"
#include "src/hiview/attachments/HIViewTooltipAttachment.h"
#include "src/hiview/views/TViewPlus.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr OSStatus kUnknownControlErr = -30584;

// A CGRect as a QuickDraw rectangle, each edge cut toward zero.
Rect Truncated(const HIRect& r) {
    return Rect{SInt16(CGRectGetMinY(r)), SInt16(CGRectGetMinX(r)), SInt16(CGRectGetMaxY(r)),
                SInt16(CGRectGetMaxX(r))};
}

HIRect ToHIRect(const Rect& r) {
    return CGRectMake(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// Rectangles that only touch count as disjoint: a right edge of 50 against a left edge of 50 gives
// the zero rectangle. Callers therefore get no negative sizes.
Rect Intersection(const Rect& a, const Rect& b) {
    Rect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
           std::min(a.right, b.right)};
    if (r.top >= r.bottom || r.left >= r.right) return Rect{0, 0, 0, 0};
    return r;
}

// Both halves of the ID must match. A view whose ID can't be read is taken as not being the
// content view.
bool IsContentView(HIViewRef view) {
    ControlID id{};
    return GetControlID(view, &id) == noErr && id.signature == kHIViewWindowContentID.signature &&
           id.id == kHIViewWindowContentID.id;
}

} // namespace

const CHIView CHIView::Null;

// A null view is allowed and makes an empty handle; CFRetain and CFRelease must not be given null,
// hence the tests here and below.
CHIView::CHIView(HIViewRef view) : fView(view) {
    if (fView) CFRetain(fView);
}

CHIView::CHIView(const CHIView& other) : CHIView(other.fView) {}

// The new view is retained before the old one is released. In the other order, assigning a handle
// to itself could free the view when this was its last reference.
CHIView& CHIView::operator=(const CHIView& other) {
    if (other.fView) CFRetain(other.fView);
    if (fView) CFRelease(fView);
    fView = other.fView;
    return *this;
}

CHIView::~CHIView() {
    if (fView) CFRelease(fView);
}

// --- Finding views

CHIView CHIView::FindContentView(WindowRef window) {
    HIViewRef content = nullptr;
    FailOSErr(HIViewFindByID(HIViewGetRoot(window), kHIViewWindowContentID, &content));
    return CHIView(content);
}

CHIView CHIView::GetRootView(WindowRef window) { return CHIView(HIViewGetRoot(window)); }

// With mustExist false, every failure status comes back as Null, not only a missing view.
CHIView CHIView::FindSubviewByID(const ControlID& id, bool mustExist) const {
    HIViewRef found = nullptr;
    OSStatus status = HIViewFindByID(fView, id, &found);
    if (status != noErr) {
        if (mustExist) Fail(status);
        return Null;
    }
    return CHIView(found);
}

CHIView CHIView::FindSubviewByID(OSType signature, SInt32 number, bool mustExist) const {
    return FindSubviewByID(ControlID{signature, number}, mustExist);
}

// Looks at direct children only, where FindSubviewByID leaves the search to HIViewFindByID. A
// child whose ID can't be read throws and ends the walk; with mustExist false that too becomes
// Null.
CHIView CHIView::FindSubviewByIDFlat(const THIViewID& id, bool mustExist) const {
    try {
        for (CHIView child = GetFirstSubview(); !child.IsNull(); child = child.GetNextView())
            if (child.GetHIViewID() == id) return child;
    } catch (const LException&) {
        if (mustExist) throw;
        return Null;
    }
    if (mustExist) Fail(kUnknownControlErr);
    return Null;
}

// The walk covers all children of the superview, so this view itself is found if the ID is its
// own.
CHIView CHIView::FindSibling(const ControlID& id, bool mustExist) const {
    return GetSuperview().FindSubviewByIDFlat(id, mustExist);
}

CHIView CHIView::GetSuperview() const { return CHIView(HIViewGetSuperview(fView)); }

CHIView CHIView::GetFirstSubview() const { return CHIView(HIViewGetFirstSubview(fView)); }

CHIView CHIView::GetNextView() const { return CHIView(HIViewGetNextView(fView)); }

// --- Frame and layout

HIRect CHIView::Frame() const {
    HIRect frame = CGRectZero;
    HIViewGetFrame(fView, &frame);
    return frame;
}

HIRect CHIView::Bounds() const {
    HIRect bounds = CGRectZero;
    HIViewGetBounds(fView, &bounds);
    return bounds;
}

void CHIView::SetFrame(const HIRect& frame) { FailOSErr(HIViewSetFrame(fView, &frame)); }

void CHIView::MoveBy(CGFloat dx, CGFloat dy) { FailOSErr(HIViewMoveBy(fView, dx, dy)); }

// The rectangle holds a change for each edge, not a position. With y 20 and height 100, a top of
// 10 and a bottom of 5 give y 30 and height 95, so the bottom edge goes from 120 to 125.
void CHIView::ResizeFrame(const Rect& edges) {
    HIRect frame = Frame();
    frame.origin.y += edges.top;
    frame.size.height -= edges.top;
    frame.origin.x += edges.left;
    frame.size.width -= edges.left;
    frame.size.height += edges.bottom;
    frame.size.width += edges.right;
    SetFrame(frame);
}

// Only the superview's size is used, because the new origin is in the superview's own coordinates
// and starts at 0.
void CHIView::FitToEnclosure(bool horizontally, bool vertically) {
    HIRect frame = Frame();
    HIRect enclosure = GetSuperview().Frame();
    if (horizontally) {
        frame.origin.x = 0;
        frame.size.width = enclosure.size.width;
    }
    if (vertically) {
        frame.origin.y = 0;
        frame.size.height = enclosure.size.height;
    }
    SetFrame(frame);
}

void CHIView::Bind(SInt32 bindFlags, SInt32 growFlags, const CHIView& anchor) const {
    HIViewBinder::BindView(*this, bindFlags, growFlags, anchor);
}

// Starts from the view's own bounds and cuts them by each ancestor's, up to and including the
// content view. A hidden ancestor, or a chain that ends before a content view, gives an empty
// result. Edges pass through 16-bit integers, so fractions are lost.
HIRect CHIView::GetVisibleBounds() const {
    constexpr Rect kEmpty{0, 0, 0, 0};
    Rect visible = Truncated(Bounds());
    for (CHIView ancestor = GetSuperview();; ancestor = ancestor.GetSuperview()) {
        if (ancestor.IsNull() || !ancestor.IsVisible()) return ToHIRect(kEmpty);
        HIRect bounds = ancestor.Bounds();
        // Each ancestor's bounds must be brought into this view's coordinates before they can be
        // compared. An ancestor spanning 20 to 300 here cuts a view spanning 0 to 100 down to 20
        // to 100.
        HIViewConvertRect(&bounds, ancestor, fView);
        visible = Intersection(visible, Truncated(bounds));
        if (IsContentView(ancestor)) break;
    }
    return ToHIRect(visible);
}

void CHIView::AddSubview(const CHIView& subview) { FailOSErr(HIViewAddSubview(fView, subview)); }

void CHIView::RemoveFromSuperview() { FailOSErr(HIViewRemoveFromSuperview(fView)); }

void CHIView::SetZOrder(HIViewZOrderOp operation, const CHIView& other) {
    FailOSErr(HIViewSetZOrder(fView, operation, other));
}

// --- Visibility and state

void CHIView::SetVisible(bool visible) { FailOSErr(HIViewSetVisible(fView, visible)); }

bool CHIView::IsVisible() const { return IsControlVisible(fView); }

// For the content view the window's visibility decides. Other views must overlap their immediate
// superview's bounds; Frame is used because it is in the same coordinates as those bounds.
// Clipping by ancestors further up is not considered, unlike in GetVisibleBounds.
bool CHIView::ReallyVisible() const {
    if (!IsVisible()) return false;
    if (IsContentView(fView)) return IsWindowVisible(GetOwner());
    CHIView superview = GetSuperview();
    if (superview.IsNull()) return false;
    return !CGRectIsEmpty(CGRectIntersection(Frame(), superview.Bounds()));
}

void CHIView::SetEnabled(bool enabled) { FailOSErr(enabled ? EnableControl(fView) : DisableControl(fView)); }

bool CHIView::IsEnabled() const { return IsControlEnabled(fView); }

// Unlike SetEnabled, this hands a failure back as a status instead of throwing.
OSStatus CHIView::SetActive(bool active) { return active ? ActivateControl(fView) : DeactivateControl(fView); }

bool CHIView::IsActive() const { return IsControlActive(fView); }

void CHIView::Hilite(ControlPartCode part) { HiliteControl(fView, part); }

void CHIView::Invalidate() { FailOSErr(HIViewSetNeedsDisplay(fView, true)); }

// EventAvail looks at the queue without removing anything, so waiting events survive the call, and
// its result is dropped.
void CHIView::Display() {
    Invalidate();
    EventRecord ignored;
    EventAvail(0, &ignored);
}

// --- Values

SInt32 CHIView::GetValue() const { return GetControl32BitValue(fView); }

SInt32 CHIView::GetMaximum() const { return GetControl32BitMaximum(fView); }

void CHIView::SetMinimum(SInt32 minimum) { SetControl32BitMinimum(fView, minimum); }

void CHIView::SetMaximum(SInt32 maximum) { SetControl32BitMaximum(fView, maximum); }

void CHIView::SetValue(SInt32 value, bool uncheckPopupItem) {
    // The mark has to come off before the value changes, while GetValue still names the old item:
    // going from 2 to 5 unchecks item 2.
    if (uncheckPopupItem && GetControlKind().kind == kControlKindPopupButton) {
        MenuRef menu = GetControlPopupMenuHandle(fView);
        if (menu) CheckMenuItem(menu, MenuItemIndex(GetValue()), false);
    }
    SetControl32BitValue(fView, value);
}

// --- Text

void CHIView::SetTitle(const TCFString& title) { FailOSErr(SetControlTitleWithCFString(fView, title.StringRef())); }

TCFString CHIView::GetTitle() const {
    CFStringRef title = nullptr;
    // A Copy function returns a reference that the caller owns, so the string is handed to Adopt
    // for the result.
    FailOSErr(CopyControlTitleAsCFString(fView, &title));
    return TCFString::Adopt(title);
}

void CHIView::SetEditText(const TCFString& text) {
    SetDataAsCFString(kControlEditTextCFStringTag, text, true);
}

TCFString CHIView::GetEditText() const { return GetDataAsCFString(kControlEditTextCFStringTag); }

// When the view has a truncation fixer, the text goes to the fixer and the control's own data
// isn't written here. GetStaticText must ask the fixer in the same way, or the two could disagree.
// Without an attachment the cast yields null and the control is used directly.
void CHIView::SetStaticText(const TCFString& text) {
    auto* fixer = dynamic_cast<HIStaticTextTruncationFixer*>(
        HIViewAttachment::GetHIViewAttachmentFromControlBySignature(*this, HIStaticTextTruncationFixer::kSignature));
    if (fixer)
        fixer->SetDescriptor(text);
    else
        SetDataAsCFString(kControlStaticTextCFStringTag, text, true);
}

TCFString CHIView::GetStaticText() const {
    auto* fixer = dynamic_cast<HIStaticTextTruncationFixer*>(
        HIViewAttachment::GetHIViewAttachmentFromControlBySignature(*this, HIStaticTextTruncationFixer::kSignature));
    if (fixer) return fixer->GetDescriptor();
    return GetDataAsCFString(kControlStaticTextCFStringTag);
}

// The cases here and in GetDescriptor must stay in step, so that text is read back from the place
// it was written to.
void CHIView::SetDescriptor(const TCFString& text) {
    switch (GetControlKind().kind) {
    case kControlKindEditUnicodeText:
        SetEditText(text);
        break;
    case kControlKindStaticText:
        SetStaticText(text);
        break;
    default:
        SetTitle(text);
        break;
    }
}

TCFString CHIView::GetDescriptor() const {
    switch (GetControlKind().kind) {
    case kControlKindEditUnicodeText:
        return GetEditText();
    case kControlKindStaticText:
        return GetStaticText();
    default:
        return GetTitle();
    }
}

// Once a fixer is attached, SetStaticText and GetStaticText go through it rather than through the
// control's data.
void CHIView::Truncate(TruncCode truncation) {
    SetData(kControlStaticTextTruncTag, kControlNoPart, sizeof truncation, &truncation);
    HIStaticTextTruncationFixer::InstallFixerIfNecessary(*this);
}

void CHIView::SetDataAsCFString(OSType tag, const TCFString& text, bool invalidate, ControlPartCode part) {
    // The control data for these tags is the CFStringRef itself, not its characters, so the size
    // passed is that of one reference.
    CFStringRef string = text.StringRef();
    SetData(tag, part, sizeof string, &string);
    if (invalidate) Invalidate();
}

TCFString CHIView::GetDataAsCFString(OSType tag, ControlPartCode part) const {
    CFStringRef string = nullptr;
    Size actual = 0;
    GetData(tag, part, sizeof string, &actual, &string);
    // A reply of any other size can't be a single string reference, so it fails before the value
    // is used as one.
    if (actual != Size(sizeof string)) Fail('asrt');
    return TCFString::Adopt(string);
}

// --- Control data and kind

void CHIView::GetData(OSType tag, ControlPartCode part, Size size, Size* actualSize, void* buffer,
                      OSStatus* error) const {
    OSStatus status = GetControlData(fView, part, tag, size, buffer, actualSize);
    // A caller that passes error gets the status there and must check it, since nothing is thrown;
    // without it a failure throws.
    if (error)
        *error = status;
    else
        FailOSErr(status);
}

void CHIView::SetData(OSType tag, ControlPartCode part, Size size, const void* buffer) {
    FailOSErr(SetControlData(fView, part, tag, size, buffer));
}

ControlKind CHIView::GetControlKind() const {
    ControlKind kind{};
    // The leading :: is needed because this method has the same name as the system function and
    // would hide it.
    FailOSErr(::GetControlKind(fView, &kind));
    return kind;
}

THIViewID CHIView::GetHIViewID() const {
    ControlID id{};
    FailOSErr(GetControlID(fView, &id));
    return id;
}

void CHIView::SetHIViewID(const ControlID& id) { FailOSErr(SetControlID(fView, &id)); }

UInt32 CHIView::GetFeatures() const {
    UInt32 features = 0;
    FailOSErr(GetControlFeatures(fView, &features));
    return features;
}

void CHIView::SetControlButtonContentInfo(const ControlButtonContentInfo& info, ControlPartCode part) {
    SetData(kControlBevelButtonContentTag, part, sizeof info, &info);
    Invalidate();
}

// --- Window and owner

WindowRef CHIView::GetOwner() const { return GetControlOwner(fView); }

CGrafPtr CHIView::GetMacPort() const {
    WindowRef owner = GetOwner();
    return owner ? GetWindowPort(owner) : nullptr;
}

// A view outside any window counts as not compositing, and GetWindowAttributes is then not called.
bool CHIView::OwnerIsCompositing() const {
    WindowRef owner = GetOwner();
    if (!owner) return false;
    WindowAttributes attributes = 0;
    FailOSErr(GetWindowAttributes(owner, &attributes));
    return attributes & kWindowCompositingAttribute;
}

bool CHIView::OwnerIsSheet() const {
    WindowClass windowClass = 0;
    // A class that can't be read means no sheet; the failure isn't thrown.
    if (GetWindowClass(GetOwner(), &windowClass) != noErr) return false;
    return windowClass == kSheetWindowClass || windowClass == kSheetAlertWindowClass;
}

EventTargetRef CHIView::GetEventTarget() const { return HIObjectGetEventTarget(fView); }

void CHIView::SimulateClick(UInt32 modifiers) {
    FailOSErr(HIViewSimulateClick(fView, kControlButtonPart, modifiers, nullptr));
}

// The caller owns the returned image and must release it. The frame is optional, and it is written
// only on success, since a failure throws first.
CGImageRef CHIView::CreateOffscreenImage(HIRect* frame, OptionBits options) const {
    CGImageRef image = nullptr;
    HIRect imageFrame = CGRectZero;
    FailOSErr(HIViewCreateOffscreenImage(fView, options, &imageFrame, &image));
    if (frame) *frame = imageFrame;
    return image;
}

// --- Attachments and view objects

bool CHIView::GetWantsClicks() const {
    // A null handle wants no clicks, so in TTableView::HandleClick a press with no view found
    // under it can still start a drag.
    if (IsNull()) return false;
    constexpr UInt32 kClickFeatures = kControlHandlesTracking | kControlGetsFocusOnClick |
                                      kControlHasRadioBehavior | kControlSupportsClickActivation;
    // The feature bits are tested first, so even a static text wants clicks if it has one of them.
    // The kind and the ID only decide for views with none, and there the answer is yes unless one
    // of the exceptions below applies.
    if (GetFeatures() & kClickFeatures) return true;
    OSType kind = GetControlKind().kind;
    if (kind == 'Z6Pi' || kind == kControlKindStaticText) return false;
    return GetHIViewID().signature != 'C3LL';
}

// An existing attachment gets the new texts; a second one is not added beside it.
void CHIView::SetTooltips(const TCFString& shortText, const TCFString& longText) {
    auto* tooltips = dynamic_cast<HIViewTooltipAttachment*>(
        HIViewAttachment::GetHIViewAttachmentFromControlBySignature(*this, HIViewTooltipAttachment::kSignature));
    if (tooltips)
        tooltips->SetTooltips(shortText, longText);
    else
        new HIViewTooltipAttachment(*this, nullptr, nullptr, shortText, longText);
}

TViewPlus* CHIView::GetTViewPlus(bool mustExist) const { return GetTViewFromControl<TViewPlus>(*this, mustExist); }

// Only for views backed by a TViewPlus: the result is dereferenced at once, so the lookup is told
// that the object must exist.
CGPoint CHIView::GetViewMouse() const { return GetTViewPlus(true)->GetViewMouse(); }
