// Raw sectors of an XA track read for a copy: a Form 1 sector whose error
// detection code fails is repaired from the drive's corrected 2048-byte
// read and gets error codes of its own; Form 2 sectors are left as read.
#include "CopyDiscSupport.h"

#include "images/sectors/SectorDecoder.h"
#include "iokit/mmcsim/MmcSimRawSector.h"
#include "src/disc/tracks/CDataTrackData.h"

namespace {

using namespace copytest;

constexpr long kRaw = 2352;
constexpr long kSectors = 4;
constexpr long kDamaged = 1, kForm2 = 2;

// The subheader and data of a Mode 2 sector as a host writes them (2332
// bytes): Form 2 for sector kForm2, Form 1 otherwise.
std::string Written(long sector) {
    std::string written(2332, '\0');
    UInt8 submode = sector == kForm2 ? 0x20 : 0x08;
    written[2] = written[6] = char(submode);
    for (size_t i = 8; i < written.size(); ++i)
        written[i] = char((sector * 29 + i * 3 + 1) & 0x7F);
    return written;
}

class RawSectorRepairTest : public CopyTest {};

TEST_F(RawSectorRepairTest, ABadForm1SectorTakesTheDrivesCorrectedDataAndFreshCodes) {
    std::string medium;
    for (long s = 0; s < kSectors + 2; ++s) {
        std::string block = Written(s);
        block.resize(kRaw, '\0');
        medium += block;
    }
    TDriver source =
        LoadSource("session 1 final 32\ntrack 1 0 " + std::to_string(kSectors) + " 13 0 2 4 0\n", medium);
    ASSERT_FALSE(source.IsEmpty());
    CDataTrackData content;
    content.UseTrack(source, 1);
    ASSERT_EQ(content.GetSectorSize(), kRaw);
    ASSERT_EQ(content.GetNumSectors(), kSectors);

    // The raw read brings one byte of sector kDamaged's user data wrong, and
    // one of its parity bytes: codes kept from the read would not hold.
    for (long at : {700L, 2100L}) {
        std::string error;
        ASSERT_TRUE(fSim->Faults().AddRule(
            "garble 0xBE " + std::to_string(kDamaged * kRaw + at) + " FF times 1", &error))
            << error;
    }
    int readsBefore = 0;
    for (const std::vector<UInt8>& cdb : fSim->CommandLog())
        readsBefore += !cdb.empty() && cdb[0] == 0xBE;
    std::string read(size_t(kSectors * kRaw), '\0');
    ASSERT_EQ(content.ReadFirstSectors(read.data(), kSectors), noErr);
    content.DoneWriting();
    int reads = -readsBefore;
    for (const std::vector<UInt8>& cdb : fSim->CommandLog())
        reads += !cdb.empty() && cdb[0] == 0xBE;
    EXPECT_EQ(reads, 2) << "one raw read, one corrected read of the damaged sector, none for Form 2";

    for (long s = 0; s < kSectors; ++s) {
        SCOPED_TRACE("sector " + std::to_string(s));
        UInt8 expected[kRaw];
        std::string written = Written(s);
        ASSERT_TRUE(MmcSimMakeRawSector(kMmcSimMode2Mixed, reinterpret_cast<const UInt8*>(written.data()),
                                        UInt32(s), expected));
        const auto* got = reinterpret_cast<const unsigned char*>(read.data() + s * kRaw);
        EXPECT_EQ(std::memcmp(got, expected, kRaw), 0);
        if (s == kForm2) continue;
        sectortest::RawSector decoded = sectortest::Decode(got);
        EXPECT_TRUE(decoded.edcOK);
        EXPECT_TRUE(decoded.parityOK);
    }
}

} // namespace
