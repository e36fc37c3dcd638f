#include "IsoTestSupport.h"
#include "images/sectors/SectorDecoder.h"

#include "base/Clock.h"
#include "base/MacMemory.h"
#include "files/Files.h"
#include "src/builders/iso/CISOBuilderPrivate.h"
#include "src/builders/iso/CISORootDir.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace isotest;

namespace {

TCFString Name(const char* utf8) {
    return TCFString(utf8, kCFStringEncodingUTF8);
}

// A builder with an empty root named name.
void MakeEmptyRoot(CISOBuilder& builder, const char* name) {
    UInt32 root = 0;
    ASSERT_EQ(builder.AddDirectory(0, Name(name), nullptr, &root), 0);
}

UInt32 AddFolder(CISOBuilder& builder, UInt32 parent, const char* name) {
    UInt32 id = 0;
    EXPECT_EQ(builder.AddDirectory(parent, Name(name), nullptr, &id), 0);
    return id;
}

void AddMemoryFile(CISOBuilder& builder, UInt32 dir, const char* name, const std::string& data,
                   const FInfo* info = nullptr) {
    Handle h = NewHandle(Size(data.size()));
    std::memcpy(*h, data.data(), data.size());
    ASSERT_EQ(builder.AddMemoryFile(dir, Name(name), h, 1, info), 0);
}

} // namespace

// The empty tree: system area, PVD at 16, terminator at 17, the L and M path
// tables at 18 and 19, the root at 20 and its empty sector at 21, then two
// trailing sectors: 24 in all, for every disc type.
TEST(IsoVolume, EmptyTreeLayout) {
    for (unsigned char discType : {0, 1}) {
        SCOPED_TRACE(int(discType));
        CISOBuilder builder;
        builder.SetDiscType(discType);
        builder.SetNaming(0);
        MakeEmptyRoot(builder, "EMPTY");
        builder.UpdateNames(0, 1);
        std::string image = BuildToMemory(builder);
        ASSERT_EQ(image.size(), 24u * 2048);
        EXPECT_EQ(builder.GetNumSectors(), 24);
        for (long s = 0; s < 16; ++s)
            EXPECT_EQ(std::string(image, size_t(s) * 2048, 2048), std::string(2048, '\0'));
        const unsigned char* pvd = Sector(image, 16);
        EXPECT_EQ(pvd[0], 1);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 1), 5), "CD001");
        EXPECT_EQ(Both32(pvd + 80), 24u);
        EXPECT_EQ(Both32(pvd + 132), 10u);
        EXPECT_EQ(LE32(pvd + 140), 18u);
        EXPECT_EQ(BE32(pvd + 148), 19u);
        EXPECT_EQ(pvd[156], 34);
        EXPECT_EQ(Both32(pvd + 156 + 2), 20u);
        EXPECT_EQ(Both32(pvd + 156 + 10), 2048u);
        EXPECT_EQ(Sector(image, 17)[0], 255);
        const unsigned char l[10] = {1, 0, 20, 0, 0, 0, 1, 0, 0, 0};
        const unsigned char m[10] = {1, 0, 0, 0, 0, 20, 0, 1, 0, 0};
        EXPECT_EQ(std::memcmp(Sector(image, 18), l, 10), 0);
        EXPECT_EQ(std::memcmp(Sector(image, 19), m, 10), 0);
        std::vector<Record> root = ReadDirectory(image, 20, 2048);
        ASSERT_EQ(root.size(), 2u);
        EXPECT_EQ(root[0].identifier, std::string(1, '\0'));
        EXPECT_EQ(root[1].identifier, std::string(1, '\1'));
        EXPECT_EQ(root[1].location, 20u);
        for (long s = 21; s < 24; ++s)
            EXPECT_EQ(std::string(image, size_t(s) * 2048, 2048), std::string(2048, '\0'));
        // XA: "CD-XA001" at 1024 and the attributes of a directory.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(pvd + 1024), 8),
                  discType ? "CD-XA001" : std::string(8, '\0'));
        if (discType) {
            ASSERT_EQ(root[0].systemUse.size(), 14u);
            EXPECT_EQ(BE16(reinterpret_cast<const unsigned char*>(root[0].systemUse.data()) + 4), 0x8D55u);
            EXPECT_EQ(root[0].systemUse.substr(6, 2), "XA");
        }
    }
}

// Naming 3 puts the Joliet descriptor at 17 and moves the terminator to 18;
// the Joliet tables and directory follow the ISO directory, which alone has
// an empty sector after it.
TEST(IsoVolume, JolietDescriptorMovesTheTerminator) {
    CISOBuilder builder;
    builder.SetNaming(3);
    MakeEmptyRoot(builder, "Volume");
    builder.UpdateNames(0, 1);
    std::string image = BuildToMemory(builder);
    const unsigned char* svd = Sector(image, 17);
    EXPECT_EQ(svd[0], 2);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(svd + 88), 3), "%/@");
    EXPECT_EQ(Sector(image, 18)[0], 255);
    EXPECT_EQ(LE32(Sector(image, 16) + 140), 19u);
    // ISO: tables 19, 20; root 21, empty 22. Joliet: tables 23, 24; root 25.
    EXPECT_EQ(LE32(svd + 140), 23u);
    EXPECT_EQ(BE32(svd + 148), 24u);
    EXPECT_EQ(Both32(svd + 156 + 2), 25u);
    EXPECT_EQ(builder.GetNumSectors(), 28);
    // The Joliet volume name in UCS-2.
    EXPECT_EQ(BE16(svd + 40), unsigned('V'));
    EXPECT_EQ(BE16(svd + 42), unsigned('o'));
}

// A write pregap puts 150 empty sectors in front without moving anything.
TEST(IsoVolume, PregapAddsSectorsWithoutMovingLocations) {
    // Both builders date their items and descriptors "now": a still clock
    // keeps a second's tick between them from showing in the comparison.
    VirtualClock still(1700000000LL * 1000000000LL);
    SetCurrentClock(&still);
    struct Restore {
        ~Restore() { SetCurrentClock(nullptr); }
    } restore;
    std::string plain, withPregap;
    for (unsigned char pregap : {0, 1}) {
        CISOBuilder builder;
        builder.SetNaming(3);
        MakeEmptyRoot(builder, "Volume");
        AddMemoryFile(builder, 0, "a.txt", "hello");
        builder.SetWritePregap(pregap);
        builder.UpdateNames(0, 1);
        (pregap ? withPregap : plain) = BuildToMemory(builder);
        if (pregap) {
            EXPECT_EQ(builder.GetImageFileSize(),
                      Int64(builder.GetSectorSize()) * Int64(builder.GetNumSectors() + 150));
        }
    }
    ASSERT_EQ(withPregap.size(), plain.size() + 150 * 2048);
    EXPECT_EQ(withPregap.substr(0, 150 * 2048), std::string(150 * 2048, '\0'));
    // Past the descriptors the two volumes are the same sector for sector.
    EXPECT_EQ(withPregap.substr(150 * 2048 + 18 * 2048), plain.substr(18 * 2048));
}

// Directory records of an XA disc with Apple extensions: XA attributes for
// directories, files and a CD audio reference, the "AA" field with the
// Finder type, creator and flags, and path-table records level by level
// carrying their parents' numbers.
TEST(IsoVolume, RecordsCarryXAAndAppleFieldsAndPathTablesGoByLevel) {
    CISOBuilder builder;
    builder.SetNaming(0);
    builder.SetDiscType(1);
    builder.SetUseAppleExtensions(1);
    MakeEmptyRoot(builder, "DISC");
    UInt32 b = AddFolder(builder, 0, "B");
    UInt32 a = AddFolder(builder, 0, "A");
    AddFolder(builder, b, "BB");
    AddFolder(builder, a, "AA");
    FInfo info{};
    info.fdType = 'TEXT';
    info.fdCreator = 'ttxt';
    info.fdFlags = 0x4000;
    AddMemoryFile(builder, 0, "NOTE.TXT", "text", &info);
    ASSERT_EQ(builder.AddTrackReference(0, Name("TRACK01.CDA"), 300, 10, -1), 0);
    builder.UpdateNames(0, 1);
    std::string image = BuildToMemory(builder);
    const unsigned char* pvd = Sector(image, 16);
    std::vector<Record> root = ReadDirectory(image, Both32(pvd + 158), Both32(pvd + 166));
    ASSERT_EQ(root.size(), 6u);
    EXPECT_EQ(root[2].identifier, "A");
    EXPECT_EQ(root[3].identifier, "B");
    EXPECT_EQ(root[4].identifier, "NOTE.TXT");
    EXPECT_EQ(root[5].identifier, "TRACK01.CDA");
    auto attributes = [](const Record& r) {
        return BE16(reinterpret_cast<const unsigned char*>(r.systemUse.data()) + 4);
    };
    EXPECT_EQ(attributes(root[2]), 0x8D55u);
    EXPECT_EQ(attributes(root[4]), 0x0911u);
    EXPECT_EQ(attributes(root[5]), 0x4111u);
    EXPECT_EQ(root[5].systemUse[8], 0);
    EXPECT_EQ(root[5].location, 300u);
    EXPECT_EQ(root[4].flags & 1, 1u); // invisible
    ASSERT_EQ(root[4].systemUse.size(), 28u);
    EXPECT_EQ(root[4].systemUse.substr(14, 4), std::string("AA\x0e\x02", 4));
    EXPECT_EQ(root[4].systemUse.substr(18, 8), "TEXTttxt");
    EXPECT_EQ(BE16(reinterpret_cast<const unsigned char*>(root[4].systemUse.data()) + 26), 0x4000u);
    EXPECT_EQ(std::string(image, size_t(root[4].location) * 2048, 4), "text");

    // Path table: root, A, B (level 2), then AA (parent 2), BB (parent 3).
    const unsigned char* table = Sector(image, LE32(pvd + 140));
    struct Expected {
        const char* id;
        unsigned parent;
    } expected[] = {{"\0", 1}, {"A", 1}, {"B", 1}, {"AA", 2}, {"BB", 3}};
    size_t offset = 0;
    for (const Expected& e : expected) {
        const unsigned char* r = table + offset;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 8), r[0]),
                  std::string(e.id, std::max<size_t>(1, std::strlen(e.id))));
        EXPECT_EQ(LE16(r + 6), e.parent);
        offset += 8 + r[0] + (r[0] % 2);
    }
    EXPECT_EQ(Both32(pvd + 132), offset);
}

// Raw sectors of an XA volume: descriptors carry the descriptor subheaders,
// the terminator ends the set, path tables and directories end records.
TEST(IsoVolume, SubheadersOfAnXAVolume) {
    CISOBuilder builder;
    builder.SetNaming(0);
    builder.SetDiscType(1);
    MakeEmptyRoot(builder, "DISC");
    AddMemoryFile(builder, 0, "F.DAT", std::string(3000, 'x'));
    builder.UpdateNames(0, 1);
    std::string image = BuildToMemory(builder, 2056);
    auto subheader = [&](long sector) {
        return BE32(reinterpret_cast<const unsigned char*>(image.data()) + sector * 2056);
    };
    EXPECT_EQ(subheader(0), 0x800u);
    EXPECT_EQ(subheader(16), 0x900u);
    EXPECT_EQ(subheader(17), 0x8900u);
    EXPECT_EQ(subheader(18), 0x8900u); // one-sector L table
    EXPECT_EQ(subheader(20), 0x8900u); // the root directory
    EXPECT_EQ(subheader(22), 0x800u);  // the file's first sector
    EXPECT_EQ(subheader(23), 0x8900u); // and its last
    EXPECT_EQ(subheader(24), 0x800u);  // trailing
}

TEST(IsoVolume, SectorSizes) {
    CISOBuilder builder;
    EXPECT_EQ(builder.GetSectorSize(), 2056);
    EXPECT_EQ(builder.SetSectorSize(2352), 0);
    EXPECT_EQ(builder.GetSectorSize(), 2352);
    EXPECT_EQ(builder.SetSectorSize(2056), -50);
    EXPECT_EQ(builder.SetSectorSize(2048), 0);
    EXPECT_EQ(builder.GetSectorSize(), 2048);
    EXPECT_EQ(builder.SetSectorSize(1024), -50);
    EXPECT_EQ(builder.GetImageFileType(), OSType('iImg'));
    builder.SetDiscType(4);
    EXPECT_EQ(builder.GetImageFileType(), OSType('CDIR'));
}

// A volume in raw sectors: every sector has its address counting from
// 00:02:00, Mode 2, and error codes an outside decoder accepts; the user data
// is the 2048-byte volume.
TEST(IsoVolume, RawSectorsCarryAddressesAndErrorCodes) {
    CISOBuilder builder;
    builder.SetNaming(0);
    ASSERT_EQ(builder.SetSectorSize(2352), 0);
    MakeEmptyRoot(builder, "RAW");
    AddMemoryFile(builder, 0, "F.DAT", std::string(5000, 'r'));
    builder.UpdateNames(0, 1);
    std::string raw = BuildToMemory(builder, 2352);
    std::string cooked = BuildToMemory(builder, 2048);
    ASSERT_EQ(raw.size() / 2352, cooked.size() / 2048);
    for (size_t i = 0; i < raw.size() / 2352; ++i) {
        SCOPED_TRACE(i);
        sectortest::RawSector s =
            sectortest::Decode(reinterpret_cast<const unsigned char*>(raw.data()) + i * 2352);
        ASSERT_TRUE(s.syncOK);
        long address = long(i) + 150;
        ASSERT_EQ(s.minute * 4500 + s.second * 75 + s.frame, address);
        ASSERT_EQ(s.mode, 2);
        ASSERT_TRUE(s.subheaderCopiesMatch);
        ASSERT_TRUE(s.edcOK);
        ASSERT_TRUE(s.parityOK);
        if (i >= 18) { // the descriptors carry a creation time of their own pass
            ASSERT_EQ(s.data, cooked.substr(i * 2048, 2048));
        }
    }
}

// Locations carry the session start; a file of an earlier session keeps its
// stored location when the session start is set, and is marked by
// 0x1000000 when the volume starts at 0.
TEST(IsoVolume, SessionStartAndEarlierSessionFiles) {
    for (long sessionStart : {0L, 1000L}) {
        SCOPED_TRACE(sessionStart);
        CISOBuilder builder;
        builder.SetNaming(0);
        builder.SetSessionStart(sessionStart);
        MakeEmptyRoot(builder, "SESSION");
        AddMemoryFile(builder, 0, "OLD.DAT", "old");
        AddMemoryFile(builder, 0, "NEW.DAT", "new");
        builder.UpdateNames(0, 1);
        tISONode* old = builder.GetRoot()->GetNodePtr(builder.GetRoot()->FindMacName(TCFString("OLD.DAT")));
        ASSERT_NE(old, nullptr);
        old->flagsB |= kISONodeEarlierSession;
        old->dataStart = 77;
        std::string image = BuildToMemory(builder);
        const unsigned char* pvd = Sector(image, 16);
        EXPECT_EQ(LE32(pvd + 140), 18u + UInt32(sessionStart));
        std::vector<Record> root = ReadDirectory(image, Both32(pvd + 158) - UInt32(sessionStart), 2048);
        ASSERT_EQ(root.size(), 4u);
        EXPECT_EQ(root[0].location, 20u + UInt32(sessionStart));
        EXPECT_EQ(root[3].identifier, "OLD.DAT");
        EXPECT_EQ(root[3].location, sessionStart ? 77u : 77u + 0x1000000u);
        EXPECT_EQ(root[2].identifier, "NEW.DAT");
        EXPECT_EQ(std::string(image, size_t(root[2].location - UInt32(sessionStart)) * 2048, 3), "new");
        EXPECT_EQ(Both32(pvd + 80), UInt32(builder.GetNumSectors() + sessionStart));
    }
}
