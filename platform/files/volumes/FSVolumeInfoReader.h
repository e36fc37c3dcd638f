// What the volume calls tell about a mounted file system: sizes from statvfs,
// dates from its root folder, the signature and file-system id the program
// tells file systems apart by, and its locks.
#pragma once

#include "files/volumes/FSVolume.h"
#include "files/Files.h"

class FSVolumeInfoReader {
public:
    // nsvErr when the volume is gone.
    static OSErr Fill(const FSVolume& volume, FSVolumeInfo& info);
    static UInt16 Signature(const FSVolume& volume);
    // 0 for the platform's own file systems (HFS and HFS Plus).
    static UInt16 FileSystemID(const FSVolume& volume);
    static UInt16 Flags(const FSVolume& volume);
    static void Parms(const FSVolume& volume, GetVolParmsInfoBuffer& parms);
    // A date of the volume as the classic calls give it: local seconds since 1904.
    static UInt32 LocalDate(const UTCDateTime& date);
    // The volume by its reference number or, when index > 0, by index.
    static OSErr Find(SInt16 vRefNum, long index, FSVolume& volume);
};
