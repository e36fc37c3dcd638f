// Rebuilds a mounted Mac volume into a new, compact HFS volume instead of
// copying it block by block: the folder tree is read into memory, the
// smallest workable allocation block size may be chosen, the desktop
// database, custom icons and small aliases come first and together, and every
// fork is written in one piece from a new catalog. The partition map, the
// boot code and the auto-start file are the copier's.
#pragma once

#include "src/builders/hfs/CMacVolume.h"
#include "src/builders/hfs/tHFSNode.h"
#include "src/builders/iso/tVolumeInfo.h"

class CCatalogFile;
class CHFSDir;
class CHFSLayout;
class CHFSRootDir;

class CHFSOptimizer : public CMacVolume {
public:
    static constexpr long kMaxAllocationBlocks = 65535;
    static constexpr long kBitmapSize = 8192;
    static constexpr short kProgressStrings = 230;

    explicit CHFSOptimizer(short volume);
    ~CHFSOptimizer() override;

    long GetNumSectors() override;
    void PrepareToBuild() override;
    OSErr Build(CSectorizer* sectorizer) override;
    void DoDiskCache(long limit, unsigned char countOnly, long* bytes, long* items) override;
    // Prepared: the rebuilt volume's blocks; else an estimate from the
    // source's blocks in use.
    long GetNum512Blocks() override;
    // The source has not changed since preparation, which left a tree, a
    // layout and a catalog.
    bool IsPrepared() override;
    CHFSResolver* CreateResolver(long firstSector) override;
    const unsigned char* GetPartitionMapTag() override;

    // 0 (nothing changes) when the size needs more than 65,535 blocks; else
    // the blocks it needs.
    virtual long SetAllocationBlocksize(long blockSize);
    // 0: the current size.
    virtual long CalcNumAllocationBlocks(long blockSize);
    virtual CHFSRootDir* GetRoot() { return fRoot; }
    virtual void GetInfo(tHFSTreeInfo& info, CHFSDir* folder = nullptr, long blockSize = 0);
    virtual void CreateLayout();
    virtual void CreateTree();
    // 1 chooses the smallest workable block size; a change unprepares.
    virtual void SetOptimizeOption(unsigned char option);
    virtual void OptimizeAllocationBlocksize();
    virtual void PrepareVolumeHeader();
    virtual void Dump(short refNum);
    // The rebuilt volume's 512-byte blocks at the block size (0: current),
    // its allocation blocks into allocationBlocks; 0 past 65,535 blocks.
    virtual long GetNum512Blocks(long blockSize, long* allocationBlocks);

    unsigned char GetOptimizeOption() const { return fOption; }
    CCatalogFile* GetCatalog() const { return fCatalog; }
    // Zero blocks ahead of the rebuilt volume: 1 to 4, so that allocation
    // block 0 starts a 2048-byte sector.
    static long CalcOptimizedPadBlocks(long bitmapBlocks) { return 4 - (bitmapBlocks + 3) % 4; }
    const UInt8* GetHeader() const { return fNewHeader; }

private:
    void ReadCatalogFile();
    void TakeSourceFields(UInt8* mdb);
    UInt32 NextCatalogID();
    void DeleteTree();
    void WriteExtentsFile(CSectorizer* sectorizer);

    CHFSRootDir* fRoot = nullptr;
    CHFSLayout* fLayout = nullptr;
    CCatalogFile* fCatalog = nullptr;
    unsigned char fOption = 0;
    bool fPrepared = false;
    tVolumeInfo fState{};
    long fCachedBlocks = -1, fCachedBlockSize = 0, fCachedAllocationBlocks = 0;
    UInt8 fNewHeader[kHeaderSize];
    UInt8 fBitmap[kBitmapSize];
};
