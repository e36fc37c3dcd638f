/*
 * Reads the drive list resource from the bundle and checks its layout and entries. The size is
 * matched against the count before any record is touched, the records are copied out, and the list
 * is released before the copies are examined. Each entry that names an MMC description is then
 * followed to that resource.
 */
#include "BundleResourceFile.h"

#include "base/Endian.h"
#include "base/MacMemory.h"

#include <set>
#include <string>
#include <vector>

namespace {

// Fields taken from an 80-byte record: three big-endian numbers at 0, 4 and 8, then two 32-byte
// text fields at 16 and 48. Bytes 12 to 15 are not read.
struct DriveID {
    UInt32 description;
    UInt32 family;
    SInt32 rank;
    std::string name;
    std::string identification;
};

// A length byte followed by the characters; 31 is the most that a 32-byte field can hold.
std::string FieldText(const UInt8* field) {
    EXPECT_LE(field[0], 31);
    return std::string(reinterpret_cast<const char*>(field) + 1, field[0]);
}

class DriveResources : public BundleResourceFile {};

TEST_F(DriveResources, TheListHasAGenericAndAnEmulatedEntryWithTheirDescriptions) {
    Handle list = GetResource('KPl#', 128);
    ASSERT_NE(list, nullptr);
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*list);
    long size = GetHandleSize(list);
    ASSERT_GE(size, 4);
    UInt32 count = ReadBE32(bytes);
    // Keeps the loop below inside the resource: two entries, for instance, need exactly 4 + 160
    // bytes.
    ASSERT_EQ(size, long(4 + 80 * count));

    std::vector<DriveID> drives;
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* r = bytes + 4 + 80 * i;
        drives.push_back({ReadBE32(r), ReadBE32(r + 4), SInt32(ReadBE32(r + 8)), FieldText(r + 16),
                          FieldText(r + 48)});
    }
    // The strings and numbers in drives are copies, so bytes is no longer needed.
    ReleaseResource(list);

    bool generic = false, emulated = false;
    for (const DriveID& d : drives) {
        generic |= d.identification == "GENERIC*";
        // A match at position 0 means the text begins with KAVOR, whereas the generic entry has to
        // match in full, asterisk included.
        emulated |= d.identification.rfind("KAVOR", 0) == 0;
        // MMC drives take an MMC drive description of 28 bytes.
        if (d.description >= 2000) {
            Handle description = GetResource('Kplg', SInt16(d.description));
            ASSERT_NE(description, nullptr) << d.name;
            EXPECT_GE(GetHandleSize(description), 28) << d.name;
            ReleaseResource(description);
        }
        // The thousands are ignored, so 1018 and 2018 would both count as family 18.
        std::set<UInt32> families{18, 39, 22, 24, 27};
        EXPECT_TRUE(families.count(d.family % 1000)) << d.name;
        EXPECT_FALSE(d.name.empty());
    }
    EXPECT_TRUE(generic);
    EXPECT_TRUE(emulated);
}

} // namespace
