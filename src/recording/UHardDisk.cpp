// The marker in the last 2 KB block of a disk written as a raw device.
#include "src/recording/UHardDisk.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/images/checksums/CCRC32Checksum.h"
#include "src/recording/devices/UDevices.h"

#include <cstring>
#include <vector>

namespace {

// Mark and GetMarker both walk this table in order, so entry i belongs to checksums[i]. Changing
// it would make markers already on disks fail their check.
constexpr long kChecked[3] = {0, 16, 256};
// The checksums end at 74 + 12 = 86, so bytes 86 to 193 belong to no field; the name ends at 194 +
// 256 = 450, which is kSize.
constexpr long kTagOffset = 0, kCreatedOffset = 66, kValueOffset = 70, kChecksumOffset = 74, kNameOffset = 194;
constexpr tDeviceTransferMode kTransferMode = 0;

// Compares the length byte (23) and then the characters; the padding after them is not looked at.
bool HasTag(const unsigned char* bytes) {
    size_t length = std::strlen(UHardDisk::kMarkerTag);
    return bytes[0] == length && std::memcmp(bytes + 1, UHardDisk::kMarkerTag, length) == 0;
}

} // namespace

// Takes the fields as they come, without judging them; GetMarker tests the tag afterwards. The
// buffer must hold at least kSize bytes.
void tHardDiskMarker::Read(const unsigned char* bytes) {
    std::memcpy(tag, bytes + kTagOffset, sizeof tag);
    created = ReadBE32(bytes + kCreatedOffset);
    value = ReadBE32(bytes + kValueOffset);
    for (int i = 0; i < 3; ++i)
        checksums[i] = ReadBE32(bytes + kChecksumOffset + 4 * i);
    std::memcpy(name, bytes + kNameOffset, sizeof name);
}

void tHardDiskMarker::Write(unsigned char* bytes) const {
    // Clearing first also zeroes the gap between checksums and name, which no line below writes.
    std::memset(bytes, 0, kSize);
    std::memcpy(bytes + kTagOffset, tag, sizeof tag);
    WriteBE32(bytes + kCreatedOffset, created);
    WriteBE32(bytes + kValueOffset, value);
    for (int i = 0; i < 3; ++i)
        WriteBE32(bytes + kChecksumOffset + 4 * i, checksums[i]);
    std::memcpy(bytes + kNameOffset, name, sizeof name);
}

// blockSize is set even when the answer is -1. With 512-byte blocks an incomplete group at the end
// is left out: 1003 device blocks give 250 whole ones, so the marker goes to block 249. Fewer than
// 4 device blocks give 0 - 1 = -1, again no marker.
long UHardDisk::GetMarkerBlock(DeviceRef device, long& blockSize) {
    tDeviceInfo info;
    info.reference = device;
    UDevices::GetDeviceInfo(info);
    blockSize = info.blockSize;
    if (info.peripheralType < 0 || info.blockCount == 0) return -1;
    if (info.blockSize == 512) return long(info.blockCount / 4) - 1;
    if (info.blockSize == 2048) return long(info.blockCount) - 1;
    return -1;
}

// Block 16 on a 512-byte disk becomes device block 64, moved as 4 blocks of 512 bytes. Block sizes
// other than 512 are handled as 2048, so callers that need certainty go through GetMarkerBlock
// first. Callers take 0 as success.
short UHardDisk::ReadWrite2KBlock(DeviceRef device, char* buffer, long block, long deviceBlockSize,
                                  unsigned char write) {
    long perBlock = deviceBlockSize == 512 ? 4 : 1;
    return UDevices::ReadWriteBlocks(device, buffer, block * perBlock, perBlock, short(k2KBlock / perBlock),
                                     write ? kDeviceWrite : kDeviceRead, kTransferMode, 0);
}

UInt32 UHardDisk::BlockCheckSum(const char* block) {
    unsigned long crc = 0xFFFFFFFFu;
    CCRC32Checksum::UpdateCRC32(crc, block, k2KBlock);
    // Where unsigned long has 64 bits the inversion also sets the upper half, which the cast
    // drops.
    return UInt32(~crc);
}

// The checksums are read back from the disk, so the image must be in place before this is called.
// A disk that GetMarkerBlock rejects is silently left unmarked.
void UHardDisk::Mark(DeviceRef device, unsigned long value, const unsigned char* name) {
    long blockSize = 0;
    long last = GetMarkerBlock(device, blockSize);
    if (last < 0) return;
    tHardDiskMarker marker;
    std::memset(&marker, 0, sizeof marker);
    marker.tag[0] = UInt8(std::strlen(kMarkerTag));
    std::memcpy(marker.tag + 1, kMarkerTag, marker.tag[0]);
    unsigned long now = 0;
    GetDateTime(&now);
    marker.created = UInt32(now);
    marker.value = UInt32(value);
    // The length byte is at most 255, so length and text together fill at most the 256 bytes of
    // the field.
    if (name) std::memcpy(marker.name, name, size_t(name[0]) + 1);
    std::vector<char> block(k2KBlock, 0);
    for (int i = 0; i < 3; ++i) {
        // A block that cannot be read is checked as zeros.
        std::fill(block.begin(), block.end(), 0);
        ReadWrite2KBlock(device, block.data(), kChecked[i], blockSize, false);
        marker.checksums[i] = BlockCheckSum(block.data());
    }
    std::fill(block.begin(), block.end(), 0);
    marker.Write(reinterpret_cast<unsigned char*>(block.data()));
    ReadWrite2KBlock(device, block.data(), last, blockSize, true);
}

// True needs a readable last block, the tag and three matching checksums. The marker is already
// filled in when the tag or a checksum fails, so its fields count only after true.
bool UHardDisk::GetMarker(DeviceRef device, tHardDiskMarker& marker) {
    long blockSize = 0;
    long last = GetMarkerBlock(device, blockSize);
    if (last < 0) return false;
    std::vector<char> block(k2KBlock, 0);
    if (ReadWrite2KBlock(device, block.data(), last, blockSize, false) != 0) return false;
    marker.Read(reinterpret_cast<unsigned char*>(block.data()));
    if (!HasTag(marker.tag)) return false;
    for (int i = 0; i < 3; ++i) {
        std::fill(block.begin(), block.end(), 0);
        if (ReadWrite2KBlock(device, block.data(), kChecked[i], blockSize, false) != 0) return false;
        if (BlockCheckSum(block.data()) != marker.checksums[i]) return false;
    }
    return true;
}

// Tests only the tag, not the checksums, so a marker is removed even after the disk's content has
// changed. A last block without the tag may be someone's data and is left alone.
void UHardDisk::UnMark(DeviceRef device) {
    long blockSize = 0;
    long last = GetMarkerBlock(device, blockSize);
    if (last < 0) return;
    std::vector<char> block(k2KBlock, 0);
    if (ReadWrite2KBlock(device, block.data(), last, blockSize, false) != 0) return;
    if (!HasTag(reinterpret_cast<unsigned char*>(block.data()))) return;
    std::fill(block.begin(), block.end(), 0);
    ReadWrite2KBlock(device, block.data(), last, blockSize, true);
}

// Clears 50 blocks of 2048 bytes, 102400 bytes in all, and stops at the first write that fails.
void UHardDisk::EraseFirstSectors(DeviceRef device) {
    tDeviceInfo info;
    info.reference = device;
    UDevices::GetDeviceInfo(info);
    std::vector<char> zeros(k2KBlock, 0);
    for (long block = 0; block < kErasedBlocks; ++block)
        if (ReadWrite2KBlock(device, zeros.data(), block, info.blockSize, true) != 0) break;
}
