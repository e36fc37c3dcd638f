// What an audio disc image carries beyond its audio: per track the
// pre-emphasis and copy flags and the ISRC ('KAit' 1..n, 16 bytes each), the
// disc's UPC/EAN ('KAid' 0) and the disc's name ('KAat' 0).
#pragma once

#include "src/foundation/collections/CArray.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/files/TFSSpec.h"

class CDisc;

struct ImageTrackInfo {
    UInt8 preEmphasis = 0;
    UInt8 copyProhibited = 0;
    Str15 isrc = {0};  // at most 13 characters
};

class CImageFileResources : public CArray {
public:
    // The flags and codes of the disc's tracks; a missing track throws 'nilP'.
    explicit CImageFileResources(CDisc* disc);
    // Those of an image file with trackCount tracks. With no 'KAit' resources
    // every track is copy-prohibited without pre-emphasis or ISRC; any other
    // count than trackCount, or a damaged one, is reported (STR# 603 item 5)
    // and throws 1. A disc code record shorter than its 14 bytes throws -50.
    CImageFileResources(const TFSSpec& file, short trackCount);

    void WriteToCurrResFile();

    ImageTrackInfo GetTrackInfo(long track);
    const unsigned char* GetUPC() const { return fUPC; }
    const TCFString& GetName() const { return fName; }

private:
    void AddDefaults(short trackCount);

    Str15 fUPC = {0};
    TCFString fName;
};
