// How a disc image file stores its sectors and which volumes it holds, as
// detection finds it and the image format dialog lets the user correct it.
// The image content and the single-track image disc read it.
#pragma once

#include "base/MacTypes.h"

struct tDiscImageDescription {
    static constexpr OSType kGenericImage = MakeFourCharCode("GImg");
    static constexpr OSType kCDiImage = MakeFourCharCode("CdIm");
    static constexpr OSType kVideoCDImage = MakeFourCharCode("CDIR");
    static constexpr OSType kSuperVideoCDImage = MakeFourCharCode("SvIm");
    static constexpr OSType kAudioImage = MakeFourCharCode("Sd2f");

    OSType fileType = 0;
    // Kept for the format dialog; detection leaves it alone.
    SInt16 reserved = 0;
    SInt16 sectorSize = 2048;
    // In sectors, skipped at the start of the image.
    SInt32 pregap = 0;
    // In sectors at the end that are not part of the data.
    SInt32 trailingSectors = 0;
    UInt32 length31 = 0;
    // When false the format dialog is always shown.
    UInt8 detectAutomatically = true;
    UInt8 scrambled = false;
    UInt8 isoFound = false;
    UInt8 hfsFound = false;
    // Length-prefixed; the ISO name has at most 31 characters.
    unsigned char isoVolumeName[64] = {};
    // The HFS, UFS or MS-DOS volume's name.
    unsigned char macVolumeName[64] = {};
    // In 512-byte blocks; 0 when the volume is not inside a partition map.
    SInt32 partitionStart = 0;
    OSType imageKind = kGenericImage;
    UInt64 length = 0;
    UInt8 udfFound = false;
    UInt8 hfsPlusFound = false;
    UInt8 ufsFound = false;
    UInt8 msdosFound = false;
    // Carried into the image content untouched.
    char extra[24] = {};
};
