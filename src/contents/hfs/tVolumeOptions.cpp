/*
 * Converts a volume's options to and from their fixed big-endian record. Write and Read share one
 * table of offsets, so a field moved in the table moves for both. Write clears the whole buffer
 * first, so its caller must supply kRecordSize bytes. Both cap the name at 255 units, which keeps
 * the copy loops inside the name field.
 */
#include "src/contents/hfs/tVolumeOptions.h"

#include "base/Endian.h"

#include <algorithm>
#include <cstring>

namespace {

// The name runs from 10 for 255 two-byte units, 510 bytes, so the next field starts at 520; the 80
// reserved bytes from 524 end the record at 604.
constexpr int kVolume = 0, kReserved1 = 2, kDontCopy = 3, kOptimize = 4, kLock = 5, kBootable = 6,
              kCanBoot = 7, kNameLength = 8, kName = 10, kMultisession = 520, kReserved2 = 521, kReserved3 = 523,
              kReserved4 = 524;
constexpr int kMaxNameUnits = 255;

} // namespace

void tVolumeOptions::Write(UInt8* r) const {
    std::memset(r, 0, kRecordSize);
    WriteBE16(r + kVolume, UInt16(volume));
    r[kReserved1] = reserved1;
    r[kDontCopy] = dontCopyFreeSpace;
    r[kOptimize] = optimize;
    r[kLock] = optimizeLock;
    r[kBootable] = bootable;
    r[kCanBoot] = canBeBootable;
    const int length = std::min<int>(autoStartFile.length, kMaxNameUnits);
    WriteBE16(r + kNameLength, UInt16(length));
    for (int i = 0; i < length; ++i)
        WriteBE16(r + kName + 2 * i, autoStartFile.unicode[i]);
    r[kMultisession] = allowMultisessionBoot;
    WriteBE16(r + kReserved2, reserved2);
    r[kReserved3] = reserved3;
    std::memcpy(r + kReserved4, reserved4, sizeof reserved4);
}

void tVolumeOptions::Read(const UInt8* record, long size) {
    UInt8 r[kRecordSize] = {};
    // A longer record is cut to 604 bytes, and a negative size copies nothing.
    std::memcpy(r, record, size_t(std::clamp(size, 0L, kRecordSize)));
    volume = SInt16(ReadBE16(r + kVolume));
    reserved1 = r[kReserved1];
    dontCopyFreeSpace = r[kDontCopy];
    optimize = r[kOptimize];
    optimizeLock = r[kLock];
    bootable = r[kBootable];
    canBeBootable = r[kCanBoot];
    autoStartFile = HFSUniStr255{};
    autoStartFile.length = std::min<UInt16>(ReadBE16(r + kNameLength), kMaxNameUnits);
    for (int i = 0; i < autoStartFile.length; ++i)
        autoStartFile.unicode[i] = ReadBE16(r + kName + 2 * i);
    allowMultisessionBoot = r[kMultisession];
    reserved2 = ReadBE16(r + kReserved2);
    reserved3 = r[kReserved3];
    std::memcpy(reserved4, r + kReserved4, sizeof reserved4);
}
