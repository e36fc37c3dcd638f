// The summary of a tree that sizes a volume.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/Int64.h"

struct tISOTreeInfo {
    long directorySectors; // an estimate of all directory extents
    long directories;
    long files;
    long fileSectors; // sectors of the file data the volume writes
    long lowestDataStart; // 0x7FFFFFFF when none
    long commonDataFiles;
    long commonDataSectors;
    long earlierSessionFiles;
    unsigned long deepestLevel;
    long fixedDataEnd; // the end of the data of track-reference files
    Int64 largestFile;
    long longestName;
};
