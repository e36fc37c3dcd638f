// Writes an existing ISO 9660 image as a new session at another place on a
// disc: the image's tree is read back, a fresh directory area is written for
// the new position, and every sector of the image behind that area is copied
// unchanged, so the image's files are addressed where they now lie.
#pragma once

#include "src/builders/iso/CISOBuilder.h"

class CReader;

class CSessionBuilder : public CISOBuilder {
public:
    // The builder's own error when the new directory area does not fit in
    // front of the image's first file.
    static constexpr OSErr kDirectoryAreaTooLargeErr = -15001;

    CSessionBuilder();
    // Deletes the reader.
    ~CSessionBuilder() override;

    // Takes the reader over (also on failure) and reads the tree of the image
    // of the given number of sectors.
    virtual void ReadDiscImage(CReader* reader, long sectors);

    void PrepareToBuild() override;
    void BuildFileData(CSectorizer* sectorizer) override;

    long GetFirstDataSector() const { return fFirstDataSector; }
    long GetGap() const { return fGap; }

private:
    // count sectors of the image from start, as 2048-byte blocks.
    void CopyImage(CSectorizer* sectorizer, long start, long count);

    CReader* fReader = nullptr;
    long fFirstDataSector = 0;
    long fGap = 0;
    long fImageSize = 0;
};
