// The regions of an audio disc image: one per track, written as the 'ddRL'
// resource and read back from an image's resource fork.
#pragma once

#include "src/foundation/collections/CArray.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/images/formats/SDIIResources.h"

class CSd2RegionDataArray : public CArray {
public:
    CSd2RegionDataArray();
    // The regions of the file's 'ddRL' 1000 (those with a non-zero id); a
    // damaged list leaves what was read so far.
    explicit CSd2RegionDataArray(const TFSSpec& file);

    // A copy of the first region with that id.
    bool GetRegionFromID(SDII_RegionRec* region, long id);
    // Writes 'ddRL' 1000 into the current resource file, ids numbered from 1;
    // removes it when there are no regions. A whole-file name adds a first
    // record naming the file.
    void WriteToCurrResFile(const unsigned char* wholeFileName);

    // The list as stored in the resource.
    static void ReadList(const UInt8* bytes, long size, CSd2RegionDataArray& into);
};
