// The small pieces every UDF descriptor is made of: tags, character sets,
// entity identifiers, d-strings, timestamps, allocation descriptors and the
// headers of extended attributes. All multi-byte fields are little-endian.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

class TCFString;

namespace udf {

constexpr long kBlockSize = 2048;
// Short allocation descriptors cover at most this many bytes each.
constexpr UInt32 kMaxExtentLength = 0x3FFFF800;

// Descriptor tag identifiers.
enum : UInt16 {
    kTagPrimaryVolume = 1,
    kTagAnchor = 2,
    kTagImplementationUse = 4,
    kTagPartition = 5,
    kTagLogicalVolume = 6,
    kTagUnallocatedSpace = 7,
    kTagTerminating = 8,
    kTagIntegrity = 9,
    kTagFileSet = 256,
    kTagFileIdentifier = 257,
    kTagFileEntry = 261,
    kTagExtendedAttributeHeader = 262,
};

// Sum modulo 256 of the tag's bytes 0-3 and 5-15.
UInt8 checksumOfTag(const UInt8* tag);
// Fills the 16-byte tag at the start of the descriptor of length bytes: the
// CRC covers bytes 16 to length, the checksum the tag.
void ValidateDescriptor(UInt8* descriptor, UInt16 id, UInt32 length, UInt32 location);
// The 64-byte character set: type 0, "OSTA Compressed Unicode".
void initCharSet(UInt8* out);
// A 32-byte entity identifier; the suffix says UDF revision 1.02.
void Setregid(UInt8* out, UInt8 flags, const char* identifier);
// The 32-byte identifier of this implementation.
void SetDeveloperID(UInt8* out);

// Compressed Unicode of a text (precomposed first): id 8 when every
// character is below 256, else id 16 with big-endian pairs. Gives the bytes
// written, the id included, at most max; 0 for an empty text.
long mac2dchars(const TCFString& text, UInt8* out, long max);
long mac2dchars(const unsigned char* pascal, UInt8* out, long max);
// A d-string field of size bytes: the characters, zeros, and their byte
// count in the last byte.
void mac2dstring(const TCFString& text, UInt8* out, long size);
void mac2dstring(const unsigned char* pascal, UInt8* out, long size);

// Minutes east of UTC of the machine's zone, read once; known false when
// the zone cannot be read.
long InitGMT(bool* known);
// The 12-byte timestamp of a local time in seconds since 1904; 0 gives
// zeros.
void MacTime2UDF(UInt32 seconds, UInt8* out);
// A date packed as 16-bit date (year-1980, month, day) and 16-bit time
// (hour, minute, seconds/2), date high.
UInt32 MacTime2VideoTime(UInt32 seconds);
// Upper-case hexadecimal with at least minDigits digits; out holds a C string.
void NumToHexString(unsigned long value, char* out, short minDigits);

// Short allocation descriptors of length bytes from block on, consecutive,
// each at most kMaxExtentLength. Gives the bytes written (8 per descriptor).
long WriteAllocationDescriptors(UInt8* out, UInt32 block, Int64 length);
// How many short allocation descriptors length bytes take.
long CountAllocationDescriptors(Int64 length);

// The 12-byte generic header of an extended attribute.
void setupGenEAHeader(UInt8* out, UInt32 type, UInt8 subtype, UInt32 length);
// The 48-byte header of an implementation-use attribute: type 2048,
// subtype 1, the lengths and the identifier.
void setupImplUseEAHeader(UInt8* out, UInt32 length, UInt32 useLength, const char* identifier);
// The 16-bit sum of the 48 header bytes.
UInt16 CalcImplUseEAChecksum(const UInt8* header);
// Writes the checksum behind the header.
void setupImplUseChecksum(UInt8* attribute);

} // namespace udf
