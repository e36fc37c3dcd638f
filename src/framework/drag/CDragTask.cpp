/*
 * Gathers the flavours, outline and optional image of one drag, then hands them to the Drag
 * Manager. DoDrag sets the order: the subclass adds flavours, which creates the items, then
 * completes the shared outline, and only then does tracking start. The constructor makes the drag
 * and the outline, and the destructor frees them along with the buffer and the mask.
 */
#include "src/framework/drag/CDragTask.h"

#include "base/Gestalt.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/graphics/CScreenBuffer.h"
#include "text/TextEncodings.h"

#include <vector>

namespace {

// The region shrunk by one pixel on every side: what stays when it is
// moved by one pixel each way, across and then down.
void ShrinkByOne(RgnHandle region) {
    RgnHandle moved = NewRgn();
    for (int axis = 0; axis < 2; ++axis) {
        // Each pass cuts the region already cut by the one before. A span from 0 to 10 becomes 1
        // to 10, then 1 to 9; one of 2 pixels or less ends up empty.
        for (short d : {short(1), short(-1)}) {
            CopyRgn(region, moved);
            OffsetRgn(moved, axis == 0 ? d : 0, axis == 1 ? d : 0);
            SectRgn(region, moved, region);
        }
    }
    DisposeRgn(moved);
}

} // namespace

CDragTask::CDragTask(const EventRecord& event) : fEvent(event) {
    fOutline = NewRgn();
    if (!fOutline) Fail('nilP');
    OSErr err = NewDrag(&fDrag);
    if (err != noErr) {
        // The destructor does not run for a constructor that throws, so the outline is freed here.
        DisposeRgn(fOutline);
        Fail(err);
    }
}

CDragTask::~CDragTask() {
    DisposeRgn(fOutline);
    // The drag goes first, since it may still refer to the image in the buffer.
    DisposeDrag(fDrag);
    delete fBuffer;
    if (fMask) DisposeRgn(fMask);
}

void CDragTask::DoDrag() {
    AddFlavors(fDrag);
    if (CountItems() == 0) return;
    MakeDragRegion(fDrag, fOutline);
    TrackDrag(fDrag, &fEvent, fOutline);
}

void CDragTask::AddFlavor(ItemReference item, FlavorType type, const void* data, Size size, FlavorFlags flags) {
    FailOSErr(AddDragItemFlavor(fDrag, item, type, data, size, flags));
}

void CDragTask::AddString(ItemReference item, CFStringRef text, FlavorFlags flags) {
    CFIndex length = CFStringGetLength(text);
    std::vector<UniChar> units(static_cast<size_t>(length));
    CFStringGetCharacters(text, CFRange{0, length}, units.data());
    AddFlavor(item, 'utxt', units.data(), Size(length * sizeof(UniChar)), flags);
    // Room for two bytes per UTF-16 unit and one spare: 3 units give 7 bytes.
    std::vector<UInt8> bytes(size_t(length) * 2 + 1);
    ByteCount count = 0;
    TextEncoding encoding = 0;
    if (GetTextAndEncodingFromCFString(text, bytes.data(), bytes.size(), &count, &encoding) == noErr &&
        encoding != kTextEncodingUnicodeDefault)
        AddFlavor(item, 'TEXT', bytes.data(), Size(count), flags);
}

void CDragTask::SetItemRegion(ItemReference item, RgnHandle region) {
    RgnHandle outline = NewRgn();
    CopyRgn(region, outline);
    RgnHandle inner = NewRgn();
    CopyRgn(region, inner);
    ShrinkByOne(inner);
    DiffRgn(outline, inner, outline);
    DisposeRgn(inner);
    // The port's local origin in global coordinates is the distance to move by, so the region's
    // own port must be current when this is called.
    Point origin{0, 0};
    LocalToGlobal(&origin);
    OffsetRgn(outline, origin.h, origin.v);
    UnionRgn(fOutline, outline, fOutline);
    DisposeRgn(outline);
    Rect bounds{};
    GetRegionBounds(region, &bounds);
    OffsetRect(&bounds, origin.h, origin.v);
    FailOSErr(SetDragItemBounds(fDrag, item, &bounds));
}

bool CDragTask::ImageDragsAvailable() {
    static const bool available = [] {
        SInt32 drag = 0, architecture = 0;
        return Gestalt(gestaltDragMgrAttr, &drag) == noErr && (drag & (1 << gestaltDragMgrHasImageSupport)) &&
               Gestalt(gestaltSysArchitecture, &architecture) == noErr && architecture == 2;
    }();
    return available;
}

CScreenBuffer* CDragTask::AllocateScreenBuffer(const Rect& rect) {
    if (!ImageDragsAvailable()) return nullptr;
    delete fBuffer;
    fBuffer = nullptr;
    auto* buffer = new CScreenBuffer;
    try {
        buffer->IScreenBuffer(&rect, true);
    } catch (...) {
        delete buffer;
        return nullptr;
    }
    // Kept only once it is set up, so SetDragImage never sees a half-made buffer.
    fBuffer = buffer;
    return fBuffer;
}

void CDragTask::SetDragImage(Point offset, RgnHandle mask, DragImageFlags flags) {
    if (!fBuffer) return;
    // Passing the mask already held must not free it.
    if (fMask && fMask != mask) DisposeRgn(fMask);
    fMask = mask;
    ::SetDragImage(fDrag, fBuffer->GetPixBase(), mask, offset, flags);
}

UInt16 CDragTask::CountItems() {
    UInt16 count = 0;
    return CountDragItems(fDrag, &count) == noErr ? count : 0;
}

bool CDragTask::DraggedToTrash() {
    StandardDropLocation location = 0;
    return GetStandardDropLocation(fDrag, &location) == noErr && location == kDragStandardDropLocationTrash;
}
