/*
 * Copies the needed fields of a 'DLOG' resource into a plain structure. Read checks the size
 * before it takes any field, and StResourceState keeps the handle from being purged meanwhile and
 * restores its state on return or failure.
 */
#include "src/framework/dialogs/DLOGResource.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"

namespace {

constexpr long kWindowDefinitionOffset = 8;
constexpr long kCloseBoxOffset = 12;
constexpr long kItemListOffset = 18;
constexpr long kTitleOffset = 20;

// The result is signed: the bytes FF FE give -2, so bounds can lie left of or above the origin.
short ReadBE16(const UInt8* p) {
    return short((p[0] << 8) | p[1]);
}

// The handle keeps its state; it stays in memory while it is read.
class StResourceState {
public:
    explicit StResourceState(Handle h) : fHandle(h), fState(HGetState(h)) { HNoPurge(h); }
    ~StResourceState() { HSetState(fHandle, fState); }
    StResourceState(const StResourceState&) = delete;
    StResourceState& operator=(const StResourceState&) = delete;

private:
    Handle fHandle;
    SInt8 fState;
};

} // namespace

DLOGResource DLOGResource::Read(short id) {
    Handle h = FailNILRes(GetResourceCanFail('DLOG', id));
    StResourceState state(h);
    long size = GetHandleSize(h);
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    if (size <= kTitleOffset) Fail(paramErr);
    long titleLength = bytes[kTitleOffset];
    // A title of 10 bytes needs 20 + 1 + 10 = 31 bytes in all.
    if (kTitleOffset + 1 + titleLength > size) Fail(paramErr);

    DLOGResource dlog;
    dlog.bounds = Rect{ReadBE16(bytes), ReadBE16(bytes + 2), ReadBE16(bytes + 4), ReadBE16(bytes + 6)};
    dlog.windowDefinition = ReadBE16(bytes + kWindowDefinitionOffset);
    dlog.closeBox = bytes[kCloseBoxOffset] != 0;
    dlog.itemListID = ReadBE16(bytes + kItemListOffset);
    dlog.title.assign(reinterpret_cast<const char*>(bytes + kTitleOffset + 1), size_t(titleLength));
    long positionOffset = kTitleOffset + titleLength + 1;
    // The word after the title starts at an even offset: a 4-byte title ends at 25, so it is read
    // at 26, while a 5-byte title ends at 26 already.
    if (positionOffset & 1) ++positionOffset;
    if (positionOffset + 2 <= size) dlog.positioning = UInt16(ReadBE16(bytes + positionOffset));
    return dlog;
}
