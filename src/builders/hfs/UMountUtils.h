// Keeping a volume's disk in place while the program reads it: its partition
// locked against unmounting, its whole disk against ejection, and the names
// that tie a volume to its disk.
//
// The locks are the disk arbitration client's lists: a locked disk is not
// ejected and a locked partition not unmounted, not even by this program.
#pragma once

#include "base/MacTypes.h"

class CMacVolume;

class UMountUtils {
public:
    // Status bits.
    static constexpr short kEjectLocked = 0x1, kUnmountLocked = 0x2, kBothLocked = 0x3;
    static constexpr OSErr kNameConversionErr = -4960;

    // The device name of the volume's partition ("sdb2"), at most 63 bytes
    // and a terminating zero, into id (64 bytes).
    static OSErr GetPartitionIDForVolume(short volume, char* id);
    // The whole disk's name: the partition's name cut before the first "s"
    // followed by a digit ("disk1s2" gives "disk1"); unchanged when it has
    // none. disk holds 64 bytes.
    static void GetWholeDiskFromPartitionID(const char* id, char* disk);
    // -50 for a volume reference that is not negative; the volume's errors
    // when it names no device.
    static OSErr GetVolumeStatus(short volume, short& status);
    static OSErr SetVolumeStatus(short volume, short status);
    // The same by the partition's device name.
    static short GetDiskStatus(const char* partition);
    static OSErr SetDiskStatus(const char* partition, short status);
};

// Locks the volume's disk and partition while it lives, when the status
// could be read; the status read is restored at the end.
class StVolumeRetainer {
public:
    explicit StVolumeRetainer(short volume);
    ~StVolumeRetainer();

protected:
    StVolumeRetainer(short volume, short status);

private:
    short fVolume;
    short fStatus = 0;
    bool fRetained = false;
};

// The same, but only the ejection lock is kept, so the volume may be
// unmounted for a raw read meanwhile.
class StVolumeReleaser : public StVolumeRetainer {
public:
    explicit StVolumeReleaser(short volume) : StVolumeRetainer(volume, UMountUtils::kEjectLocked) {}
};

// Mounts the copier's volume again at the end when the copier unmounted it
// for a raw read.
class StUnmountCDOnX {
public:
    explicit StUnmountCDOnX(CMacVolume* volume) : fVolume(volume) {}
    ~StUnmountCDOnX();

private:
    CMacVolume* fVolume;
};
