// One image of two volumes: an ISO 9660 volume followed by a copy of a Mac
// volume. The ISO part comes first, so that its descriptors sit at sector
// 16; the Mac volume's partition map is expected in the ISO system area
// (its owner puts it there), so the copier writes none of its own.
#pragma once

#include "src/builders/CBuilder.h"

class CISOBuilder;
class CMacVolume;

class CHybridBuilder : public CBuilder {
public:
    CHybridBuilder() = default;
    // Neither part is the hybrid's to delete.
    ~CHybridBuilder() override = default;

    // The ISO part's; 2048 without one.
    short GetSectorSize() override;
    // Both parts together; a missing part counts 0.
    long GetNumSectors() override;
    void PrepareToBuild() override;
    // The ISO volume, then the Mac volume, into the same sectorizer.
    OSErr Build(CSectorizer* sectorizer) override;
    OSType GetImageFileType() override { return 'HImg'; }
    // The sums of both parts.
    void DoDiskCache(long itemLimit, unsigned char calculateOnly, long* bytes, long* items) override;

    // Either may be null.
    virtual void SetData(CMacVolume* macVolume, CISOBuilder* isoBuilder);

private:
    CMacVolume* fMacVolume = nullptr;
    CISOBuilder* fISOBuilder = nullptr;
};
