// The movie that cuts an imported DV file's tracks at its sound segments.
#include "base/MacMemory.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/assets/dv/SplitDV.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "tests/assets/dv/DVFrames.h"
#include "tests/support/ScratchFolderTest.h"

#include <gtest/gtest.h>

namespace {

// Splits synthetic tapes and checks the movie resource that describes them. Each segment is a byte
// count and a sample size, listed in file order, and must cover whole frames. The sound tracks are
// read back by searching the resource's bytes for atom names instead of walking the atom tree, so
// the offsets used count from an atom's name, not from the size in front of it.
class SplitDVTest : public ScratchFolderTest {
protected:
    SplitDVTest() : ScratchFolderTest("kavor-splitdv") {}

    // The sound tracks' rates, first chunk offsets and sample counts of the
    // file's movie resource.
    std::vector<std::vector<long>> SoundTracks(const std::string& name) {
        FSSpec spec = TFSSpec(Path(name).c_str()).GetFSSpec();
        short file = FSpOpenResFile(&spec, 1);
        EXPECT_GT(file, 0);
        EXPECT_EQ(Count1Resources('moov'), 1);
        Handle movie = Get1IndResource('moov', 1);
        // The bytes are copied out first because closing the resource file releases the handle.
        std::string bytes(*movie, size_t(GetHandleSize(movie)));
        CloseResFile(file);
        // Atom fields are big-endian. Each byte goes through uint8_t so that a char above 0x7F
        // doesn't spread its sign over the higher bytes.
        auto word = [&](size_t at) {
            return long(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                        uint32_t(uint8_t(bytes[at + 2])) << 8 | uint32_t(uint8_t(bytes[at + 3])));
        };
        std::vector<std::vector<long>> tracks;
        for (size_t at = bytes.find("dvca"); at != std::string::npos; at = bytes.find("dvca", at + 1)) {
            // The sample tables follow the sound description within a track, so the first match
            // after it belongs to the same track.
            size_t co64 = bytes.find("co64", at), stsz = bytes.find("stsz", at);
            // The rate is 16.16 fixed point, and the shift keeps the whole hertz. Chunk offsets
            // have 64 bits; the low word is enough for files this small.
            tracks.push_back({word(at + 28) >> 16, word(co64 + 16), word(stsz + 12)});
        }
        return tracks;
    }
};

TEST_F(SplitDVTest, TwoSegmentsMakeTwoTracksOfEachKindEndToEnd) {
    // The first scene is 12-bit at 32 kHz, the second 16-bit at 48 kHz.
    WriteDVTape(Path("import.dv"), {{10, 0, 1, 2}, {20, 100, 0, 0}});
    TFSSpec file(Path("import.dv").c_str());
    std::vector<SVideoSegment> segments = {{10 * 120000, 12}, {20 * 120000, 16}};
    ASSERT_EQ(SplitDV(file, segments), 0);
    // The second track starts where the first ends, 10 * 120000 = 1200000, and each frame counts
    // as one sample.
    EXPECT_EQ(SoundTracks("import.dv"), (std::vector<std::vector<long>>{{32000, 0, 10}, {48000, 1200000, 20}}));
    EXPECT_EQ(ReadFile("import.dv").size(), size_t(30 * 120000)) << "the data fork is untouched";
}

TEST_F(SplitDVTest, SegmentsThatDoNotFitTheFileAreRefused) {
    WriteDVTape(Path("import.dv"), {{3, 0}});
    TFSSpec file(Path("import.dv").c_str());
    // The cases are a length one byte over a whole frame, a sample size that is neither 12 nor 16,
    // and an empty segment.
    const std::vector<std::vector<SVideoSegment>> cases = {
        {{120000 + 1, 16}}, {{120000, 20}}, {{0, 16}}};
    for (std::vector<SVideoSegment> segments : cases) {
        try {
            SplitDV(file, segments);
            // Reached only when nothing was thrown; the loop still goes on to the other cases.
            ADD_FAILURE() << "accepted";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), -50);
        }
    }
}

} // namespace
