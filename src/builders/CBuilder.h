// The base of every volume builder: an object that knows how many sectors its
// volume takes, prepares the layout once, and then emits the volume sector by
// sector into a sectorizer, on demand, into the write pipeline's shared queue
// or into an image file.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

class CProgressIndicator;
class CSectorizer;
class LXSharedQueue;
class TFSSpec;

class CBuilder {
public:
    // The creator of the image files the builders make.
    static constexpr OSType kImageFileCreator = 'ZAv3';
    // A build that emitted another number of sectors than it announced.
    static constexpr OSErr kSectorCountErr = -15002;

    CBuilder() = default;
    virtual ~CBuilder() = default;
    CBuilder(const CBuilder&) = delete;
    CBuilder& operator=(const CBuilder&) = delete;

    virtual short GetSectorSize();
    // Gives 0.
    virtual OSErr SetSectorSize(short size);
    virtual long GetNumSectors() = 0;
    // Fixes the layout and the sector count; runs before any Build.
    virtual void PrepareToBuild() = 0;
    // Emits every sector of the volume in order.
    virtual OSErr Build(CSectorizer* sectorizer) = 0;
    // Builds into chunks taken from the queue; a failure passes on after the
    // sectorizer is gone.
    virtual OSErr BuildToSharedQueue(LXSharedQueue* queue);
    // Replaces any file of that name with an image file of the full size and
    // gives its data fork open for reading and writing; the caller writes and
    // closes it. On failure the half-made file is removed.
    virtual short CreateImageFile(const TFSSpec& spec);
    // Not owned.
    virtual void SetProgressIndicator(CProgressIndicator* progress);
    virtual OSType GetImageFileType() = 0;
    // Sector size × sector count, in 64 bits: DVD images pass 4 GiB.
    virtual Int64 GetImageFileSize();
    virtual void CalculateHardDiskCacheSize(long limit, long* bytes, long* items);
    // Raises -50 unless the limit is the one of the last calculation.
    virtual void CacheToHardDisk(long limit, CProgressIndicator* progress);
    virtual void DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items);

    CProgressIndicator* GetProgressIndicator() const { return fProgress; }

protected:
    // Raises kSectorCountErr unless the sectorizer has emitted exactly
    // announced sectors since firstSector: the volume's directories and the
    // caller's plans both rest on that size.
    static void CheckSectorsBuilt(CSectorizer* sectorizer, long firstSector, long announced);

    short fSectorSize = 2048;
    long fCacheItemLimit = 4096;
    long fRequestedCacheLimit = 0;
    CProgressIndicator* fProgress = nullptr;
};
