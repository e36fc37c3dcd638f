// Segment item files and extraction of MPEG payloads from raw sectors.
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/images/readers/CReader.h"
#include "src/video/vcd/CStillMultiplexer.h"
#include "src/video/vcd/UMPEGExtractor.h"
#include "src/video/vcd/UVCDStills.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

// Builds a raw sector: 16 bytes of sync and header left at zero, a four-byte subheader, its copy,
// then 2324 bytes of payload from byte 24. The last four bytes stay zero.
std::vector<UInt8> Sector(UInt8 channel, UInt8 submode, UInt8 coding, UInt8 fill, bool sameCopies = true) {
    std::vector<UInt8> s(2352, 0);
    s[17] = channel;
    s[18] = submode;
    s[19] = coding;
    // The copy is taken after the channel, submode and coding are set, so that both subheaders
    // agree.
    std::memcpy(s.data() + 20, s.data() + 16, 4);
    // Byte 21 is the channel in the second copy; clearing it makes the two copies disagree for any
    // nonzero channel.
    if (!sameCopies) s[21] = 0;
    std::memset(s.data() + 24, fill, 2324);
    return s;
}

// A file that cannot be opened gives an empty vector, so callers compare the size before they
// index into the result.
std::vector<UInt8> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<UInt8>(std::istreambuf_iterator<char>(in), {});
}

// The process ID keeps parallel runs apart. Calls within one process return the same folder, and
// creating it again does no harm.
std::string Folder() {
    const std::string folder = testing::TempDir() + "/vcdsectors-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    return folder;
}

// Raw sectors from memory; a read that reaches failAt fails.
class SectorReader : public CReader {
public:
    SectorReader(std::vector<UInt8> sectors, long failAt) : fSectors(std::move(sectors)), fFailAt(failAt) {
        // With both block sizes equal to a raw sector, block numbers are sector numbers.
        fBlockSize = fPreferredBlockSize = 2352;
    }

protected:
    void ReadPreferred(long block, long count, char* buffer) override {
        // A read fails as a whole if its end passes fFailAt, even when its first sectors lie
        // before it: with 100, a read of sectors 75 to 149 ends at 150 and throws. The second
        // condition keeps the copy inside the vector.
        if (block + count > fFailAt || (block + count) * 2352 > long(fSectors.size()))
            LException::Throw(ioErr);
        std::memcpy(buffer, fSectors.data() + block * 2352, size_t(count) * 2352);
    }

private:
    std::vector<UInt8> fSectors;
    long fFailAt;
};

// Cancelled by the user once the given number of sectors is done.
class CancellingIndicator : public CProgressIndicator {
public:
    explicit CancellingIndicator(long cancelAfter) : fCancelAfter(cancelAfter) {}
    void UpdateProgress(long amount) override { fDone += amount; }
    void CheckCancelCondition() override {
        // A negative limit switches cancelling off. Otherwise the exception comes from the first
        // check made after enough sectors were reported, not from the report itself.
        if (fCancelAfter >= 0 && fDone >= fCancelAfter) LException::Throw(userCanceledErr);
    }
    long Done() const { return fDone; }

private:
    long fCancelAfter;
    long fDone = 0;
};

} // namespace

TEST(VCDSectorsTest, EmptySectors) {
    const std::vector<UInt8> margin = Sector(0, 0x60, 0, 0);
    EXPECT_TRUE(SectorIsEmpty(reinterpret_cast<const tXASector*>(margin.data())));
    // Submode 0x11 sets flags but none of the video, audio or data bits, so the sector still
    // counts as empty.
    const std::vector<UInt8> trigger = Sector(0, 0x01 | 0x10, 0, 0);
    EXPECT_TRUE(SectorIsEmpty(reinterpret_cast<const tXASector*>(trigger.data()))) << "end of record and trigger";
    const std::vector<UInt8> video = Sector(1, 0x62, 0x0F, 7);
    EXPECT_FALSE(SectorIsEmpty(reinterpret_cast<const tXASector*>(video.data())));
    // Submode 0x60 names no content and the second copy has channel 0, so the channel in the first
    // copy is what speaks for keeping the sector.
    const std::vector<UInt8> halfChannel = Sector(1, 0x60, 0, 7, false);
    EXPECT_FALSE(SectorIsEmpty(reinterpret_cast<const tXASector*>(halfChannel.data())))
        << "the copies differ: one has a channel";
}

TEST(VCDSectorsTest, PayloadsArePackedInOrderAndEmptyChunksGiveNothing) {
    std::vector<UInt8> chunk;
    for (const auto& s : {Sector(0, 0x60, 0, 0), Sector(1, 0x62, 0, 1), Sector(0, 0x60, 0, 0), Sector(1, 0x64, 0, 2)})
        chunk.insert(chunk.end(), s.begin(), s.end());
    // The payloads are moved to the front of the same buffer and the result is their length in
    // bytes, 4648 here. Packing in place works because a payload moves only towards the start:
    // sector 3 has its data at 3 * 2352 + 24 and lands at 2324.
    EXPECT_EQ(UMPEGWriter::PackPayloads(chunk.data(), 4), 2 * 2324);
    EXPECT_EQ(chunk[0], 1);
    EXPECT_EQ(chunk[2323], 1);
    // The second kept payload follows the first without a gap, although an empty sector lay
    // between them.
    EXPECT_EQ(chunk[2324], 2);
    std::vector<UInt8> empty;
    for (int i = 0; i < 75; ++i) {
        const auto s = Sector(0, 0x60, 0, 0);
        empty.insert(empty.end(), s.begin(), s.end());
    }
    EXPECT_EQ(UMPEGWriter::PackPayloads(empty.data(), 75), 0);
}

TEST(VCDSectorsTest, ItemNames) {
    EXPECT_EQ(UVCDStills::ItemName(1, false), TCFString("ITEM0001.DAT"));
    EXPECT_EQ(UVCDStills::ItemName(1980, true), TCFString("ITEM1980.MPG"));
    // Item numbers run from 1 to 1980; both neighbours of that range must throw.
    EXPECT_THROW(UVCDStills::ItemName(0, false), LException);
    EXPECT_THROW(UVCDStills::ItemName(1981, false), LException);
}

TEST(VCDSectorsTest, AMixedPictureLosesTwoSectorsAndEndsInThreeEndOfFileSectors) {
    const std::string folder = Folder();
    const long e = 6, f = 9;
    std::vector<UInt8> cache;
    CStillMultiplexer mux(false, 0xE1, 47104);
    // Padding packs are enough, as the checks look only at the subheaders and at pack 0. The cache
    // holds 6 + 9 = 15 packs, of which 13 sectors are written.
    for (long i = 0; i < e + f; ++i) mux.AddPaddingPack(cache, false);
    const TFSSpec target((folder + "/mixed.DAT").c_str());
    UVCDStills::WriteSegmentPlayItem(target, cache, UVideoStills::kVCDMenuNTSC, e, f);
    const std::vector<UInt8> item = ReadAll(folder + "/mixed.DAT");
    ASSERT_EQ(item.size(), size_t(e + f - 2) * 2352);
    const long n = e + f - 2;
    // Returns bytes 16 to 19 of sector i: file, channel, submode and coding of the first subheader
    // copy.
    auto sub = [&](long i) { return std::vector<UInt8>(item.begin() + i * 2352 + 16, item.begin() + i * 2352 + 20); };
    EXPECT_EQ(sub(0), (std::vector<UInt8>{1, 3, 0x62, 0x3F}));
    EXPECT_EQ(sub(1), (std::vector<UInt8>{1, 2, 0x62, 0x1F}));
    // 0xE3 is 0x62 with the end-of-file bit 0x80 and the end-of-record bit 0x01 added. The
    // channels still alternate here, 3 on sectors 10 and 12 and 2 on sector 11.
    EXPECT_EQ(sub(n - 3), (std::vector<UInt8>{1, 3, 0xE3, 0x3F}));
    EXPECT_EQ(sub(n - 2), (std::vector<UInt8>{1, 2, 0xE3, 0x1F}));
    EXPECT_EQ(sub(n - 1), (std::vector<UInt8>{1, 3, 0xE3, 0x3F}));
    // Pack 0 holds the system header of both pictures; the clock counts sectors.
    EXPECT_EQ(item[24 + 15], 0xBB);
    // The payload starts at 24, the pack header takes 12 bytes, and the stream entries of three
    // bytes each begin 12 bytes into the system header. The multiplexer was set up for 0xE1 alone,
    // so the entry for 0xE2 comes from WriteSegmentPlayItem.
    EXPECT_EQ(item[24 + 12 + 12], 0xE1);
    EXPECT_EQ(item[24 + 12 + 15], 0xE2);
    std::filesystem::remove_all(folder);
}

TEST(VCDSectorsTest, ASingleSuperVideoCDPictureEndsWithItsLastSector) {
    const std::string folder = Folder();
    std::vector<UInt8> cache;
    CStillMultiplexer mux(true, 0xE1, 235520);
    mux.AddSystemHeaderPack(cache, {{0xE1, 235520}});
    mux.AddDataPacks(cache, std::vector<UInt8>(5000, 0x11), 9000, true);
    // The number of packs follows from the cache. 5000 bytes need at least three packs of 2324
    // besides the header pack, so sector n - 2 used below exists.
    const long n = long(cache.size()) / 2324;
    const TFSSpec target((folder + "/one.MPG").c_str());
    // A second count of 0 means a single picture; nothing is dropped, and the item has as many
    // sectors as the cache has packs.
    UVCDStills::WriteSegmentPlayItem(target, cache, UVideoStills::kSVCDMenuPAL, n, 0);
    const std::vector<UInt8> item = ReadAll(folder + "/one.MPG");
    ASSERT_EQ(item.size(), size_t(n) * 2352);
    EXPECT_EQ(item[(n - 1) * 2352 + 18], 0xE3);
    EXPECT_EQ(item[(n - 1) * 2352 + 19], 0x80);
    EXPECT_EQ(item[(n - 2) * 2352 + 18], 0x62);
    // The last pack closes the program.
    EXPECT_EQ(item[(n - 1) * 2352 + 24 + 2320], 0x00);
    // The end code 00 00 01 B9 fills the last four payload bytes, 2320 to 2323.
    EXPECT_EQ(item[(n - 1) * 2352 + 24 + 2323], 0xB9);
    std::filesystem::remove_all(folder);
}

// Every sector carries video but the fifth of each ten, which is empty; the
// payload of sector i is filled with i. An old file of the target's name is
// replaced; a failed read or a cancel leaves no file at all.
TEST(VCDSectorsTest, ExtractionWritesTheKeptPayloadsOrNothing) {
    // Staying below 256 gives each sector its own fill byte, so a lost or swapped payload shows up
    // in the comparison. Of the 200 sectors 20 are empty, which leaves 180 * 2324 = 418320 bytes.
    constexpr long kSectors = 200;
    std::vector<UInt8> disc;
    std::vector<UInt8> expected;
    for (long i = 0; i < kSectors; ++i) {
        const bool empty = i % 10 == 4;
        const auto s = empty ? Sector(0, 0x60, 0, 0) : Sector(1, 0x62, 0x0F, UInt8(i));
        disc.insert(disc.end(), s.begin(), s.end());
        if (!empty) expected.insert(expected.end(), 2324, UInt8(i));
    }
    const struct {
        const char* name;
        long failAt, cancelAfter;
        OSErr error;
    } cases[] = {
        {"whole", kSectors, -1, noErr},
        {"read failing in the second chunk", 100, -1, ioErr},
        {"cancelled after the first chunk", kSectors, 75, userCanceledErr},
    };
    for (const auto& c : cases) {
        // Each case has its own folder, so that the check for leftovers at the end sees only files
        // of that case.
        const std::string folder = Folder() + "/" + c.name;
        std::filesystem::create_directories(folder);
        const std::string path = folder + "/track.mpg";
        // The temporary stream is closed at the end of this statement, so the old file is complete
        // on disk before the extraction starts.
        std::ofstream(path) << "an older file of that name";
        SectorReader reader(disc, c.failAt);
        CancellingIndicator progress(c.cancelAfter);
        OSErr error = noErr;
        try {
            UMPEGExtractor::ExtractFromReader(reader, 2, 0, kSectors, TFSSpec(path.c_str()), &progress);
        } catch (const LException& e) {
            error = OSErr(e.GetErrorCode());
        }
        EXPECT_EQ(error, c.error) << c.name;
        if (c.error == noErr) {
            EXPECT_EQ(ReadAll(path), expected) << c.name;
            // Progress counts the sectors read, the empty ones included: 200, not the 180 that
            // were kept.
            EXPECT_EQ(progress.Done(), kSectors) << c.name;
        } else {
            EXPECT_FALSE(std::filesystem::exists(path)) << c.name;
            // This also catches a partly written file under some other name, which the check of
            // the target path would miss.
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << c.name << ": nothing else is left either";
        }
    }
    std::filesystem::remove_all(Folder());
}
