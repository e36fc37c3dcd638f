#include "audio/player/PlayerFixture.h"

#include "src/audio/player/CVUMeter.h"

namespace {

struct Reading {
    short left, right;
    bool leftClipped, rightClipped;
    bool operator==(const Reading&) const = default;
};

class RecordingMeter : public CVUMeter {
public:
    void UpdateVUMeter(short l, short r, bool lc, bool rc) override { readings.push_back({l, r, lc, rc}); }
    void ResetVUMeter() override { ++resets; }
    std::vector<Reading> readings;
    int resets = 0;
};

// A sector whose left channel holds `left` and right channel `right`, each
// after a run of `run` full-scale samples at its start.
std::vector<char> Sector(SInt16 left, SInt16 right, int leftRun, int rightRun) {
    std::vector<char> sector(kSector);
    for (long f = 0; f < CCDSoundPlayer::kFramesPerSector; ++f) {
        SInt16 l = f < leftRun ? SInt16(32767) : left;
        SInt16 r = f < rightRun ? SInt16(-32768) : right;
        sector[f * 4] = char(UInt16(l) >> 8);
        sector[f * 4 + 1] = char(l & 0xFF);
        sector[f * 4 + 2] = char(UInt16(r) >> 8);
        sector[f * 4 + 3] = char(r & 0xFF);
    }
    return sector;
}

TEST_F(PlayerTest, MetersGetPeaksAndClippingOfWhatPlayedSinceTheLastUpdate) {
    ProbePlayer& player = PlayerOn(10);
    RecordingMeter meter;
    player.AddVUMeter(&meter);
    player.AddVUMeter(&meter); // once only

    struct Case {
        SInt16 left, right;
        int leftRun, rightRun;
        Reading expected;
    };
    // -32768 is full scale but raises no peak. A run of full-scale samples
    // clips when more than five are counted at the update; any other sample
    // ends a run of up to six, a longer one is kept.
    for (Case c : {Case{1000, -2000, 0, 0, {1000, 2000, false, false}},
                   Case{-32768, 5, 0, 0, {0, 5, true, false}},
                   Case{7, 7, 6, 6, {32767, 7, false, false}},
                   Case{7, 7, 7, 7, {32767, 7, true, true}},
                   Case{32767, 7, 0, 0, {32767, 7, true, false}}}) {
        std::vector<char> sector = Sector(c.left, c.right, c.leftRun, c.rightRun);
        player.AccumulateVUMeterInfo(sector.data());
        player.VUMeterTime();
        ASSERT_EQ(meter.readings.size(), 1u);
        EXPECT_EQ(meter.readings[0], c.expected) << c.left << " " << c.right << " " << c.leftRun;
        meter.readings.clear();
    }

    player.VUMeterTime(); // nothing played since
    ASSERT_EQ(meter.readings.size(), 1u);
    EXPECT_EQ(meter.readings[0], (Reading{-1, -1, false, false}));

    player.UseSoundOutComponent(reinterpret_cast<ComponentRecord*>(&meter)); // any other output
    EXPECT_EQ(meter.resets, 1);
    player.RemoveVUMeter(&meter);
    meter.readings.clear();
    player.VUMeterTime();
    EXPECT_TRUE(meter.readings.empty());
}

} // namespace
