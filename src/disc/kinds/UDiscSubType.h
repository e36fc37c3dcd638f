// The formats the user picks a disc from: each subtype names its disc type,
// the medium the fill indicator measures against, its drawer tab and the
// option panes shown with it.
#pragma once

#include "base/MacTypes.h"

struct tDiscSubtypeMapping {
    long subtype;
    long discType;
    long mediaRequirement; // 0 any, 1 CD, 2 DVD, 3 CD unless a single Mode 1 track
    long tab;
    long lowestOptionsTab;
    const char* optionsPane1;
    const char* optionsPane2;
};

class UDiscSubType {
public:
    static constexpr long kNumSubtypes = 18;
    static const tDiscSubtypeMapping kDiscSubtypeMappings[kNumSubtypes];

    static long DefaultDiscSubType(long discType);
    static long TabFromDiscType(long discType);
    static long DiscTypeFromDiscSubtype(long subtype);
    static long GetMediaRequirement(long subtype);
    static long NthSubtype(long n, long tab, long unused);
    static long GetSubtypeIndex(long subtype, long tab);

private:
    static const tDiscSubtypeMapping& Row(long subtype);
};
