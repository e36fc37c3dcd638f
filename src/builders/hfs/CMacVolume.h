// A builder that copies a mounted Mac volume (HFS or HFS Plus) block by block
// from its device, preceded by an Apple partition map unless its owner puts
// the map elsewhere (a hybrid puts it into the ISO system area) and, when
// bootable, by boot code. The copy marks the volume cleanly unmounted and,
// unless it is bootable, clears the boot blocks' signature.
//
// A copy read from a device that is mounted writable could change under the
// reader and tear, so preparation and building refuse such a device (-50,
// with a message naming the volume): the volume must be unmounted by the
// copier or mounted read-only. The copier unmounts through the volume's
// drive and mounts again only what it unmounted; while it reads the device,
// the disk is locked against ejection and the partition against unmounting.
#pragma once

#include "src/builders/CBuilder.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/builders/hfs/tBootCode.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/TDrive.h"

struct FSRef;
struct FSVolumeDevice;
class CHFSResolver;

class CMacVolume : public CBuilder {
public:
    static constexpr long kHeaderSize = 1536, kTrailerSize = 1024;
    static constexpr long kMaxAutoStartLength = 11;

    // Reads the volume's name and, from its device, its size and layout;
    // -50 for a volume that is neither HFS nor HFS Plus.
    explicit CMacVolume(short volume);
    ~CMacVolume() override;

    long GetNumSectors() override;
    // Reads the boot blocks, the master directory block or volume header and
    // the device's last two blocks afresh, and fixes what is copied.
    void PrepareToBuild() override;
    OSErr Build(CSectorizer* sectorizer) override;
    OSType GetImageFileType() override { return 'hImg'; }

    // The 512-byte blocks the copy takes (an HFS volume's slack included).
    virtual long GetNum512Blocks();
    virtual long GetNumOriginal512Blocks();
    // The drive the volume lies on; a drive without a medium when the
    // volume names no device.
    virtual TDrive GetDrive() { return fDrive; }
    virtual short GetVRefNum() { return fVolume; }
    virtual TCFString GetVolumeName() { return fVolumeName; }
    virtual void SetCreatePartitionMap(unsigned char create) { fCreatePartitionMap = create != 0; }
    virtual void SetIsBootable(unsigned char bootable);
    virtual bool IsBootable() { return fBootCode.bootable != 0; }
    virtual long GetAllocationBlocksize() { return fBlockSize; }
    // -50 for a name of more than 11 characters.
    virtual OSErr SetAutoStartFile(const TCFString& name);
    virtual TCFString GetAutoStartFile() { return fAutoStartFile; }
    virtual bool IsPrepared() { return false; }
    // Mounts again what this copier unmounted and takes the volume's new
    // reference; with finderTime, waits for the system to notice. Answers
    // the status.
    virtual OSErr Mount(unsigned char finderTime);
    // Unmounts the volume for the copy unless it is unmounted already or
    // may not be unmounted. Answers the status: fBsyErr when the volume
    // stays, nsvErr when it names no device the drives know.
    virtual OSErr Unmount(unsigned char finderTime);
    virtual bool IsMounted() { return !fUnmounted; }
    // The volume is locked against writing.
    virtual bool IsReadOnly() { return fReadOnly; }
    virtual bool CanUnmount() { return fCanUnmount; }
    // The volume's root folder; all zero for volume 0.
    virtual void GetFSRef(FSRef& ref);
    // Where the forks of this volume's files lie once it follows firstSector
    // sectors of another volume on the disc; owned by the caller.
    virtual CHFSResolver* CreateResolver(long firstSector);
    // The map of an image in which this volume follows start sectors of
    // another (the ISO part of a hybrid) into area (18,432 bytes); the copy
    // then writes no map of its own. Runs after preparation.
    virtual void CreateHybridPartitionMap(char* area, long start);
    virtual void BuildBootCode(CSectorizer* sectorizer);
    virtual void BuildPartitionMap(CSectorizer* sectorizer);
    virtual const unsigned char* GetPartitionMapTag();

    // Zero blocks that put allocation block 0 on a 2048-byte sector.
    static long CalcPadBlocks(long firstAllocationBlock) { return (4 - firstAllocationBlock % 4) % 4; }
    long GetPadBlocks() const { return fPadBlocks; }
    long GetFirstAllocationBlock() const { return fFirstAllocationBlock; }
    long GetBootCodeSectors() const { return long(fBootCode.totalSectors); }
    bool IsHFSPlus() const { return fHFSPlus; }
    // The message (string list 208) that refuses a copy of a volume whose
    // device is mounted writable.
    static constexpr short kRefusalMessages = 208, kMountedWritableItem = 19;

protected:
    void ReadVolumeHeader();
    void ReadVolumeTrailer();
    void ReadBlocks(long block, long count, void* buffer);
    void CopyDeviceBlocks(CSectorizer* sectorizer, long block, long count);
    // Refuses, with the message, to read a device that is mounted writable.
    void CheckDeviceNotWritable();
    // The partition's device name ("sdb2"); empty when there is none.
    const char* DeviceName() const { return fDeviceName; }

    short fVolume;
    FSVolumeDevice* fDevice = nullptr;
    TDrive fDrive;
    // Kept from the start: an unmounted volume no longer names its device.
    char fDeviceName[64] = {};
    long fBlockSize = 0;
    long fAllocationBlocks = 0;
    long fBlocksToCopy = 0;
    long fPadBlocks = 0;
    long fVolumeBlocks = 0;
    long fSlackBlocks = 0;
    long fFirstAllocationBlock = 0;
    TCFString fAutoStartFile;
    bool fCreatePartitionMap = true;
    tBootCode fBootCode;
    UInt8 fPartitionMap[UPartitionMap::kMapAreaSize];
    UInt8 fHeader[kHeaderSize];
    UInt8 fTrailer[kTrailerSize];
    bool fHFSPlus = false;
    bool fUnmounted = false;
    bool fReadOnly = false;
    bool fCanUnmount = true;
    TCFString fVolumeName;
};
