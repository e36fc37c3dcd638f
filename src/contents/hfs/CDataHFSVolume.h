// The content of a data track that is a copy of a mounted Mac volume: the
// track of the HFS disc and the Mac half of a hybrid. The volume is written
// block for block as it lies (the copier) or rebuilt compact and possibly
// bootable (the optimiser, which needs the hard-disk cache). Around the
// builders the content chooses and checks the volume, keeps its options,
// empties its trash on request and keeps it unmounted or locked while it is
// written.
#pragma once

#include "src/contents/hfs/tVolumeOptions.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/recording/devices/TDrive.h"

class CHFSOptimizer;
class CMacVolume;

class CDataHFSVolume : public CTrackData {
public:
    // String lists and items.
    static constexpr short kRefusals = 208, kBusyItem = 1;
    static constexpr short kDiscMessages = 202, kTrashItem = 25;
    static constexpr short kRecorderMessages = 221, kBootDiscItem = 3;
    static constexpr short kDescriptions = 223, kSizeUnitItem = 4, kOptimizedItem = 9, kOptimizedOtherItem = 10,
                           kCopiedItem = 11, kBootableItem = 13;
    static constexpr short kAutoStartMessages = 234, kAutoStartMissingItem = 1;
    static constexpr short kTrashAlert = 528;

    // The options a new content starts with; the volume dialog's accepted
    // options, SetBootable and SetAutoStartFile write through to them.
    static tVolumeOptions cVolOptions;
    // "Desktop Saver", the folder made on a bootable volume's desktop.
    static const unsigned char kDesktopSaverName[];

    CDataHFSVolume();
    ~CDataHFSVolume() override;

    // The volume dialog until a volume is taken; a cancel without any
    // volume throws code 1.
    void SelectData() override;
    OSErr UseFSSpec(const TFSSpec* item, void* data) override;
    Boolean RequiresFSSpec(const TFSSpec& file) override;
    Boolean GetFSSpec(TFSSpec& spec) override;
    long GetNumSectors() override;
    void GetDescription(TCFString& name, TCFString& size, TCFString* details) override;
    void PrepareToWrite(CProgressIndicator* progress) override;
    void PrepareToCheckSpeed(CProgressIndicator* progress) override;
    void DoneWriting() override;
    void ReadChunk(CChunk* chunk) override;
    Boolean RequiresHardDiskCache() override;
    void CalculateHardDiskCacheSize(long limit, long* bytes, long* items) override;
    void CacheToHardDisk(long limit, CProgressIndicator* progress) override;
    Boolean Open(CKavorSaver& saver, short track) override;
    void Save(CKavorSaver& saver, short track) override;

    virtual void SetCanBeBootable(unsigned char on) { fOptions.canBeBootable = on; }
    // -50 when the volume cannot be bootable.
    virtual void SetBootable(unsigned char on);
    virtual void SetDontCopyFreeSpace(unsigned char) {}
    // Rebuilds the builder when optimisation is switched on or off.
    virtual void SetOptimizeOption(unsigned char option);
    // -50 for more than 11 characters.
    virtual void SetAutoStartFile(const TCFString& name);
    virtual void SetAllowMultisessionBootDisk(unsigned char on);
    virtual bool IsBootable() { return fOptions.bootable != 0; }
    virtual bool GetDontCopyFreeSpace() { return fOptions.dontCopyFreeSpace != 0; }
    virtual unsigned char GetOptimizeOption() { return fOptions.optimize; }
    virtual TCFString GetAutoStartFile();
    virtual bool GetAllowMultisessionBootDisk() { return fOptions.allowMultisessionBoot != 0; }
    // Checks the volume and makes its builder; true when it was taken. A
    // refusal is told to the user.
    virtual bool UseVolume(short vRefNum, unsigned char checkTrash);
    virtual void CreatePartitionMap(char*) {}
    virtual TCFString GetSizeString();

    // The copier, else the optimiser, else null.
    CMacVolume* GetVolume();
    void DeleteVolume();
    bool DoSelectDLOG();
    void CheckCDR();
    void Optimize();
    void Mount(unsigned char finderTime);
    void Unmount(unsigned char finderTime);
    void EmptyTrash();
    void CheckTrash();
    void CheckAutoStartFile();
    // The first reason (string list 208 item) to refuse the volume; 0 when
    // it may be used. May switch optimisation on for the system's or the
    // program's volume.
    short CheckVolume(short vRefNum);

    tVolumeOptions& GetOptions() { return fOptions; }
    // The volume standing for the drive of the chosen volume (a volume may
    // lie on no drive the program knows: a folder mounted from memory).
    short GetVolumeInDrive() const { return fVolumeInDrive; }
    TDrive GetDrive() const { return fDrive; }

private:
    void SetChanged() { RestoreChangedFlag(1); }

    CMacVolume* fCopier = nullptr;
    CHFSOptimizer* fOptimizer = nullptr;
    short fVolumeInDrive = 0;
    TDrive fDrive;
    tVolumeOptions fOptions;
};

// True when the folder's information cannot be read or it holds nothing.
bool DirectoryIsEmpty(short vRefNum, long dirID);
