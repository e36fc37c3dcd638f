// How a drop area reads a drop: the flavour it takes and the record of the
// items. Flavour data comes from other programs: each fixed layout is read
// only when the flavour holds all of it, and an item that cannot be read is
// left out while the others stay.
#include "src/framework/drag/CDropArea.h"

#include "base/MacErrors.h"
#include "src/framework/drag/CDropData.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// 'hfs ': file type, creator, Finder flags, then an FSSpec.
constexpr Size kHFSFlavorSize = 80;
constexpr Size kHFSFlavorSpecOffset = 10;
// 'phfs': file type, creator, Finder flags, then the promised flavour.
constexpr Size kPromiseFlavorSize = 14;
constexpr Size kPromiseFlavorTypeOffset = 10;
// An FSSpec as it travels: volume (2), parent directory (4), name (64), big-endian.
constexpr Size kFSSpecSize = 70;

bool IsFileFlavor(OSType flavor) {
    return flavor == kDragFlavorTypeHFS || flavor == typeFileURL || flavor == kDragFlavorTypePromiseHFS;
}

UInt32 BigEndian(const UInt8* p, int bytes) {
    UInt32 value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// The file the 70 bytes name; invalid when the name's length does not fit.
TFSSpec SpecFrom(const UInt8* bytes) {
    FSSpec spec{};
    spec.vRefNum = SInt16(BigEndian(bytes, 2));
    spec.parID = SInt32(BigEndian(bytes + 2, 4));
    if (bytes[6] > 63) return TFSSpec();
    std::memcpy(spec.name, bytes + 6, 64);
    return TFSSpec(spec);
}

// The whole flavour when it holds at least minSize bytes.
bool ReadFlavor(DragRef drag, ItemReference item, OSType flavor, Size minSize, std::vector<UInt8>& out) {
    Size size = 0;
    if (GetFlavorDataSize(drag, item, flavor, &size) != noErr || size < minSize || size <= 0) return false;
    out.assign(size_t(size), 0);
    Size got = size;
    return GetFlavorData(drag, item, flavor, out.data(), &got, 0) == noErr && got == size;
}

TFSSpec FileFromHFS(DragRef drag, ItemReference item) {
    std::vector<UInt8> bytes;
    if (!ReadFlavor(drag, item, kDragFlavorTypeHFS, kHFSFlavorSize, bytes)) return TFSSpec();
    return SpecFrom(bytes.data() + kHFSFlavorSpecOffset);
}

// The URL is exactly the flavour's bytes: no terminator is looked for.
TFSSpec FileFromURL(DragRef drag, ItemReference item) {
    std::vector<UInt8> bytes;
    if (!ReadFlavor(drag, item, typeFileURL, 1, bytes)) return TFSSpec();
    if (std::memchr(bytes.data(), 0, bytes.size())) return TFSSpec();
    std::string url(bytes.begin(), bytes.end());
    return TFSSpec(url.c_str());
}

TFSSpec FileFromPromise(DragRef drag, ItemReference item) {
    std::vector<UInt8> bytes;
    if (!ReadFlavor(drag, item, kDragFlavorTypePromiseHFS, kPromiseFlavorSize, bytes)) return TFSSpec();
    OSType promised = BigEndian(bytes.data() + kPromiseFlavorTypeOffset, 4);
    if (promised != kDragPromisedFlavor && promised != kDragPromisedFlavorFindFile) return TFSSpec();
    if (!ReadFlavor(drag, item, promised, kFSSpecSize, bytes)) return TFSSpec();
    return SpecFrom(bytes.data());
}

} // namespace

bool CDropArea::FindAcceptableFlavor(DragRef drag, OSType* flavor, Size* size) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr) return false;
    bool takesFiles = false;
    for (short i = 0; i < fFlavorCount; ++i) takesFiles |= fFlavors[i] == kDragFlavorTypeHFS;
    for (UInt16 index = 1; index <= count; ++index) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr) continue;
        for (short i = 0; i < fFlavorCount; ++i) {
            if (GetFlavorDataSize(drag, item, fFlavors[i], size) != noErr) continue;
            *flavor = fFlavors[i];
            if (*flavor == kDragFlavorTypeHFS) *size = kHFSFlavorSize;
            return true;
        }
        if (!takesFiles) continue;
        if (GetFlavorDataSize(drag, item, typeFileURL, size) == noErr) {
            *flavor = typeFileURL;
            return true;
        }
        FlavorFlags flags = 0;
        if (GetFlavorFlags(drag, item, kDragFlavorTypePromiseHFS, &flags) == noErr) {
            *flavor = kDragFlavorTypePromiseHFS;
            *size = kPromiseFlavorSize;
            return true;
        }
    }
    return false;
}

CDropData* CDropArea::CreateDropData(DragRef drag) {
    UInt16 count = 0;
    if (CountDragItems(drag, &count) != noErr || count == 0) return nullptr;
    OSType flavor = 0;
    Size size = 0;
    if (!FindAcceptableFlavor(drag, &flavor, &size) || size <= 0) return nullptr;
    bool files = IsFileFlavor(flavor);
    auto data = std::make_unique<CDropData>(files ? CDropData::kFilesElementSize : long(size));
    GetDragAttributes(drag, &data->attributes);
    data->flavor = files ? CDropData::kFilesFlavor : flavor;

    FocusDropArea();
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    GlobalToLocal(&mouse);
    data->dropPoint = mouse;
    data->position = FindInsertionPosition(drag);

    std::vector<UInt8> buffer(size_t(size), 0);
    for (UInt16 index = 1; index <= count; ++index) {
        ItemReference item = 0;
        if (GetDragItemReferenceNumber(drag, index, &item) != noErr) continue;
        if (files) {
            ReadFiles(drag, item, flavor, *data);
        } else if (ReadItem(drag, item, flavor, buffer.data(), size)) {
            data->data.Add(buffer.data());
        }
    }
    return data.release();
}

// Each item gives its file by whichever file flavour it has, 'hfs ' first.
bool CDropArea::ReadFiles(DragRef drag, ItemReference item, OSType, CDropData& data) {
    TFSSpec file = FileFromHFS(drag, item);
    if (!file.IsValid()) file = FileFromURL(drag, item);
    if (!file.IsValid()) file = FileFromPromise(drag, item);
    if (!file.IsValid()) return false;
    data.files.push_back(file);
    return true;
}

bool CDropArea::ReadItem(DragRef drag, ItemReference item, OSType flavor, void* buffer, Size size) {
    std::memset(buffer, 0, size_t(size));
    Size got = size;
    return GetFlavorData(drag, item, flavor, buffer, &got, 0) == noErr;
}
