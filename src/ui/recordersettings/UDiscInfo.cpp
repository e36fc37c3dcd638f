/*
 * Turns a recorder's medium type code and the disc's state into a medium kind, and a kind into its
 * name from a string list.
 */
#include "src/ui/recordersettings/UDiscInfo.h"

UDiscInfo::eMediumType UDiscInfo::DeriveMediumType(unsigned char recorderMediaType, bool writable, bool erasable) {
    switch (recorderMediaType) {
    case 0: // CD
        return erasable ? 4 : writable ? 3 : 1;
    case 1: // DVD-R family
        return !writable ? 9 : erasable ? 13 : 12;
    case 2: // double-density CD
        return !writable ? 5 : erasable ? 8 : 7;
    case 3: // DVD+R family
        return erasable ? 15 : 14;
    case 4:
        return 11;
    case 5:
        return 10;
    default:
        return 1;
    }
}

TCFString UDiscInfo::GetMediumTypeString(eMediumType type) {
    // Kinds of 0 or less and of 16 or more share item 16, the catch-all name.
    const bool known = type >= 1 && type < kUnknownMediumItem;
    return TCFString(kMediumNamesID, known ? type : kUnknownMediumItem);
}
