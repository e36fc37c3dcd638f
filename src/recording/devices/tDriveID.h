// One entry of the supported-drive list ('KPl#' resource): the drive's
// description resource, its driver family, a rank, a speed map that replaces
// the description's, the display name and the beginning of the inquiry vendor
// and product text it is known by. Stored as 80 big-endian bytes.
#pragma once

#include "base/MacTypes.h"

struct tDriveID {
    static constexpr long kSize = 80;
    // Description ids from here on name MMC drive descriptions ('Kplg').
    static constexpr SInt32 kFirstMMCDescription = 2000;
    // The rank of an entry made for an unlisted drive from the generic entry.
    static constexpr SInt32 kGenericRank = -1;

    SInt32 descriptionID = 0;
    SInt32 family = 0;
    SInt32 rank = 0;
    UInt32 speedMap = 0;
    // Length-prefixed, at most 31 characters each.
    unsigned char name[32] = {};
    unsigned char identification[32] = {};

    // Field by field; a text longer than its field is cut to 31 characters.
    static tDriveID Read(const UInt8* bytes);
    void Write(UInt8* bytes) const;

    // The family without the 1000 that marks some entries.
    SInt32 BaseFamily() const { return family >= 1000 ? family - 1000 : family; }
    Boolean IsMMCDescription() const { return descriptionID >= kFirstMMCDescription; }

    static void SetText(unsigned char* field, const unsigned char* text);
};

// Identification texts equal without regard to case or diacritics.
bool operator==(const tDriveID& a, const tDriveID& b);
