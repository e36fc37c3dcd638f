/*
 * Fills in the common part of a UDF file entry and the extended attributes behind it, in a buffer
 * the caller provides and whose size is not checked. The functions keep no state; the caller
 * chooses the offsets and adds up the lengths. The Macintosh attributes are built alike: clear,
 * write the header, add its checksum, then put the data behind it.
 */
#include "src/builders/udf/UDFAttributes.h"

#include "base/Endian.h"
#include "src/builders/udf/UDFStructures.h"

#include <cstring>
#include <initializer_list>

namespace udf {

namespace {
constexpr UInt16 kICBFlags = 0x0230;
constexpr UInt16 kStrategy = 4;
constexpr UInt8 kCGMSInfo = 0x90;
constexpr long kImplUseHeader = 48;
} // namespace

// Clears nothing, so the entry must be zeroed beforehand. The attribute and descriptor lengths and
// the tag are left to the caller.
void setupPartOfFileEntry(UInt8* e, UInt8 fileType, UInt32 permissions, UInt16 links, Int64 infoLength,
                          UInt32 modified, UInt64 uniqueID) {
    WriteLE16(e + 20, kStrategy);
    WriteLE16(e + 24, 1);
    e[27] = fileType;
    WriteLE16(e + 34, kICBFlags);
    // All ones in the user and group IDs means that no owner is given.
    WriteLE32(e + 36, 0xFFFFFFFF);
    WriteLE32(e + 40, 0xFFFFFFFF);
    WriteLE32(e + 44, permissions);
    WriteLE16(e + 48, links);
    WriteLE64(e + 56, UInt64(infoLength.Value()));
    // Rounds up to whole blocks: with 2048-byte blocks, 2049 bytes take 2 and an empty file takes
    // 0.
    WriteLE64(e + 64, UInt64(((infoLength + Int64(kBlockSize - 1)) / Int64(kBlockSize)).Value()));
    // Access, modification and attribute times all get the one date passed in.
    for (long at : {72, 84, 96})
        MacTime2UDF(modified, e + at);
    WriteLE32(e + 108, 1);
    SetDeveloperID(e + 128);
    WriteLE64(e + 160, uniqueID);
}

void PutAttributeHeader(UInt8* out, UInt32 implementationLocation, UInt32 applicationLocation, UInt32 location) {
    std::memset(out, 0, 24);
    WriteLE32(out + 16, implementationLocation);
    WriteLE32(out + 20, applicationLocation);
    ValidateDescriptor(out, kTagExtendedAttributeHeader, 24, location);
}

void PutTimesAttribute(UInt8* out, UInt32 type, UInt32 time) {
    setupGenEAHeader(out, type, 1, 32);
    WriteLE32(out + 12, 12);
    // The mask 1 says that the single time stored is the creation time.
    WriteLE32(out + 16, 1);
    MacTime2UDF(time, out + 20);
}

// Pure filler of the given length, which must be at least the 48 bytes of the header.
void PutFreeSpaceAttribute(UInt8* out, UInt32 length) {
    std::memset(out, 0, length);
    setupImplUseEAHeader(out, length, length - kImplUseHeader, "*UDF FreeEASpace");
    setupImplUseChecksum(out);
}

void PutCGMSAttribute(UInt8* out) {
    std::memset(out, 0, 56);
    setupImplUseEAHeader(out, 56, 8, "*UDF DVD CGMS Info");
    // The checksum covers only the 48 header bytes, so data may be filled in after it.
    setupImplUseChecksum(out);
    out[50] = kCGMSInfo;
}

void PutFolderFinderInfo(UInt8* out, UInt32 parentID, const UInt8* finderInfo, const UInt8* extendedInfo) {
    std::memset(out, 0, 88);
    setupImplUseEAHeader(out, 88, 40, "*UDF Mac FinderInfo");
    setupImplUseChecksum(out);
    WriteLE32(out + 52, parentID);
    // The Finder's own records are big-endian and stay so.
    std::memcpy(out + 56, finderInfo, 16);
    std::memcpy(out + 72, extendedInfo, 16);
}

void PutFileFinderInfo(UInt8* out, UInt32 parentID, const UInt8* finderInfo, const UInt8* extendedInfo,
                       UInt32 resourceLength) {
    std::memset(out, 0, 96);
    setupImplUseEAHeader(out, 96, 48, "*UDF Mac FinderInfo");
    setupImplUseChecksum(out);
    WriteLE32(out + 52, parentID);
    std::memcpy(out + 56, finderInfo, 16);
    std::memcpy(out + 72, extendedInfo, 16);
    // The resource fork's length is given twice, as its data length and its allocated length.
    WriteLE32(out + 88, resourceLength);
    WriteLE32(out + 92, resourceLength);
}

void PutVolumeInfo(UInt8* out, UInt32 lastModified) {
    std::memset(out, 0, 108);
    setupImplUseEAHeader(out, 108, 60, "*UDF Mac VolumeInfo");
    setupImplUseChecksum(out);
    MacTime2UDF(lastModified, out + 50);
}

void PutResourceForkHeader(UInt8* out, UInt32 resourceLength) {
    std::memset(out, 0, kResourceHeaderLength);
    // The attribute is sized to whole blocks including the fork, but only the header is cleared
    // and written here.
    UInt32 length = (resourceLength + kResourceHeaderLength + kBlockSize - 1) / kBlockSize * kBlockSize;
    setupImplUseEAHeader(out, length, resourceLength + 2, "*UDF Mac ResourceFork");
    setupImplUseChecksum(out);
}

Int64 AttributeFileLength(long resourceLength) {
    // With 2048-byte blocks, up to 1998 resource bytes give 4096, and 1999 give 6144.
    return Int64((resourceLength + 2098 + kBlockSize - 1) / kBlockSize * kBlockSize);
}

} // namespace udf
