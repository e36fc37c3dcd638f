#include "src/disc/kinds/UDiscSubType.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

const tDiscSubtypeMapping UDiscSubType::kDiscSubtypeMappings[kNumSubtypes] = {
    {0, 13, 0, 1, 1, "OptBMacOnly", "OptAMacOnly"}, // files and folders, Mac only
    {1, 13, 0, 1, 1, "", "OptAMacPC"},              // files and folders, Mac and PC
    {2, 14, 2, 1, 2, "", ""},                       // DVD
    {3, 2, 0, 1, 2, "", ""},                        // ISO 9660
    {4, 3, 0, 1, 2, "", ""},                        // hybrid
    {5, 1, 0, 1, 2, "", ""},                        // HFS volume
    {6, 6, 1, 2, 1, "OptBAudio", "OptBAudio"},      // audio CD
    {7, 16, 0, 2, 1, "", ""},                       // MP3
    {8, 6, 1, 2, 2, "", "OptBAudio"},               // enhanced audio CD
    {9, 6, 1, 2, 2, "", ""},                        // mixed-mode audio CD
    {10, 18, 1, 3, 1, "OptBVideo", "OptAVideo"},    // video, format 1
    {11, 18, 1, 3, 1, "OptBVideo", "OptAVideo"},    // video, format 2
    {12, 18, 2, 3, 1, "OptBVideo", "OptADVD"},      // video, format 3 (DVD)
    {13, 15, 0, 4, 1, "OptBCopy", "OptBCopy"},      // disc copy
    {14, 4, 3, 4, 1, "", ""},                       // CD-ROM from an image file
    {15, 19, 3, 4, 2, "", ""},                      // bin/cue image
    {16, 5, 1, 4, 2, "", ""},                       // CD-ROM XA
    {17, 7, 1, 4, 2, "", ""},                       // CD-i
};

// A subtype outside the table names no format: a bad argument, not a read
// beyond the table.
const tDiscSubtypeMapping& UDiscSubType::Row(long subtype) {
    if (subtype < 0 || subtype >= kNumSubtypes) LException::Throw(paramErr);
    return kDiscSubtypeMappings[subtype];
}

long UDiscSubType::DefaultDiscSubType(long discType) {
    for (const auto& row : kDiscSubtypeMappings)
        if (row.discType == discType) return row.subtype;
    return 0;
}

long UDiscSubType::TabFromDiscType(long discType) { return Row(DefaultDiscSubType(discType)).tab; }

long UDiscSubType::DiscTypeFromDiscSubtype(long subtype) { return Row(subtype).discType; }

long UDiscSubType::GetMediaRequirement(long subtype) { return Row(subtype).mediaRequirement; }

long UDiscSubType::NthSubtype(long n, long tab, long) {
    long seen = 0;
    for (const auto& row : kDiscSubtypeMappings)
        if (row.tab == tab && ++seen == n) return row.subtype;
    return 0;
}

long UDiscSubType::GetSubtypeIndex(long subtype, long tab) {
    if (subtype >= kNumSubtypes) return 1;
    long index = 0;
    for (long i = 0; i <= subtype; ++i)
        if (kDiscSubtypeMappings[i].tab == tab) ++index;
    return index;
}
