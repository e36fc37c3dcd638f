// Recognises the volumes a disc image holds, through a sector reader set to
// 2048-byte blocks. Block numbers are 512-byte blocks of the logical data,
// counted from base. Each finder answers whether its volume is there and
// fills the name; a block that cannot be read counts as no volume.
#pragma once

#include "base/MacTypes.h"

class CReader;
class TCFString;

class UFileSystemDetector {
public:
    // The buffer holds at least 2352 bytes. Pascal names get 64 bytes of room.
    static bool FindHFSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart, long base);
    static bool FindHFSPlusVolume(CReader* reader, char* buffer, TCFString& name, long& partitionStart, long base);
    static bool FindUFSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart, long base);
    static bool FindMSDOSVolume(CReader* reader, char* buffer, unsigned char* name, long& partitionStart, long base);
    static bool FindISOVolume(CReader* reader, char* buffer, unsigned char* name, unsigned long& imageKind,
                              long base);
    static bool FindUDFVolume(CReader* reader, char* buffer, TCFString& name);
    // 1 for a Video CD, 2 for a Super Video CD, else 0; reads the path table
    // into primaryVolumeDescriptor.
    static short IsVCD(CReader* reader, char* primaryVolumeDescriptor);

    // The name of the root folder of the HFS+ volume whose header is at
    // volumeStart + 2; false when the catalog does not give it.
    static bool GetHFSPlusVolumeName(CReader* reader, char* buffer, long volumeStart, TCFString& name);

private:
    // Whether the 512-byte block reads; false instead of a failure.
    static bool ReadBlock(CReader* reader, long block, char* buffer);
    // The first partition of the given type (a Pascal string) inside whose
    // start holds(start) finds the volume; partitionStart gets that start in
    // 512-byte blocks, 0 when none does.
    template <typename Holds>
    static bool ScanPartitionMap(CReader* reader, char* buffer, const unsigned char* type, long base,
                                 long& partitionStart, Holds holds);
};
