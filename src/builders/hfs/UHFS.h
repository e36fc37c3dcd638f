// Small queries on mounted volumes: names, sizes, free space and attributes,
// file-system identity, flushing, temporary files, reads from open forks.
#pragma once

#include "files/Files.h"
#include "src/builders/hfs/tVolume.h"
#include "src/builders/iso/tVolumeInfo.h"
#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"

// The auto-start preference: audio CD auto-play and CD-ROM auto-start.
struct QTAutoStartPrefsRecord {
    UInt8 CDAudioAutoPlay;
    UInt8 CDROMAutoStart;
};

class UHFS {
public:
    static constexpr UInt16 kHardwareLocked = 0x0080;
    static constexpr UInt16 kSoftwareLocked = 0x8000;
    // Volume numbers above this ask for a volume by index (1001: the first).
    static constexpr short kVolumeIndexBase = 1000;

    // Reads count bytes at the fork's mark without caching; off the main
    // thread and when allowed, at the free level. count < 0 gives -50.
    static OSErr ReadFromFile(short refNum, long count, void* buffer, bool allowOtherThreads);
    // Lets a second pass for the system to notice volumes mounted or gone;
    // answers the tick count.
    static UInt32 FinderTime();
    // Flushes every volume; answers the status that ended the visit.
    static OSErr FlushAllVolumes();

    // Empty for volume 0.
    static TCFString GetVolName(short volume);
    // -35 for volume 0; errors are thrown.
    static void GetVolumeInfo(short volume, tVolumeInfo& info);
    static bool VolumeWasChanged(short volume, const tVolumeInfo& info);
    static bool SystemSupportsHFSPlusAPI();
    static bool VolumeSupportsLargeFiles(short volume);

    // Sizes start at 0; any out argument may be null. Answers the status.
    static OSErr LocalGetVolumeInfo(short volume, unsigned char* name, short* outVolume, Int64* freeBytes,
                                    Int64* totalBytes, UInt16* attributes);
    // Throws on error.
    static Int64 GetVolumeSize(short volume);
    // The status goes to error when one is given.
    static Int64 GetVolumeFreeBytes(short volume, OSErr* error = nullptr);
    static OSErr GetVolumeInfo(short volume, tVolume& info);

    // 'AG' or 'JH' (ISO 9660 or audio CD signatures), else the volume's
    // file-system id; 0 when the volume cannot be asked.
    static UInt16 GetFSID(short volume);
    static bool IsForeignFileSystem(short volume);
    static bool IsISOFileSystem(short volume);
    static bool IsAudioCD(short volume);
    static bool IsRemote(short volume);

    // 'fold' for a folder, else the Finder type; errors are thrown.
    static OSType GetFileType(const TFSSpec& spec);
    // A free, unguessable name in the user's private temporary-items folder
    // of the volume; answers the status of making the FSSpec (fnfErr: free).
    static OSErr GetTempFileSpec(short volume, FSSpec& spec);

    // Both flags on, unless the desktop keeps the preference: then its own.
    static void GetAutoStartPrefs(QTAutoStartPrefsRecord& record);
    static OSErr SetAutoStartPrefs(const QTAutoStartPrefsRecord& record);
};
