// Finds how a disc image file stores its sectors (2048, 2056 or 2352 bytes,
// scrambled or not, with or without a 150-sector pregap) by trying each
// storage form in a fixed order until a volume is recognised in it.
#pragma once

#include "src/disc/images/tDiscImageDescription.h"

class CBigFile;
class TFSSpec;

class UDiscImage {
public:
    static constexpr long kBufferSize = 2352;
    static constexpr long kMinimumSectors = 19;
    static constexpr long kPregap = 150;
    static constexpr short kPromptID = 165;
    static constexpr short kCheckBoxList = 202;
    static constexpr short kCheckBoxIndex = 55;
    static constexpr short kNotRecognizedAlert = 545;
    static constexpr short kFormatDialog = 1041;

    // True when a volume was found; the description then holds the form it
    // was found in, otherwise only the file type, kind, length and the first
    // guess of the sector size. The file must be open for reading.
    static bool DetectDiscImageType(CBigFile* file, tDiscImageDescription& description);
    // Opens the file read only (as a compressed image when it is one),
    // detects and closes it.
    static bool DetectDiscImageType(const TFSSpec& spec, tDiscImageDescription& description);
    // One attempt in the description's sector size, scrambling and pregap,
    // which sets the found flags, names and kind. buffer holds kBufferSize.
    static bool FindFileSystem(CBigFile* file, tDiscImageDescription& description, char* buffer);
    // Asks for an image file (prompt 165, the image filter; unless
    // plainChooser, a check box whose state becomes detectAutomatically),
    // then OpenDiscImage. Cancelling fails with the silent code 1.
    static CBigFile* SelectDiscImage(tDiscImageDescription& description, unsigned char plainChooser);
    // A new open file the caller owns: a segmented, compressed or plain
    // file, detected. When detection fails, or is not wanted, alert 545
    // (after a failed detection) and the format dialog let the user describe
    // it; cancelling either fails with 1.
    static CBigFile* OpenDiscImage(const TFSSpec& spec, tDiscImageDescription& description);
    // The image format dialog for the file's description; cancelling fails
    // with the silent code 1.
    static void DoImageFileDLOG(CBigFile* file, tDiscImageDescription& description);
    // ISO 9660 beside an HFS, HFS+ or UFS volume.
    static bool IsHybridDescription(const tDiscImageDescription& description);
};
