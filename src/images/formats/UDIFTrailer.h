// The 512-byte 'koly' trailer that closes a UDIF image (big-endian), shared
// by the image writer and the image reader.
#pragma once

#include "base/MacTypes.h"

namespace UDIFTrailer {
inline constexpr long kSize = 512;
inline constexpr long kSignature = 0;
inline constexpr long kVersion = 4;
inline constexpr long kHeaderSize = 8;
inline constexpr long kFlags = 12;
inline constexpr long kRunningDataForkOffset = 16;
inline constexpr long kDataForkOffset = 24;
inline constexpr long kDataForkLength = 32;
inline constexpr long kResourceForkOffset = 40;
inline constexpr long kResourceForkLength = 48;
inline constexpr long kSegmentNumber = 56;
inline constexpr long kSegmentCount = 60;
inline constexpr long kSegmentID = 64;
inline constexpr long kDataChecksum = 80;
inline constexpr long kXMLOffset = 216;
inline constexpr long kXMLLength = 224;
inline constexpr long kMasterChecksum = 352;
inline constexpr long kImageVariant = 488;
inline constexpr long kSectorCount = 492;
} // namespace UDIFTrailer
