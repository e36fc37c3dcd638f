// Empty sectors in a track's own format, in commands of 16 to 32 sectors
// from a buffer of their own, never a single sector alone at the end.
#include "RecorderTestSupport.h"

#include "base/Endian.h"

#include <cstring>

namespace {

TEST(RecordEmptySectors, CommandSizesFollowTheDriveMinimum) {
    struct Case {
        long minimum, sectors;
        std::vector<long> runs;
    } cases[] = {
        {32, 33, {33}},        {32, 34, {32, 2}},  {32, 64, {32, 32}}, {0, 40, {16, 16, 8}}, {0, 17, {17}},
        {64, 70, {32, 32, 6}}, {20, 41, {20, 21}}, {20, 1, {1}},       {20, 0, {}},          {20, -5, {}},
    };
    for (const Case& c : cases) {
        TestRecorder recorder;
        recorder.fMinBlocksPerWriteCmd = c.minimum;
        SinkTrack track(CTrack::kCDROM, 2048);
        EXPECT_EQ(recorder.RecordEmptySectors(&track, c.sectors), 0);
        EXPECT_EQ(track.fRuns, c.runs) << c.minimum << " per command, " << c.sectors << " sectors";
        EXPECT_EQ(recorder.fDataWritten, !c.runs.empty());
    }
}

TEST(RecordEmptySectors, EachFormatHasItsOwnEmptySector) {
    struct Case {
        short type, size;
        std::string start; // the sector's first bytes
        size_t at;
    } cases[] = {
        // Mode 2 Form 2: sync, then the subheader 00 00 20 00 twice.
        {CTrack::kXA, 2352, std::string("\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF\x00", 12), 0},
        {CTrack::kXA, 2352, std::string("\x00\x00\x20\x00\x00\x00\x20\x00", 8), 16},
        // 2056 bytes: a data subheader ahead of the user data.
        {CTrack::kXA, 2056, std::string("\x00\x00\x08\x00\x00\x00\x08\x00\x00", 9), 0},
        // Audio stays silent, whatever its size.
        {CTrack::kCDDA, 2352, std::string(64, '\0'), 0},
        {CTrack::kCDROM, 2048, std::string(64, '\0'), 0},
    };
    for (const Case& c : cases) {
        TestRecorder recorder;
        SinkTrack track(c.type, c.size);
        ASSERT_EQ(recorder.RecordEmptySectors(&track, 12), 0);
        ASSERT_EQ(track.fFirstSectors.size(), 1u);
        EXPECT_EQ(track.fFirstSectors[0].substr(c.at, c.start.size()), c.start)
            << "type " << c.type << ", " << c.size << " bytes, at " << c.at;
    }
}

// A drive converts raw and XA sectors in the recorder's sector buffer; the
// empty sectors must come through every run unchanged all the same.
TEST(RecordEmptySectors, EveryRunSendsTheSameSectorsWhenTheDriveUsesItsSectorBuffer) {
    class ConvertingTrack : public SinkTrack {
    public:
        ConvertingTrack(char* sectorBuffer) : SinkTrack(CTrack::kXA, 2352), fSectorBuffer(sectorBuffer) {}
        OSErr WriteSectors(char* buffer, long count) override {
            OSErr result = SinkTrack::WriteSectors(buffer, count);
            std::memset(fSectorBuffer, 0xAA, size_t(count) * 2332);
            return result;
        }
        char* fSectorBuffer;
    };
    TestRecorder recorder;
    ConvertingTrack track(recorder.fSectorBuffer);
    ASSERT_EQ(recorder.RecordEmptySectors(&track, 40), 0);
    ASSERT_EQ(track.fRuns, (std::vector<long>{16, 16, 8}));
    for (const std::string& first : track.fFirstSectors)
        EXPECT_EQ(first, track.fFirstSectors[0]);
}

TEST(RecordEmptySectors, AFailedRunEndsTheWrite) {
    TestRecorder recorder;
    SinkTrack track(CTrack::kCDROM, 2048);
    track.fFailAt = 2;
    EXPECT_EQ(recorder.RecordEmptySectors(&track, 100), -36);
    EXPECT_EQ(track.fRuns, (std::vector<long>{16, 16}));
}

} // namespace
