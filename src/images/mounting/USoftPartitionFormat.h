// The file systems a scratch partition can hold, and the formatting of its
// volume inside the image's partition map. Arguments() is the formatting
// contract, as the options of a newfs-style tool: the format function reads
// it and formats with what this system has (hformat for HFS, mkfs.vfat for
// MS-DOS, the program's own empty HFS Plus volume).
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class TCFString;
class TFSSpec;

class USoftPartitionFormat {
public:
    static constexpr OSType kHFSPlus = 'hfs+', kHFS = 'hfs ', kJournaled = 'hfsj', kMSDOS = 'msds',
                            kUFS = 'ufs ';
    // The formats by their menu number (1 to 5); 0 for another number.
    static OSType FormatOfItem(short item);
    static short ItemOfFormat(OSType format);
    // Whether this system can make the format: HFS Plus, HFS and MS-DOS.
    static bool IsOffered(OSType format);

    // The options after the image path for an image of imageBytes; -50 for
    // an unknown format. A name that is not empty follows as "-v" and the
    // name (UTF-8, at most 255 bytes).
    static std::vector<std::string> Arguments(OSType format, UInt64 imageBytes, const TCFString& name);

    // Formats the volume of sizeMiB that follows the partition map of the
    // image at the absolute path (its space zero). A format this system
    // cannot make is -50; a tool that fails gives its exit status.
    static void Format(const TFSSpec& image, OSType format, long sizeMiB, const TCFString& name);
};
