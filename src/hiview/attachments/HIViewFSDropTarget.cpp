/*
 * Implements a custom view that accepts a dragged file URL, keeps the file and draws its icon and
 * path. DragEnter tests the drag and turns on the highlight; DragReceive converts the URL to a
 * TFSSpec and passes it to SetFSSpec, the same entry that code uses. SetFSSpec stores the file,
 * sends the change event and asks for a redraw, and Draw works from the stored file and the
 * highlight flag.
 */
#include "src/hiview/attachments/HIViewFSDropTarget.h"

#include "base/MacErrors.h"
#include "carbon/drag/Drag.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/views/CFDraw.h"
#include "src/hiview/events/HIViewEvents.h"
#include "src/ui/UTCLIconServices.h"

#include <cstring>
#include <vector>

namespace {

constexpr FlavorType kFileURLFlavor = 'furl';
constexpr DragItemRef kNoItem = 0;

// The one item of a drag that carries one file URL, else kNoItem. Drag
// Manager failures while asking are thrown.
DragItemRef AcceptableItem(DragRef drag) {
    UInt16 count = 0;
    FailOSErr(CountDragItems(drag, &count));
    if (count != 1) return kNoItem;
    DragItemRef item = kNoItem;
    FailOSErr(GetDragItemReferenceNumber(drag, 1, &item));
    FlavorFlags flags = 0;
    if (GetFlavorFlags(drag, item, kFileURLFlavor, &flags) != noErr) return kNoItem;
    Size size = 0;
    FailOSErr(GetFlavorDataSize(drag, item, kFileURLFlavor, &size));
    return size > 0 ? item : kNoItem;
}

// The file's own icon, else the generic one of its kind; none without a file.
// The caller releases it.
IconRef GetIconRef(const TFSSpec& file) {
    if (!file.IsValid()) return nullptr;
    if (IconRef icon = UTCLIconServices::GetFileIcon(file.GetFSSpec(), nullptr, false)) return icon;
    return file.IsFolder() ? UTCLIconServices::GetDefaultFolderIconRef()
                           : UTCLIconServices::GetDefaultDocumentIconRef();
}

bool AcceptableURL(DragRef drag) { return AcceptableItem(drag) != kNoItem; }

// The file the drag's one URL names; throws when there is none.
TFSSpec DroppedFile(DragRef drag) {
    DragItemRef item = AcceptableItem(drag);
    if (item == kNoItem) Fail(dragNotAcceptedErr);
    Size size = 0;
    FailOSErr(GetFlavorDataSize(drag, item, kFileURLFlavor, &size));
    std::vector<UInt8> bytes(static_cast<size_t>(size));
    FailOSErr(GetFlavorData(drag, item, kFileURLFlavor, bytes.data(), &size, 0));
    if (size <= 0) Fail(dragNotAcceptedErr);
    // GetFlavorData writes back the number of bytes it delivered, and just that many go into the
    // URL.
    CFURLRef url = CFURLCreateWithBytes(nullptr, bytes.data(), CFIndex(size), kCFStringEncodingUTF8, nullptr);
    if (!url) Fail(dragNotAcceptedErr);
    // The local struct releases the URL after the returned TFSSpec is built, and also if building
    // it throws.
    struct Release {
        CFURLRef url;
        ~Release() { CFRelease(url); }
    } release{url};
    return TFSSpec(url);
}

} // namespace

HIViewFSDropTarget::HIViewFSDropTarget(HIViewRef view) : TView(view) {
    // DrawText uses a different theme state for an inactive view, so activation has to cause a
    // redraw.
    ChangeAutoInvalidateFlags(kAutoInvalidateOnActivate | kAutoInvalidateOnHilite | kAutoInvalidateOnEnable, 0);
}

HIViewFSDropTarget::~HIViewFSDropTarget() = default;

ControlKind HIViewFSDropTarget::GetKind() { return ControlKind{kKindSignature, kKindCode}; }

UInt32 HIViewFSDropTarget::GetBehaviors() { return TView::GetBehaviors() | kControlSupportsDragAndDrop; }

OSStatus HIViewFSDropTarget::RegisterClass() {
    static const OSStatus status =
        RegisterSubclass(__CFStringMakeConstantString(kClassID), &HIViewFSDropTarget::Construct);
    return status;
}

// This is handed to RegisterSubclass as a callback, so a constructor that throws is turned into a
// status and *object stays null.
OSStatus HIViewFSDropTarget::Construct(HIViewRef view, TView** object) {
    *object = nullptr;
    try {
        *object = new HIViewFSDropTarget(view);
        return noErr;
    } catch (...) {
        return memFullErr;
    }
}

// The base class must succeed first. Carbon sends drag events only to controls with drag tracking
// enabled, so the drag methods depend on the last call here.
OSStatus HIViewFSDropTarget::Initialize(TCarbonEvent& event) {
    OSStatus status = TView::Initialize(event);
    if (status != noErr) return status;
    ActivateInterface(kDragAndDrop);
    ActivateInterface(kKeyboardFocus);
    SetControlDragTrackingEnabled(GetViewRef(), true);
    return noErr;
}

// Handed out as the TView it is, so that whoever reads it can ask which class
// stands behind it.
OSStatus HIViewFSDropTarget::GetData(OSType tag, ControlPartCode part, Size size, Size* outSize, void* buffer) {
    if (tag != kThisTag) return TView::GetData(tag, part, size, outSize, buffer);
    TView* self = this;
    // The buffer must be exactly the size of a pointer; other sizes are refused before anything is
    // written.
    if (size != Size(sizeof self) || !buffer) return paramErr;
    std::memcpy(buffer, &self, sizeof self);
    *outSize = sizeof self;
    return noErr;
}

void HIViewFSDropTarget::SetFSSpec(const TFSSpec& file) {
    if (file == fFile) return;
    // The new file is stored before the event goes out, so a listener that calls GetFSSpec gets
    // it.
    fFile = file;
    SendChangeEvent();
    Invalidate();
}

void HIViewFSDropTarget::SendChangeEvent() {
    TCarbonEvent event(kEventClassKavor, kEventKindFileChanged);
    // Without an event the listeners hear nothing, but the file stays stored and SetFSSpec still
    // redraws.
    if (!event.GetEventRef()) return;
    event.SetParameter(kEventParamWho, GetViewRef());
    if (fFile.IsValid()) event.SetParameter(kEventParamFolder, UInt32(fFile.IsFolder() ? 1 : 0));
    SendEventToEventTarget(event, GetEventTarget());
}

bool HIViewFSDropTarget::DragEnter(DragRef drag) {
    // A disabled well, or a drag without exactly one file URL, is declined and shows no highlight.
    if (!IsEnabled() || !AcceptableURL(drag)) return false;
    fDragHighlighted = true;
    Invalidate();
    return true;
}

bool HIViewFSDropTarget::DragWithin(DragRef) { return false; }

bool HIViewFSDropTarget::DragLeave(DragRef) {
    fDragHighlighted = false;
    Invalidate();
    return false;
}

OSStatus HIViewFSDropTarget::DragReceive(DragRef drag) {
    // Whatever throws, from reading the drag to announcing the file, is reported as a refused
    // drop.
    try {
        SetFSSpec(DroppedFile(drag));
        return noErr;
    } catch (...) {
        return dragNotAcceptedErr;
    }
}

void HIViewFSDropTarget::Draw(RgnHandle region, CGContextRef context) {
    HIRect bounds = Bounds();
    if (fDragHighlighted) DrawDragHighlight(region, context);
    DrawText(context, bounds);
    DrawIcon(context, bounds);
}

void HIViewFSDropTarget::DrawDragHighlight(RgnHandle, CGContextRef context) {
    CGContextSaveGState(context);
    CGContextSetRGBStrokeColor(context, 0.3, 0.6, 0.8, 0.4);
    // The stroke is 4 wide and centred on a rectangle inset by 2, so it runs from the view's edge
    // to 4 inside it and loses nothing to clipping.
    CGContextStrokeRectWithWidth(context, CGRectInset(Bounds(), 2, 2), 4);
    CGContextRestoreGState(context);
}

void HIViewFSDropTarget::DrawText(CGContextRef context, const HIRect& bounds) {
    CFDrawContext ctx(kThemeSmallSystemFont, IsActive() ? kThemeStateActive : kThemeStateInactive, context);
    TCFString text = fFile.IsValid() ? fFile.GetFullPath(kCFURLPOSIXPathStyle) : TCFString(kStringsID, kNoFileIndex);
    // A well 400 wide leaves 224 for the path, which starts at 172 and ends by 396, 4 short of the
    // right edge.
    long width = long(bounds.size.width - 176);
    // A well no wider than its label and icon has no room for any text.
    if (width <= 0) return;
    TCFString shown = CFDraw::TruncateString(text, ctx, truncMiddle, width);
    CFDraw::DrawString(shown, ctx, long(bounds.origin.x) + 172, long(bounds.origin.y) + 30, 0, truncMiddle);
}

void HIViewFSDropTarget::DrawIcon(CGContextRef context, const HIRect& bounds) {
    IconRef icon = GetIconRef(fFile);
    if (!icon) return;
    // Half the height less half the icon centres it: a height of 40 gives 12. Across, the icon
    // ends at 166, 6 before the text.
    const CGFloat top = bounds.origin.y + CGFloat(long(bounds.size.height) / 2 - 8);
    const CGRect box = CGRectMake(bounds.origin.x + 150, top, 16, 16);
    PlotIconRefInContext(context, &box, kAlignNone, kTransformNone, nullptr, kPlotIconRefNormalFlags, icon);
    ReleaseIconRef(icon);
}
