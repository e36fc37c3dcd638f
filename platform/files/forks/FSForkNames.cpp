/*
 * Translates between UTF-16 fork names and the two kinds of fork, comparing unit by unit and with
 * case significant.
 */
#include "files/forks/FSForkNames.h"

#include "files/Files.h"

namespace {

constexpr char kResourceForkName[] = "RESOURCE_FORK";
// sizeof counts the closing NUL, so it is taken off: 14 - 1 = 13 units.
constexpr UniCharCount kResourceForkLength = sizeof kResourceForkName - 1;

} // namespace

FSForkNames::Fork FSForkNames::Which(UniCharCount length, const UniChar* name) {
    // Decided before the pointer is looked at, so a null name of length 0 still means the data
    // fork.
    if (length == 0) return kData;
    if (length != kResourceForkLength || !name) return kUnknown;
    for (UniCharCount i = 0; i < length; ++i)
        if (name[i] != UniChar(kResourceForkName[i])) return kUnknown;
    return kResource;
}

void FSForkNames::Data(HFSUniStr255& name) {
    name.length = 0;
}

void FSForkNames::Resource(HFSUniStr255& name) {
    name.length = UInt16(kResourceForkLength);
    for (UniCharCount i = 0; i < kResourceForkLength; ++i)
        name.unicode[i] = UniChar(kResourceForkName[i]);
}
