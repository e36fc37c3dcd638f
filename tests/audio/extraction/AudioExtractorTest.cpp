/*
 * Checks how the extractor reads a segment of the disc in blocks, joins them and backs off when a
 * read fails or arrives shifted. The fake drive replaces just the read itself: it logs the
 * request, then fails or fills the buffer with values computed from the disc position. A test can
 * therefore compare both the sectors asked for and the place the delivered bytes came from.
 * Reading tests set a segment first, and some let one clean block through before they switch on a
 * fault, so that the fault meets the second block.
 */
#include "base/Endian.h"
#include "src/audio/extraction/CAudioExtractor.h"
#include "tests/support/FailureCode.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

namespace {

constexpr long kSector = CAudioExtractor::kSectorSize;

// A frame that names its own place on the disc.
UInt32 FrameAt(long sector, long frame) { return UInt32(sector * 588 + frame + 1) * 2654435761u; }

struct Read {
    long sector, count;
};

// An extractor over a made-up disc: each frame its own value, or what
// sampleOf gives; reads can fail, arrive late, or return noise.
class FakeDriveExtractor : public CAudioExtractor {
public:
    std::vector<Read> reads;
    // Matched against the first sector of a request alone: with 75 listed, a read from 72 that
    // runs across 75 still succeeds.
    std::set<long> failingStarts;
    long lateFrames = 0;
    bool noise = false;
    std::function<SInt16(long sector)> sampleOf;

protected:
    OSErr ReadFromDrive(TDriver&, long sector, long count, char* buffer) override {
        // Logged before the failure check, so failed attempts count in reads too.
        reads.push_back({sector, count});
        if (failingStarts.count(sector)) return -36;
        for (long s = 0; s < count; ++s)
            for (long f = 0; f < 588; ++f) {
                UInt8* at = reinterpret_cast<UInt8*>(buffer + s * kSector + f * 4);
                // With sampleOf set, both channels of the whole sector get one value, and
                // lateFrames and noise have no effect.
                if (sampleOf) {
                    WriteBE16(at, UInt16(sampleOf(sector + s)));
                    WriteBE16(at + 2, UInt16(sampleOf(sector + s)));
                } else {
                    // A late drive returns frames from further on: with lateFrames at 2 * 588, a
                    // read of sector 71 holds sector 73. Noise shifts by the number of reads so
                    // far, so two reads of the same place disagree.
                    long frame = (sector + s) * 588 + f + lateFrames + (noise ? long(reads.size()) * 7919 : 0);
                    // The value is tied to the place: multiplying by an odd number modulo 2^32
                    // maps different frames to different values, and the + 1 keeps frame 0 from
                    // looking like a zeroed buffer.
                    WriteBE32(at, FrameAt(frame / 588, frame % 588));
                }
            }
        return 0;
    }
};

// Whether out holds the disc's frames from sector first on.
bool HoldsDiscFrom(const std::vector<char>& out, long first) {
    for (size_t i = 0; i < out.size() / 4; ++i) {
        long frame = first * 588 + long(i);
        if (ReadBE32(reinterpret_cast<const UInt8*>(out.data()) + 4 * i) != FrameAt(frame / 588, frame % 588))
            return false;
    }
    return true;
}

TEST(AudioExtractor, LeftoverFramesServeTheNextCall) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetDiscSegment(drive, 1000, 2000);
    EXPECT_EQ(x.GetNumSampleFrames(), 1000 * 588);
    std::vector<char> first(2 * kSector), second(2 * kSector);
    // Two sectors are asked for but a block of 75 is read; the 73 left over serve the second call
    // without another read.
    x.ReadSampleFrames(first.data(), 2 * 588);
    x.ReadSampleFrames(second.data(), 2 * 588);
    ASSERT_EQ(x.reads.size(), 1u);
    EXPECT_EQ(x.reads[0].sector, 1000);
    EXPECT_EQ(x.reads[0].count, 75);
    EXPECT_TRUE(HoldsDiscFrom(first, 1000));
    EXPECT_TRUE(HoldsDiscFrom(second, 1002));

    // A seek and a new segment both drop what is left.
    x.SeekTo(1000);
    std::vector<char> third(kSector);
    x.ReadSampleFrames(third.data(), 588);
    // SeekTo counts frames from the segment's start. Frame 1000 lies in the second sector (588 to
    // 1175), and reading resumes at that sector's first frame, so at 1000 + 1.
    EXPECT_EQ(x.reads.back().sector, 1001);
    EXPECT_TRUE(HoldsDiscFrom(third, 1001));
    x.SetDiscSegment(drive, 1002, 2000);
    x.ReadSampleFrames(third.data(), 588);
    EXPECT_EQ(x.reads.back().sector, 1002);
    EXPECT_TRUE(HoldsDiscFrom(third, 1002));

    // 100 frames are not a whole sector of 588; the request is refused by raising -50.
    EXPECT_EQ(CodeOf([&] { x.ReadSampleFrames(third.data(), 100); }), -50);
}

TEST(AudioExtractor, AShortSegmentEndsInZeros) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetDiscSegment(drive, 0, 100);
    std::vector<char> out(100 * kSector);
    x.ReadSampleFrames(out.data(), 100 * 588);
    ASSERT_EQ(x.reads.size(), 2u);
    EXPECT_EQ(x.reads[1].sector, 75);
    // The block is cut at the segment's end: 75 + 25 = 100.
    EXPECT_EQ(x.reads[1].count, 25);
    EXPECT_TRUE(HoldsDiscFrom(out, 0));
}

TEST(AudioExtractor, OverlapOnAnExactDriveMatchesAtTheBlockEnd) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetOverlapFlag(1);
    x.SetDiscSegment(drive, 0, 1000);
    // 223 is 75 + 74 + 74: the first block is all new, and the later ones repeat one sector, so
    // three blocks are used up exactly.
    std::vector<char> out(223 * kSector);
    x.ReadSampleFrames(out.data(), 223 * 588);
    ASSERT_EQ(x.reads.size(), 3u);
    // Each later block starts one sector back; the tail (the 32 frames
    // before 75) lies at frame 588 - 32 of it, so delivery starts at 75.
    EXPECT_EQ(x.reads[1].sector, 74);
    EXPECT_EQ(x.reads[2].sector, 148);
    EXPECT_EQ(x.GetOverlap(), 1);
    EXPECT_TRUE(HoldsDiscFrom(out, 0));
}

TEST(AudioExtractor, OverlapFollowsALateDrive) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetOverlapFlag(1);
    x.SetDiscSegment(drive, 0, 1000);
    // Takes exactly one block, so nothing is left over and the next call must read from the late
    // drive.
    std::vector<char> first(75 * kSector);
    x.ReadSampleFrames(first.data(), 75 * 588);
    // From now on the drive delivers two sectors later than asked.
    // The tail is found only once the back-off reaches 4: two sectors in,
    // and the overlap grows to (1 + 4 - 2 + 1) / 2.
    x.lateFrames = 2 * 588;
    std::vector<char> out(150 * kSector);
    x.ReadSampleFrames(out.data(), 588);
    // The read at 74 brings data from 76 on, past the tail. The one at 71 brings data from 73,
    // which includes it.
    EXPECT_EQ(x.reads.back().sector, 71);
    EXPECT_EQ(x.GetOverlap(), 2);
    // These 149 sectors run beyond that block, so the blocks after it must be joined under the
    // same lateness.
    x.ReadSampleFrames(out.data() + kSector, 149 * 588);
    EXPECT_TRUE(HoldsDiscFrom(out, 75));
}

// The back-off grows by 3 per attempt. With overlap it runs 1, 4, up to 19, without it 0, 3, up to
// 18; the next step, 22 or 21, is past twenty, so both make seven attempts. Reads that succeed but
// do not match end in -17, while a read error keeps its own code.
TEST(AudioExtractor, BackOffEndsPastTwenty) {
    struct Case {
        const char* what;
        bool overlap, noise, failing;
        std::vector<long> secondBlockStarts;
        OSErr status;
    };
    for (const Case& c : std::vector<Case>{
             {"no match anywhere", true, true, false, {74, 71, 68, 65, 62, 59, 56}, -17},
             {"read errors, no overlap", false, false, true, {75, 72, 69, 66, 63, 60, 57}, -36},
         }) {
        FakeDriveExtractor x;
        TDriver drive;
        x.SetOverlapFlag(c.overlap);
        x.SetDiscSegment(drive, 0, 1000);
        std::vector<char> out(75 * kSector);
        // The first block is read cleanly, which gives the second one a tail to match. Its read is
        // then cleared from the log.
        x.ReadSampleFrames(out.data(), 75 * 588);
        x.noise = c.noise;
        // Just the expected starts fail; an attempt anywhere else would succeed and the expected
        // error would not come.
        if (c.failing) x.failingStarts = {c.secondBlockStarts.begin(), c.secondBlockStarts.end()};
        x.reads.clear();
        EXPECT_EQ(CodeOf([&] { x.ReadSampleFrames(out.data(), 588); }), c.status) << c.what;
        std::vector<long> starts;
        for (const Read& r : x.reads)
            starts.push_back(r.sector);
        EXPECT_EQ(starts, c.secondBlockStarts) << c.what;
    }
}

TEST(AudioExtractor, ALaterAttemptAfterAReadErrorIsDelivered) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetDiscSegment(drive, 0, 1000);
    x.failingStarts = {0};
    std::vector<char> out(2 * kSector);
    // The first block starts at the segment's start whatever the back-off.
    EXPECT_EQ(CodeOf([&] { x.ReadSampleFrames(out.data(), 2 * 588); }), -36);
    x.failingStarts = {75};
    x.SeekTo(75 * 588);
    x.ReadSampleFrames(out.data(), 2 * 588);
    EXPECT_EQ(x.reads.back().sector, 72);
    // Without overlap there is no tail to match, so the block is delivered from where it was read:
    // 75 - 3 = 72.
    EXPECT_TRUE(HoldsDiscFrom(out, 72));
}

TEST(AudioExtractor, SilenceIsWithinFifteen) {
    struct Case {
        SInt16 sample;
        bool silent;
    };
    for (const Case& c : std::vector<Case>{{0, true}, {15, true}, {-15, true}, {16, false}, {-16, false},
                                           {-20000, false}, {-32768, false}, {32767, false}}) {
        std::vector<char> sector(kSector, 0);
        // Sets the sector's very last sample, so the check has to reach the end. -32768 is in the
        // list because its absolute value does not fit in 16 bits.
        WriteBE16(reinterpret_cast<UInt8*>(sector.data()) + kSector - 2, UInt16(c.sample));
        EXPECT_EQ(CAudioExtractor::IsSectorSilent(sector.data()), c.silent) << c.sample;
    }
    std::vector<char> range(3 * kSector, 0);
    // This is the high byte of a big-endian sample in the middle sector, so the sample is 0x4000,
    // far above 15.
    range[kSector + 4] = 0x40;
    // Starts at a value that is no valid answer here, which proves that the call writes it. -1
    // later means no loud sector at all.
    long lastLoud = 7;
    EXPECT_FALSE(CAudioExtractor::IsSectorRangeSilent(range.data(), 3, &lastLoud));
    EXPECT_EQ(lastLoud, 1);
    range[kSector + 4] = 0;
    EXPECT_TRUE(CAudioExtractor::IsSectorRangeSilent(range.data(), 3, &lastLoud));
    EXPECT_EQ(lastLoud, -1);
}

TEST(AudioExtractor, StripSilenceKeepsTwentySectors) {
    struct Case {
        long length, silentTail, newEnd;
        bool moved;
    };
    // The new end is the last loud sector plus 10: 969 + 10 = 979 and 499 + 10 = 509. A silent
    // tail of 15 sectors is too short to cut, and a segment of 150 is left alone without a read.
    for (const Case& c : std::vector<Case>{{1000, 30, 979, true},
                                           {1000, 15, 1000, false},
                                           {1000, 500, 509, true},
                                           {150, 100, 150, false}}) {
        FakeDriveExtractor x;
        long loudEnd = c.length - c.silentTail;
        // -3 is within the limit of 15 and counts as silent; a nonzero value shows that silence
        // need not be digital zero.
        x.sampleOf = [loudEnd](long sector) { return SInt16(sector < loudEnd ? 9000 : -3); };
        TDriver drive;
        x.SetDiscSegment(drive, 0, c.length);
        EXPECT_EQ(bool(x.StripSilence()), c.moved) << c.silentTail;
        long start, end;
        x.GetDiscSegment(nullptr, &start, &end);
        EXPECT_EQ(end, c.newEnd) << c.silentTail;
        EXPECT_EQ(x.GetNumSampleFrames(), c.newEnd * 588);
        if (c.length <= 150) {
            EXPECT_TRUE(x.reads.empty());
        }
    }
}

TEST(AudioExtractor, StripSilenceGivesUpAfterFourFailedReads) {
    FakeDriveExtractor x;
    TDriver drive;
    x.SetDiscSegment(drive, 0, 1000);
    x.failingStarts = {915};
    EXPECT_EQ(CodeOf([&] { x.StripSilence(); }), -36);
    EXPECT_EQ(x.reads.size(), 4u);
    long end;
    x.GetDiscSegment(nullptr, nullptr, &end);
    // The failed scan leaves the segment as it was set.
    EXPECT_EQ(end, 1000);
}

TEST(AudioExtractor, TestDriveTriesThreeTimes) {
    FakeDriveExtractor x;
    TDriver drive;
    x.failingStarts = {40};
    // TestDrive returns the error instead of raising it and needs no segment. Its three attempts
    // stay on sector 40, since any other start would have succeeded.
    EXPECT_EQ(x.TestDrive(drive, 40), -36);
    EXPECT_EQ(x.reads.size(), 3u);
    EXPECT_EQ(x.TestDrive(drive, 41), 0);
}

} // namespace
