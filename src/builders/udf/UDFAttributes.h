// The parts of a UDF file entry: its fixed fields and the extended
// attributes that carry the Mac Finder information, the volume information,
// the DVD copy-protection field and the resource fork.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

namespace udf {

constexpr long kFileEntryFixedLength = 176;
enum : UInt8 { kFileTypeDirectory = 4, kFileTypeFile = 5, kFileTypeAttributes = 8 };
enum : UInt32 { kPermissionsLocked = 0x14A5, kPermissionsOpen = 0x7FFF };
// Attribute bytes of a file entry: a directory, a file, the root.
constexpr long kDirectoryAttributes = 252;
constexpr long kFileAttributes = 260;
constexpr long kRootAttributes = 252;
constexpr long kResourceHeaderLength = 50;

// The fields of a file entry before its attributes.
void setupPartOfFileEntry(UInt8* entry, UInt8 fileType, UInt32 permissions, UInt16 links, Int64 infoLength,
                          UInt32 modified, UInt64 uniqueID);
// The extended attribute header descriptor (24 bytes).
void PutAttributeHeader(UInt8* out, UInt32 implementationLocation, UInt32 applicationLocation,
                        UInt32 location);
// A times attribute (32 bytes) of the given type holding one time.
void PutTimesAttribute(UInt8* out, UInt32 type, UInt32 time);
// "*UDF FreeEASpace" of length bytes.
void PutFreeSpaceAttribute(UInt8* out, UInt32 length);
// "*UDF DVD CGMS Info" (56 bytes).
void PutCGMSAttribute(UInt8* out);
// "*UDF Mac FinderInfo" of a folder (88 bytes) from its 16 + 16 bytes of
// Finder information.
void PutFolderFinderInfo(UInt8* out, UInt32 parentID, const UInt8* finderInfo, const UInt8* extendedInfo);
// "*UDF Mac FinderInfo" of a file (96 bytes), with its resource fork length.
void PutFileFinderInfo(UInt8* out, UInt32 parentID, const UInt8* finderInfo, const UInt8* extendedInfo,
                       UInt32 resourceLength);
// "*UDF Mac VolumeInfo" (108 bytes).
void PutVolumeInfo(UInt8* out, UInt32 lastModified);
// The 50-byte header of "*UDF Mac ResourceFork" that precedes the fork.
void PutResourceForkHeader(UInt8* out, UInt32 resourceLength);
// Bytes of the attribute file of a fork: two headers, the fork, padding.
Int64 AttributeFileLength(long resourceLength);

} // namespace udf
