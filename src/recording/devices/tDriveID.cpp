/*
 * Converts a drive entry between its stored record and the struct, and compares entries. Read and
 * Write share one layout, four 32-bit words at offsets 0 to 12 and two 32-byte texts at 16 and 48,
 * so a change to one needs the same change in the other.
 */
#include "src/recording/devices/tDriveID.h"

#include "base/Endian.h"
#include "text/StringCompare.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr long kTextField = 32;
constexpr UInt8 kMaxText = 31;

void ReadText(const UInt8* field, unsigned char* out) {
    // A length byte of 200 is taken as 31, which keeps the copy inside the field.
    UInt8 length = std::min(field[0], kMaxText);
    out[0] = length;
    std::memcpy(out + 1, field + 1, length);
}

void WriteText(const unsigned char* text, UInt8* field) {
    // Clearing first leaves zeros behind a short text, with nothing remaining of a longer earlier
    // one.
    std::memset(field, 0, kTextField);
    UInt8 length = std::min(text[0], kMaxText);
    field[0] = length;
    std::memcpy(field + 1, text + 1, length);
}

} // namespace

tDriveID tDriveID::Read(const UInt8* bytes) {
    tDriveID id;
    id.descriptionID = SInt32(ReadBE32(bytes));
    id.family = SInt32(ReadBE32(bytes + 4));
    id.rank = SInt32(ReadBE32(bytes + 8));
    id.speedMap = ReadBE32(bytes + 12);
    ReadText(bytes + 16, id.name);
    ReadText(bytes + 48, id.identification);
    return id;
}

void tDriveID::Write(UInt8* bytes) const {
    WriteBE32(bytes, UInt32(descriptionID));
    WriteBE32(bytes + 4, UInt32(family));
    WriteBE32(bytes + 8, UInt32(rank));
    WriteBE32(bytes + 12, speedMap);
    WriteText(name, bytes + 16);
    WriteText(identification, bytes + 48);
}

void tDriveID::SetText(unsigned char* field, const unsigned char* text) { WriteText(text, field); }

bool operator==(const tDriveID& a, const tDriveID& b) {
    return RelString(a.identification, b.identification, false, false) == 0;
}
