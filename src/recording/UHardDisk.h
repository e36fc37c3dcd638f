// A whole disk (or a DVD-RAM or magneto-optical medium) used as a raw device
// that receives a disc image block for block. Before a write the user
// confirms, the disk's volumes are unmounted and the system's driver lets
// go of it; after a successful write a marker record in the disk's last 2 KB
// block tells that the program wrote it and lets its content be checked;
// after a failed one the marker goes and the start of the disk is erased, so
// that it does not mount as a half-written volume.
//
// The marker logic counts in 2 KB blocks: four device blocks on a disk of
// 512-byte blocks, one on a disk of 2048-byte blocks; other block sizes get
// no marker. Marker operations never throw.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

#include <string>
#include <vector>

// The marker record, 450 bytes at the start of the last 2 KB block, the rest
// of that block zero; big-endian on the disk.
struct tHardDiskMarker {
    static constexpr long kSize = 450;
    unsigned char tag[66];       // length-prefixed kMarkerTag, the rest zero
    UInt32 created;              // seconds since 1904, local time
    UInt32 value;                // the writer's value: device blocks written
    UInt32 checksums[3];         // CRC-32 of 2 KB blocks 0, 16 and 256
    unsigned char name[256];     // length-prefixed, the rest zero

    void Read(const unsigned char* bytes);
    void Write(unsigned char* bytes) const;
};

class UHardDisk {
public:
    static constexpr const char* kMarkerTag = "KAVOR LAST BLOCK MARKER";
    static constexpr long k2KBlock = 2048;
    static constexpr long kErasedBlocks = 50;

    // The last 2 KB block and the device's block size; -1 when the device
    // cannot be identified or its block size is neither 512 nor 2048.
    static long GetMarkerBlock(DeviceRef device, long& blockSize);
    static short ReadWrite2KBlock(DeviceRef device, char* buffer, long block, long deviceBlockSize,
                                  unsigned char write);
    static void Mark(DeviceRef device, unsigned long value, const unsigned char* name);
    static bool GetMarker(DeviceRef device, tHardDiskMarker& marker);
    static void UnMark(DeviceRef device);
    static void EraseFirstSectors(DeviceRef device);
    // CRC-32 (ISO 3309) of one 2 KB block.
    static UInt32 BlockCheckSum(const char* block);

    // Confirmation, unmounting and putting the system's driver to rest
    // before writing; a refusal throws the silent code 1.
    static void PrepareToWrite(DeviceRef device, bool& prepared);
    static bool WarnBeforeWritingDVDRAM(DeviceRef device);
    static void DoneWriting(DeviceRef device, bool eject);
    // Going to sleep nothing is needed: the kernel's driver does not write on
    // its own. Waking, it forgets what it cached of the disk, which the
    // write changed behind its back.
    static void Sleep(DeviceRef device, unsigned char sleep);
    // The system's whole-disk name of the device ("sdb"); empty for a device
    // the system has no block device of (an emulated one).
    static std::string WholeDiskName(DeviceRef device);
    // Refuses (message and the silent code 1) a disk that holds the root
    // file system, the program, one of the paths (the disc's source) or a
    // swap area: writing it block for block would pull the system's own
    // files from under it.
    static void RefuseSystemDisk(DeviceRef device, const std::vector<std::string>& paths);
    static void UnmountAllVolumes(const std::string& disk);
    static void EjectAllDrives(DeviceRef device, const std::string& disk);

    // Volumes listed and unmounted at most.
    static constexpr int kMaxVolumes = 30;

private:
    static void ConfirmAndUnmount(DeviceRef device, bool& prepared);
};

// The names of up to 30 mounted volumes of the disk, joined by ", ".
std::string MakeVolumeList(const std::string& disk);
