/*
 * Checks a sound source that reads an audio track by sector, counting positions from the track's
 * start so that negative ones fall in the pause. Each parameterised case seeks once, reads 160
 * sectors and compares them with silence followed by the pattern's sectors. A separate test
 * expects a null track and a track of other content to be refused with paramErr.
 */
#include "audio/player/PlayerFixture.h"

#include "base/MacErrors.h"
#include "src/audio/player/CSoundTrackData.h"
#include "src/foundation/core/LException.h"

namespace {

// Content that is not audio.
class DataOnly : public CTrackData {
public:
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
};

struct SeekCase {
    bool holdsPregap;
    long seek;
    long silent;       // sectors of silence first
    long firstContent; // then the content's sectors from this one
};

class SoundTrackData : public ::testing::TestWithParam<SeekCase> {};

// The pause is 150 sectors, the standard one.
TEST_P(SoundTrackData, PositionsBeforeTheTrackLieInItsPause) {
    const SeekCase& c = GetParam();
    std::unique_ptr<CTrack> track(CTrack::CreateTrack(CTrack::kCDDA, new PatternAudio(1000, c.holdsPregap)));
    CSoundTrackData data(track.get());
    data.SeekToSector(c.seek);

    constexpr long kRead = 160;
    std::vector<UInt8> read(kRead * kSector);
    // There is no second seek, so each call must leave the position 20 sectors further on for the
    // next.
    for (long done = 0; done < kRead; done += 20) // in the player's fills
        data.ReadSectors(reinterpret_cast<char*>(read.data()) + done * kSector, 20);

    std::vector<UInt8> expected(c.silent * kSector, 0);
    // Without a held pregap, seek -5 gives 5 silent sectors and then 155 from content sector 0.
    // With one held, seek -3 starts at content sector 150 - 3 = 147 and nothing is silent.
    std::vector<UInt8> sound = PatternSectors(c.firstContent, kRead - c.silent);
    expected.insert(expected.end(), sound.begin(), sound.end());
    EXPECT_EQ(read, expected);
    EXPECT_EQ(data.GetNumSectors(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Pregap, SoundTrackData,
                         ::testing::Values(SeekCase{false, -150, 150, 0}, SeekCase{false, -5, 5, 0},
                                           SeekCase{false, 10, 0, 10}, SeekCase{true, -150, 0, 0},
                                           SeekCase{true, -3, 0, 147}, SeekCase{true, 0, 0, 150}));

TEST(SoundTrackDataMaking, OnlyAnAudioTrackGivesSound) {
    std::unique_ptr<CTrack> dataTrack(CTrack::CreateTrack(CTrack::kCDROM, new DataOnly));
    for (CTrack* track : {static_cast<CTrack*>(nullptr), dataTrack.get()}) {
        try {
            CSoundTrackData data(track);
            ADD_FAILURE() << "made a sound source without audio";
        } catch (const LException& e) {
            EXPECT_EQ(e.GetErrorCode(), paramErr);
        }
    }
}

} // namespace
