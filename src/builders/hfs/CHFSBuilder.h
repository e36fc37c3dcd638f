// A Mac volume built from the tree of files that the ISO builder holds: an
// HFS Plus or HFS volume, optionally preceded by an Apple partition map,
// prepared whole (catalog, fork placement, sizes, headers and bitmap) and
// then produced front to back through a sectorizer. The volume is made for
// read-only media: every allocation block is in use.
//
// A hybrid puts the ISO 9660 and Joliet directories of the same tree ahead
// of the Mac volume: the partition map lies in the ISO system area, and the
// ISO records of every file point at its forks inside the Mac volume, so the
// data is on the disc once. The tree is in Mac-name order except while a
// StHFSNameSwitcher is in force.
#pragma once

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/hfs/UPartitionMap.h"
#include "src/builders/hfs/tBootCode.h"
#include "src/foundation/collections/CArray.h"

class CCatalogFile;

class CHFSBuilder : public CISOBuilder {
public:
    // File-system types.
    enum : unsigned char { kHFS = 1, kHFSHybrid = 2, kHFSPlus = 3, kHFSPlusHybrid = 4 };
    static constexpr long kHFSPlusBlockSize = 4096, kHFSBlockSize = 12288;
    static constexpr long kHeaderBufferSize = 1536, kBitmapBufferSize = 8192;
    static constexpr long kMaxHFSBlocks = 65535;

    CHFSBuilder();
    ~CHFSBuilder() override;

    void PrepareToBuild() override;
    OSErr Build(CSectorizer* sectorizer) override;
    void SetFileSystemType(short type) override;
    short GetFileSystemType() override;
    long GetApproximateNumSectors(tISOTreeInfo* info) override;
    void DoneBuilding() override;

    virtual void FixupCatalogIDs();
    // The volume of the first volume reference of the tree; 0 without one.
    short FirstVolumeRef();
    virtual long CalcNumAllocationBlocks(long blockSize, tISOTreeInfo* info);
    virtual long GetNum512Blocks(long blockSize, long* blocks, tISOTreeInfo* info);
    virtual long GetAllocationBlocksize() { return fBlockSize; }
    virtual void CreateCatalogFile();
    virtual void PrepareVolumeHeader();
    virtual void BuildPartitionMap(CSectorizer* sectorizer);
    virtual void SetCreatePartitionMap(unsigned char create) { fCreatePartitionMap = create != 0; }
    virtual void SetVolumeLock(unsigned char lock) { fVolumeLock = lock != 0; }
    virtual bool IsBootable() { return fBootCode.bootable != 0; }
    // Finds the volume's active System Folder among the root's folders and
    // asks for its boot code; an HFS Plus one needs the user's consent.
    virtual void FindBootableSystemFolder();
    // A changed value clears the system sectors; on turns the partition map
    // on.
    virtual void SetIsHybrid(bool hybrid);
    virtual void SetIsMacOSExtended(bool extended);
    virtual void SetIncludeDTDBFiles(bool include) { fIncludeDTDBFiles = include; }
    virtual void SetIsMP3Disc(bool mp3) { fMP3Disc = mp3; }
    virtual bool GetIsMP3Disc() { return fMP3Disc; }
    virtual void BuildBootCode(CSectorizer* sectorizer);
    virtual void BuildHFSVolume(CSectorizer* sectorizer);
    virtual long GetHFSSectors(tISOTreeInfo* info);

    // The partition name of a file-system type, before the version is put in.
    static const unsigned char* GetPartitionMapTag(unsigned char type);
    static long BytesToBlocks(Int64 bytes, long blockSize);

    short GetHFSFlags();
    long CalcHFSDiskSectors(unsigned long blocks512);
    UInt8* GetMasterDirectoryBlock() { return fHeader + 1024; }
    // Places every fork of the layout from allocation block start; the first
    // block after them.
    long ApplyHFSLayout(long start, long blockSize, bool isHFSPlus);
    long CountLayoutBlocks(long blockSize);
    void WriteEmptyExtentsFile(CSectorizer* sectorizer);
    void WriteCatalogFile(CSectorizer* sectorizer);
    // On a bootable volume, an invisible "Desktop Folder" in the root.
    void CheckDesktopFolder();
    void SortForHFS();
    void SortForISO();
    bool IsHybrid() const { return fHybrid; }

    CCatalogFile* GetCatalogFile() const { return fCatalog; }
    UInt32 GetNextCatalogID() const { return fNextCatalogID; }
    long GetVolume512Blocks() const { return fVolume512Blocks; }

private:
    [[noreturn]] static void FailForHFSLimits();
    struct TreeCounts {
        long folders; // the root not counted
        long files;
    };
    TreeCounts CountTree();
    void PrepareHFSPlusHeader();
    void PrepareMasterDirectoryBlock();
    void SetBitmap(long blocks, long bytes);
    void CutVolumeName();
    void PrepareISODirectories();
    void PutBootBlocks();
    void BlessSystemFolder(UInt8* finderInfo);

    CCatalogFile* fCatalog = nullptr;
    UInt8 fPartitionMap[UPartitionMap::kMapAreaSize];
    UInt8 fHeader[kHeaderBufferSize];
    UInt8* fBitmap = nullptr;
    long fBitmapSize = 0;
    // The source volumes of the tree (tISOVolumeRef).
    CArray fVolumeRefs;
    long fBlockSize = kHFSPlusBlockSize;
    long fAllocationBlocks = 0;
    long fBitmapBlocks = 0;
    long fHFSOffset = 0;
    long fHFSCatalogBytes = 0;
    UInt32 fNextCatalogID = 0;
    long fVolume512Blocks = 0;
    bool fCreatePartitionMap = true;
    bool fVolumeLock = false;
    tBootCode fBootCode;
    TCFString fSystemFolderPath;
    bool fHybrid = true;
    bool fMacOSExtended = true;
    bool fMP3Disc = false;
    bool fIncludeDTDBFiles = true;
    Int64 fLargestFile;
    long fLongestName = 0;
    bool fPrepared = false;
};
