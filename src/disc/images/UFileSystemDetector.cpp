/*
 * Recognises file systems in a disc image by the signatures at their fixed places. The Find
 * methods read 512-byte blocks through ReadBlock into the caller's buffer, test them there and
 * take what they need before the next read replaces it. HFS, HFS+ and UFS are looked for at base
 * first and then, through ScanPartitionMap, in the partitions of a given type; the others are
 * looked for at one place. Block numbers count 512 bytes throughout, four to one block of the
 * reader.
 */
#include "src/disc/images/UFileSystemDetector.h"

#include "base/Endian.h"
#include "src/builders/iso/records/ISOUtils.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/readers/CReader.h"
#include "text/StringCompare.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt16 kHFSSignature = 0x4244;      // BD
constexpr UInt16 kHFSPlusSignature = 0x482B;  // H+
constexpr UInt16 kDriverMapSignature = 0x4552; // ER
constexpr UInt16 kPartitionSignature = 0x504D; // PM
constexpr UInt32 kUFSLabel = 0x4C41424C;      // LABL
constexpr unsigned char kHFSPartition[] = {9, 'A', 'p', 'p', 'l', 'e', '_', 'H', 'F', 'S'};
constexpr unsigned char kUFSPartition[] = {9, 'A', 'p', 'p', 'l', 'e', '_', 'U', 'F', 'S'};
// Places in 512-byte blocks: 64 is sector 16 of a disc with 2048-byte sectors, and 1024 is its
// sector 256.
constexpr long kHFSHeaderBlock = 2;
constexpr long kUFSLabelBlock = 14;
constexpr long kISODescriptorBlock = 64;
constexpr long kUDFAnchorBlock = 1024;
constexpr long kMaxHFSNameLength = 27;
constexpr long kMaxUFSNameLength = 27;
constexpr long kFATLabelLength = 11;
constexpr long kMaxISONameLength = 31;

const UInt8* Bytes(const char* buffer) {
    return reinterpret_cast<const UInt8*>(buffer);
}

// Whether a block holds an HFS+ header, plain or wrapped in HFS.
bool IsHFSPlusHeader(const char* block) {
    const UInt16 signature = ReadBE16(block);
    if (signature == kHFSPlusSignature) return true;
    // An HFS wrapper names the kind of volume embedded in it at offset 124.
    return signature == kHFSSignature && ReadBE16(block + 124) == kHFSPlusSignature;
}

void CopyPascal(const char* from, long length, unsigned char* name) {
    name[0] = UInt8(length);
    std::memcpy(name + 1, from, size_t(length));
}

} // namespace

// Block 7 is the last quarter of the reader's block 1: 7 / 4 = 1, and 7 % 4 = 3 gives offset 1536.
// A read that throws an LException returns false, so to the detectors it is a missing signature
// and the detection goes on; other exceptions pass through.
bool UFileSystemDetector::ReadBlock(CReader* reader, long block, char* buffer) {
    if (block < 0) return false;
    try {
        // Read512 would expand the sector inside the reader's own work buffer
        // onto itself: the whole block comes into a buffer of ours instead.
        char whole[2048];
        reader->ReadBlock(block / 4, whole);
        std::memcpy(buffer, whole + (block % 4) * 512, 512);
        return true;
    } catch (const LException&) {
        return false;
    }
}

// Calls holds with the start of each partition of the wanted type until one is accepted. holds
// reads into the same buffer and destroys the map entry there, so start is worked out beforehand;
// on success the buffer holds the volume's block, which the callers go on to read. partitionStart
// is relative to base.
template <typename Holds>
bool UFileSystemDetector::ScanPartitionMap(CReader* reader, char* buffer, const unsigned char* type, long base,
                                           long& partitionStart, Holds holds) {
    partitionStart = 0;
    // A map written in blocks larger than 512 bytes says so in the driver
    // descriptor; its entries and starts count in those blocks.
    long step = 1;
    // A block size of 2048 gives step 4, so that entry 1 is read at base + 4. Without a driver
    // descriptor, or with a size that is no multiple of 512, the step stays 1.
    if (ReadBlock(reader, base, buffer) && ReadBE16(buffer) == kDriverMapSignature) {
        const UInt16 size = ReadBE16(buffer + 2);
        if (size >= 512 && size % 512 == 0) step = size / 512;
    }
    // Starts at 1 so that the first entry is read at all; that entry then supplies the real count.
    UInt32 entries = 1;
    for (UInt32 entry = 1; entry <= entries; ++entry) {
        if (!ReadBlock(reader, base + long(entry) * step, buffer)) return false;
        if (ReadBE16(buffer) != kPartitionSignature) return false;
        if (entry == 1) entries = ReadBE32(buffer + 4);
        const long start = long(ReadBE32(buffer + 8)) * step;
        // Turns the type at offset 48 into a Pascal string in place, by writing a length of 9 over
        // the byte before it. Just nine characters are therefore compared, without regard to case,
        // and a type such as Apple_HFSX passes for Apple_HFS too.
        buffer[47] = 9;
        buffer[48 + 31] = 0;
        if (RelString(reinterpret_cast<const unsigned char*>(buffer + 47), type, false, false) != 0) continue;
        if (holds(base + start)) {
            partitionStart = start;
            return true;
        }
    }
    return false;
}

bool UFileSystemDetector::FindHFSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart,
                                        long base) {
    partitionStart = 0;
    auto holds = [&](long start) {
        return ReadBlock(reader, start + kHFSHeaderBlock, buffer) && ReadBE16(buffer) == kHFSSignature;
    };
    // An unpartitioned image is accepted by the first test, which leaves partitionStart at 0.
    // Whichever test succeeds has left the header in buffer for the name below.
    if (!holds(base) && !ScanPartitionMap(reader, buffer, kHFSPartition, base, partitionStart, holds))
        return false;
    CopyPascal(buffer + 37, std::min<long>(Bytes(buffer)[36], kMaxHFSNameLength), name);
    return true;
}

bool UFileSystemDetector::FindHFSPlusVolume(CReader* reader, char* buffer, TCFString& name, long& partitionStart,
                                            long base) {
    name = TCFString();
    partitionStart = 0;
    auto holds = [&](long start) {
        return ReadBlock(reader, start + kHFSHeaderBlock, buffer) && IsHFSPlusHeader(buffer);
    };
    if (!holds(base) && !ScanPartitionMap(reader, buffer, kHFSPartition, base, partitionStart, holds))
        return false;
    long volumeStart = base + partitionStart;
    // In a wrapper the HFS+ volume starts further in: its first allocation block, converted to
    // 512-byte blocks, plus the start of the allocation area. With 4096-byte allocation blocks,
    // first block 10 and area start 16 that is 10 * 8 + 16 = 96 blocks. partitionStart still names
    // the wrapper.
    if (ReadBE16(buffer) == kHFSSignature) {
        const UInt32 allocationBlock = ReadBE32(buffer + 20);
        volumeStart += long(ReadBE16(buffer + 126)) * long(allocationBlock / 512) + ReadBE16(buffer + 28);
    }
    GetHFSPlusVolumeName(reader, buffer, volumeStart, name);
    return true;
}

bool UFileSystemDetector::FindUFSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart,
                                        long base) {
    partitionStart = 0;
    auto holds = [&](long start) {
        return ReadBlock(reader, start + kUFSLabelBlock, buffer) && ReadBE32(buffer) == kUFSLabel;
    };
    if (!holds(base) && !ScanPartitionMap(reader, buffer, kUFSPartition, base, partitionStart, holds))
        return false;
    // The length is a 16-bit field here, cut to 27 so that the name takes 28 bytes at most with
    // its length byte.
    CopyPascal(buffer + 18, std::min<long>(ReadBE16(buffer + 16), kMaxUFSNameLength), name);
    return true;
}

// No partition map is searched; the boot sector must lie at base itself. The label is a fixed
// field, so the name has 11 characters, with any padding blanks included.
bool UFileSystemDetector::FindMSDOSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart,
                                          long base) {
    partitionStart = 0;
    if (!ReadBlock(reader, base, buffer)) return false;
    const UInt8* block = Bytes(buffer);
    if (block[0] != 0xEB || block[510] != 0x55 || block[511] != 0xAA) return false;
    CopyPascal(buffer + 43, kFATLabelLength, name);
    return true;
}

bool UFileSystemDetector::FindISOVolume(CReader* reader, char* buffer, unsigned char* name,
                                        unsigned long& imageKind, long base) {
    if (!ReadBlock(reader, base + kISODescriptorBlock, buffer)) return false;
    // Comparing just "CD" lets both the standard identifier CD001 and the CD-I one pass; the two
    // are told apart below.
    if (buffer[0] != 1 || buffer[1] != 'C' || buffer[2] != 'D') return false;
    CopyISOToPString(buffer + 40, name, 32);
    name[0] = UInt8(std::min<long>(name[0], kMaxISONameLength));
    if (std::memcmp(buffer + 1, "CD-I", 4) == 0) {
        imageKind = MakeFourCharCode("CdIm");
    } else if (std::memcmp(buffer + 8, "CD-RTOS", 7) == 0) {
        // IsVCD overwrites buffer with another table, so the name has to be copied out before this
        // call. A result of 0 leaves imageKind as it was.
        const short vcd = IsVCD(reader, buffer);
        if (vcd == 1) imageKind = MakeFourCharCode("CDIR");
        if (vcd == 2) imageKind = MakeFourCharCode("SvIm");
    }
    return true;
}

// Searches the path table for the folders of a video disc: 1 for VCD, 2 for SVCD, 0 for neither or
// a failed read. The table replaces the descriptor in the same buffer, which must therefore hold
// 2048 bytes, and its size and location are read out first. A longer table is searched in its
// first 2048 bytes.
short UFileSystemDetector::IsVCD(CReader* reader, char* primaryVolumeDescriptor) {
    char* table = primaryVolumeDescriptor;
    const long size = std::min<long>(ReadBE32(table + 136), 2048);
    const long location = long(ReadBE32(table + 148));
    for (long quarter = 0; quarter < 4; ++quarter)
        if (!ReadBlock(reader, location * 4 + quarter, table + quarter * 512)) return 0;
    bool vcd = false, svcd = false, mpeg = false;
    for (long at = 0; at + 8 <= size;) {
        const long length = Bytes(table)[at];
        // The table lists folders level by level, so the first parent number above 1 ends the
        // folders of the root.
        if (ReadBE16(table + at + 6) > 1) break;
        if (at + 8 + length > size) break;
        const char* id = table + at + 8;
        auto is = [&](const char* text) {
            return length == long(std::strlen(text)) && std::memcmp(id, text, size_t(length)) == 0;
        };
        vcd = vcd || is("VCD");
        svcd = svcd || is("SVCD");
        mpeg = mpeg || is("MPEGAV") || is("MPEG2");
        if (mpeg && (vcd || svcd)) return vcd ? 1 : 2;
        // Records have an even length: VCD takes 8 + 3 + 1 bytes and SVCD takes 8 + 4, so both
        // advance by 12.
        at += 8 + length + (length & 1);
    }
    return 0;
}

bool UFileSystemDetector::FindUDFVolume(CReader* reader, char* buffer, TCFString& name) {
    if (!ReadBlock(reader, kUDFAnchorBlock, buffer)) return false;
    if (ReadLE16(buffer) != 2 || ReadLE32(buffer + 12) != 256) return false;
    const long sequence = long(ReadLE32(buffer + 20)) * 4;
    // The anchor alone settles that the disc is UDF. If the first descriptor of the sequence
    // cannot be read or is not the primary one, the answer is still true and name stays untouched.
    if (!ReadBlock(reader, sequence, buffer) || ReadLE16(buffer) != 1) return true;
    const UInt8* descriptor = Bytes(buffer);
    // Byte 55 counts the used bytes of the name field including the encoding byte at 24. A value
    // of 9 leaves 8 bytes, which are 8 characters in the 8-bit form and 4 in the 16-bit one. The
    // limit of 30 keeps within both the field and units.
    const long length = descriptor[55] == 0 ? 0 : std::min<long>(descriptor[55] - 1, 30);
    UniChar units[30];
    long count = 0;
    if (descriptor[24] == 8) {
        for (; count < length; ++count)
            units[count] = descriptor[25 + count];
    } else {
        for (; count < length / 2; ++count)
            units[count] = ReadBE16(descriptor + 25 + 2 * count);
    }
    name = TCFString(static_cast<unsigned long>(count), units);
    return true;
}
