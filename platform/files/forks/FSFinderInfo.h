// Finder information between the big-endian 32 bytes of the AppleDouble file
// and the host-order records of FSCatalogInfo (FileInfo and ExtendedFileInfo
// for files, FolderInfo and ExtendedFolderInfo for folders).
#pragma once

#include "base/MacTypes.h"

class FSFinderInfo {
public:
    static void ToHost(bool folder, const UInt8 disk[32], UInt8 finderInfo[16], UInt8 extFinderInfo[16]);
    static void ToDisk(bool folder, const UInt8 finderInfo[16], const UInt8 extFinderInfo[16],
                       UInt8 disk[32]);
};
