// Drags as lists of items and their flavours, and what a handler may ask of
// a drag under way.
#include "carbon/drag/DragInternal.h"
#include "carbon/drag/DragRecord.h"

#include "base/MacErrors.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace {

// Holds the set of live drags and answers the calls that build a drag and read it back. A
// reference is looked up in the set before its record is touched, then the item is found by its
// reference number and the flavour by its type or index. Flavour lookups go through one visibility
// test, so counts, indexes and reads agree on what a receiver may see. The record owns its flavour
// bytes, hilite region and drop location, and DisposeDrag releases them.
std::set<OpaqueDragRef*>& LiveDrags() {
    static std::set<OpaqueDragRef*> drags;
    return drags;
}

// The pointer points into the drag's vector, so it holds only until an item is added.
DragItem* FindItem(OpaqueDragRef& drag, DragItemRef ref) {
    for (DragItem& item : drag.items)
        if (item.ref == ref) return &item;
    return nullptr;
}

// Hidden only when both hold: the drag is foreign and the flavour is sender-only. The program's
// own drags show such flavours to its handlers.
bool Visible(const OpaqueDragRef& drag, const DragFlavor& flavor) {
    return !(drag.foreign && (flavor.flags & flavorSenderOnly));
}

// The item's flavour of the type as the receiver may see it.
OSErr FindFlavor(DragRef ref, DragItemRef itemRef, FlavorType type, DragFlavor** out) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(ref);
    if (!drag) return badDragRefErr;
    DragItem* item = FindItem(*drag, itemRef);
    if (!item) return badDragItemErr;
    for (DragFlavor& f : item->flavors) {
        if (f.type == type && Visible(*drag, f)) {
            *out = &f;
            return noErr;
        }
    }
    return badDragFlavorErr;
}

std::vector<DragFlavor*> VisibleFlavors(OpaqueDragRef& drag, DragItem& item) {
    std::vector<DragFlavor*> out;
    for (DragFlavor& f : item.flavors)
        if (Visible(drag, f)) out.push_back(&f);
    return out;
}

} // namespace

namespace carbon_internal {

// The reference is only compared with the set, not dereferenced, so null or a disposed drag gives
// null here instead of a read of freed memory.
OpaqueDragRef* LiveDrag(DragRef drag) { return LiveDrags().count(drag) ? drag : nullptr; }

// Two URLs give items 1 and 2. The first error stops the loop, and the items added before it stay
// in the drag.
OSErr AddFileURLItems(DragRef drag, const std::vector<std::string>& urls) {
    DragItemRef ref = 1;
    for (const std::string& url : urls) {
        OSErr err = AddDragItemFlavor(drag, ref++, typeFileURL, url.data(), Size(url.size()), 0);
        if (err != noErr) return err;
    }
    return noErr;
}

} // namespace carbon_internal

OSErr NewDrag(DragRef* theDrag) {
    if (!theDrag) return paramErr;
    *theDrag = new OpaqueDragRef;
    LiveDrags().insert(*theDrag);
    return noErr;
}

OSErr DisposeDrag(DragRef theDrag) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (drag->hilite) DisposeRgn(drag->hilite);
    AEDisposeDesc(&drag->dropLocation);
    // Out of the set before the record goes, so a later call with this reference gets
    // badDragRefErr.
    LiveDrags().erase(drag);
    delete drag;
    return noErr;
}

// The bytes are copied, so the caller may free its buffer at once. With null data the size is not
// used: the flavour is stored empty and marked as promised, and its data cannot be read until
// SetDragItemFlavorData fills it.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                        Size dataSize, FlavorFlags theFlags) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (dataSize < 0) return paramErr;
    DragItem* item = FindItem(*drag, theItemRef);
    if (!item) {
        drag->items.push_back(DragItem{theItemRef, {}, {}});
        // Taken after the push, because growing the vector may move the items.
        item = &drag->items.back();
    }
    // Goes over the stored flavours, not just the visible ones, so a type hidden from the receiver
    // still counts as a duplicate.
    for (const DragFlavor& f : item->flavors)
        if (f.type == theType) return duplicateFlavorErr;
    DragFlavor flavor{theType, theFlags, {}};
    if (dataPtr) {
        const UInt8* bytes = static_cast<const UInt8*>(dataPtr);
        flavor.data.assign(bytes, bytes + dataSize);
    } else {
        flavor.flags |= flavorDataPromised;
    }
    item->flavors.push_back(std::move(flavor));
    return noErr;
}

// Writes a piece of the data in place, so a sender can deliver it in several calls. The flavour
// must have been added before; this call creates neither items nor flavours.
OSErr SetDragItemFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, const void* dataPtr,
                            Size dataSize, UInt32 dataOffset) {
    if (dataSize < 0 || (dataSize > 0 && !dataPtr)) return paramErr;
    DragFlavor* flavor = nullptr;
    if (OSErr err = FindFlavor(theDrag, theItemRef, theType, &flavor)) return err;
    // Data only grows: with 10 bytes stored, 4 bytes at offset 8 give an end of 12, so the vector
    // becomes 12 long and bytes 8 to 11 are written. A shorter write leaves the tail as it was,
    // and a gap before the offset is filled with zeros.
    size_t end = size_t(dataOffset) + size_t(dataSize);
    if (flavor->data.size() < end) flavor->data.resize(end);
    if (dataSize > 0) std::memcpy(flavor->data.data() + dataOffset, dataPtr, size_t(dataSize));
    // Any successful write ends the promise, even one of zero bytes, and from then on the size and
    // data can be read.
    flavor->flags &= ~flavorDataPromised;
    return noErr;
}

OSErr CountDragItems(DragRef theDrag, UInt16* numItems) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!numItems) return paramErr;
    *numItems = UInt16(drag->items.size());
    return noErr;
}

OSErr GetDragItemReferenceNumber(DragRef theDrag, UInt16 index, DragItemRef* theItemRef) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!theItemRef) return paramErr;
    // Index 1 is items[0]; the check for 0 comes first because index - 1 would fall outside the
    // vector. An empty drag refuses every index.
    if (index < 1 || index > drag->items.size()) return badDragItemErr;
    *theItemRef = drag->items[index - 1].ref;
    return noErr;
}

// Counts what GetFlavorType can index. A foreign drag's item with one sender-only and one plain
// flavour counts 1, and index 1 is the plain one.
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, UInt16* numFlavors) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    DragItem* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    if (!numFlavors) return paramErr;
    *numFlavors = UInt16(VisibleFlavors(*drag, *item).size());
    return noErr;
}

OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, UInt16 index, FlavorType* theType) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    DragItem* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    // The index runs over the visible flavours, so hidden ones leave no holes in the numbering.
    std::vector<DragFlavor*> flavors = VisibleFlavors(*drag, *item);
    if (index < 1 || index > flavors.size()) return badDragFlavorErr;
    if (!theType) return paramErr;
    *theType = flavors[index - 1]->type;
    return noErr;
}

OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, FlavorFlags* theFlags) {
    DragFlavor* flavor = nullptr;
    if (OSErr err = FindFlavor(theDrag, theItemRef, theType, &flavor)) return err;
    // A null result pointer is allowed, which makes the call a plain test of whether the item has
    // the flavour.
    if (theFlags) *theFlags = flavor->flags;
    return noErr;
}

OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, Size* dataSize) {
    DragFlavor* flavor = nullptr;
    if (OSErr err = FindFlavor(theDrag, theItemRef, theType, &flavor)) return err;
    if (!dataSize) return paramErr;
    // A promised flavour has no bytes yet; an error keeps it apart from one whose data is really
    // empty, which gives size 0.
    if (flavor->flags & flavorDataPromised) return cantGetFlavorErr;
    *dataSize = Size(flavor->data.size());
    return noErr;
}

// dataSize goes in as the room in the buffer and comes back as the count copied. Reading in pieces
// works by raising the offset by that count until it comes back 0.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr, Size* dataSize,
                    UInt32 dataOffset) {
    DragFlavor* flavor = nullptr;
    if (OSErr err = FindFlavor(theDrag, theItemRef, theType, &flavor)) return err;
    if (!dataSize || *dataSize < 0 || (*dataSize > 0 && !dataPtr)) return paramErr;
    if (flavor->flags & flavorDataPromised) return cantGetFlavorErr;
    size_t length = flavor->data.size();
    // With 10 bytes stored, room for 5 at offset 8 copies 2, and offset 10 copies 0 with noErr.
    // The offset is compared first because the unsigned subtraction would wrap beyond the end.
    size_t count = dataOffset >= length ? 0 : std::min(size_t(*dataSize), length - dataOffset);
    if (count > 0) std::memcpy(dataPtr, flavor->data.data() + dataOffset, count);
    *dataSize = Size(count);
    return noErr;
}

OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    // The item has to exist already, through AddDragItemFlavor; setting bounds does not create it.
    // Until they are set, bounds read back as an empty rectangle at 0, 0.
    DragItem* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    if (!itemBounds) return paramErr;
    item->bounds = *itemBounds;
    return noErr;
}

OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    DragItem* item = FindItem(*drag, theItemRef);
    if (!item) return badDragItemErr;
    if (!itemBounds) return paramErr;
    *itemBounds = item->bounds;
    return noErr;
}

OSErr SetDragImage(DragRef theDrag, PixMapHandle imagePixMap, RgnHandle, Point, DragImageFlags) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!imagePixMap) return paramErr;
    drag->hasImage = true;
    return noErr;
}

OSStatus SetDragImageWithCGImage(DragRef inDrag, CGImageRef inCGImage, const HIPoint*, DragImageFlags) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(inDrag);
    if (!drag) return badDragRefErr;
    if (!inCGImage) return paramErr;
    drag->hasImage = true;
    return noErr;
}

OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!flags) return paramErr;
    *flags = drag->attributes;
    return noErr;
}

OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    // Either pointer may be null, and both get the same stored point, which SetDragMouse replaces.
    if (mouse) *mouse = drag->mouse;
    if (globalPinnedMouse) *globalPinnedMouse = drag->mouse;
    return noErr;
}

OSErr SetDragMouse(DragRef theDrag, Point globalPinnedMouse) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    drag->mouse = globalPinnedMouse;
    return noErr;
}

OSErr GetDragOrigin(DragRef theDrag, Point* globalInitialMouse) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!globalInitialMouse) return paramErr;
    *globalInitialMouse = drag->origin;
    return noErr;
}

OSErr GetDragModifiers(DragRef theDrag, SInt16* modifiers, SInt16* mouseDownModifiers, SInt16* mouseUpModifiers) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    // Each result is optional, so a caller may ask for just one of the three.
    if (modifiers) *modifiers = drag->modifiers;
    if (mouseDownModifiers) *mouseDownModifiers = drag->downModifiers;
    if (mouseUpModifiers) *mouseUpModifiers = drag->upModifiers;
    return noErr;
}

OSErr GetStandardDropLocation(DragRef theDrag, StandardDropLocation* outDropLocation) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!outDropLocation) return paramErr;
    *outDropLocation = drag->standardDropLocation;
    return noErr;
}

OSErr SetStandardDropLocation(DragRef theDrag, StandardDropLocation dropLocation) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    // Stored as given, not checked against the declared constants; a new drag starts as 'unkn'.
    drag->standardDropLocation = dropLocation;
    return noErr;
}

OSErr GetDropLocation(DragRef theDrag, AEDesc* dropLocation) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!dropLocation) return paramErr;
    // The caller gets its own duplicate and has to dispose of it; the drag keeps its descriptor.
    return AEDuplicateDesc(&drag->dropLocation, dropLocation);
}

OSErr SetDropLocation(DragRef theDrag, const AEDesc* dropLocation) {
    OpaqueDragRef* drag = carbon_internal::LiveDrag(theDrag);
    if (!drag) return badDragRefErr;
    if (!dropLocation) return paramErr;
    AEDesc copy{typeNull, nullptr};
    // Duplicated before the old one is disposed of, so a failure leaves the drag's present
    // location untouched.
    if (OSErr err = AEDuplicateDesc(dropLocation, &copy)) return err;
    AEDisposeDesc(&drag->dropLocation);
    // The record takes over the duplicate here, which is why copy is not disposed of; DisposeDrag
    // or the next SetDropLocation does that.
    drag->dropLocation = copy;
    return noErr;
}
