// The multiplexer stage's unit records, folded from the multiplexer's sector
// reports as a Video CD (a unit per key frame) and a DVD (a unit per
// navigation-pack slot) need them.
#include "src/foundation/threads/LXThread.h"
#include "tests/media/StageThreads.h"
#include "src/media/pipeline/CMediaMuxerMulti.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/streams/TMediaSettingsDVD.h"
#include "src/media/streams/TMediaSettingsVCD.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Units : CMediaMuxerNV_PCKClient {
    // The record arrives by reference, so a copy is kept; the tests can then read the units after
    // the stage that sent them is gone.
    void PutNV_PCK_Info(const NV_PCK_Info& info) override { units.push_back(info); }
    std::vector<NV_PCK_Info> units;
};

// Both masks include HasPTS, which makes the pts of a report count. The DVD test builds kChange
// without it, so a pts of 0 there does not pull the unit's video start time down to 0.
constexpr long kVideo = muxerInfoFlag_Video | muxerInfoFlag_HasPTS;
constexpr long kAudio = muxerInfoFlag_Audio | muxerInfoFlag_HasPTS;

// Fold plays the multiplexer's part: it feeds the stage a list of reports by hand and returns the
// records its client received, so no stream has to be multiplexed to test the folding.
class MuxerStage : public ::testing::Test {
protected:
    void SetUp() override {
        OSStatus err = LXThread::Init();
        // SetUp runs before each test, so one process may call Init several times; -50 is accepted
        // as well as noErr. A failed ASSERT here skips the test body, but TearDown still runs.
        ASSERT_TRUE(err == noErr || err == -50);
    }

    // A deleted stage's thread is still on its way out.
    void TearDown() override { EXPECT_TRUE(WaitForStageThreadsToEnd()) << "stage threads left behind"; }

    // The stage never runs: its thread ends without a body when it goes.
    std::vector<NV_PCK_Info> Fold(const TMediaSettingsSystem& preset,
                                  const std::vector<std::tuple<MuxerInfoType, long, SInt64, SInt64, long>>& reports) {
        Units client;
        // No byte total is negative, so a stage that never wrote its progress would show up as -1
        // in fBytes.
        SInt64 progress = -1;
        auto* stage = new CMediaMuxerMulti(&preset, 1000, &progress);
        stage->SetNV_PCKClient(&client);
        stage->AddMuxerInfo(muxerInfoType_MuxStarted, 0, 0, 0, 0, 0, 0, 0, 0);
        // The tuple holds what varies: type, bytes, scr, pts and flags. The rest is fixed for each
        // report, audio included: stream 0xE0, SCR extension 7, decoding time 0 and duration 3000.
        // The tests rely on the 7 and the 3000 in their expected values.
        for (auto [type, bytes, scr, pts, flags] : reports)
            stage->AddMuxerInfo(type, bytes, 0xE0, scr, 7, 0, pts, 3000, flags);
        stage->AddMuxerInfo(muxerInfoType_MuxFinished, 0, 0, 0, 0, 0, 0, 0, 0);
        // The stage was given the addresses of client and progress, both locals of this function,
        // so it has to go before they do.
        delete stage;
        fBytes = progress;
        return client.units;
    }

    SInt64 fBytes = 0;
};

TEST_F(MuxerStage, AVideoCDHasAUnitPerKeyFrameAndAClosingOne) {
    TMediaSettingsSystemVCD preset(mediaSettingsVideoStandard_NTSC, nullptr);
    auto units = Fold(preset, {
                                  {muxerInfoType_MuxNewSector, 2324, 100, 3000, kVideo | muxerInfoFlag_KeyFrame},
                                  {muxerInfoType_MuxNewSector, 2324, 200, 2000, kAudio},
                                  {muxerInfoType_MuxNewSector, 2324, 300, 6000, kVideo},
                                  {muxerInfoType_MuxNewSector, 2324, 400, 9000, kVideo | muxerInfoFlag_KeyFrame},
                                  {muxerInfoType_MuxEndInfo, 0, 500, 12000, kVideo},
                                  {muxerInfoType_MuxEndInfo, 0, 500, 11000, kAudio},
                              });
    ASSERT_EQ(units.size(), 3u);
    EXPECT_EQ(units[0].startSector, 0);
    // Sectors 0 to 2 belong to the first key frame; the second key frame, in sector 3, closes this
    // unit and opens the next.
    EXPECT_EQ(units[0].sectorCount, 3);
    EXPECT_EQ(units[0].scr, 100);
    EXPECT_EQ(units[0].scrExtension, 7);
    EXPECT_EQ(units[0].videoStartTime, 3000);
    EXPECT_EQ(units[0].audioStartTime, 2000);
    EXPECT_EQ(units[1].startSector, 3);
    EXPECT_EQ(units[1].sectorCount, 1);
    // No audio report falls into the second unit, so its audio start stays 0.
    EXPECT_EQ(units[1].audioStartTime, 0);
    // The end reports open one record at the stream's end, without sectors.
    EXPECT_EQ(units[2].startSector, 4);
    EXPECT_EQ(units[2].sectorCount, 0);
    EXPECT_EQ(units[2].videoStartTime, 12000);
    EXPECT_EQ(units[2].audioStartTime, 11000);
    // The two end reports carry 0 bytes, so the total is that of the four sectors, 9296.
    EXPECT_EQ(fBytes, 4 * 2324);
}

TEST_F(MuxerStage, ADVDHasAUnitPerNavigationPackSlot) {
    TMediaSettingsSystemDVD preset(mediaSettingsVideoStandard_PAL, mediaSettingsAudioFormat_AC3, 48000, 2);
    // Packets that carry no time stamp report no presentation time.
    const long kChange = muxerInfoFlag_Video | muxerInfoFlag_PictureTypeChange;
    auto units = Fold(preset, {
                                  {muxerInfoType_MuxNewSector, 2048, 10, 0, muxerInfoFlag_MissingNavPack},
                                  {muxerInfoType_MuxNewSector, 2048, 20, 7200, kVideo | muxerInfoFlag_KeyFrame},
                                  {muxerInfoType_MuxNewSector, 2048, 30, 3600, kChange | muxerInfoFlag_HasPTS},
                                  {muxerInfoType_MuxNewSector, 2048, 40, 0, kChange | muxerInfoFlag_PictureTypeChangeAtStart},
                                  {muxerInfoType_MuxNewSector, 2048, 50, 0, kChange},
                                  {muxerInfoType_MuxNewSector, 2048, 60, 0, kChange}, // a fourth: ignored
                                  {muxerInfoType_MuxNewSector, 2048, 70, 5000, kAudio | muxerInfoFlag_GOPAudioStart},
                                  // A unit without times is dropped.
                                  {muxerInfoType_MuxNewSector, 2048, 80, 0, muxerInfoFlag_MissingNavPack},
                                  {muxerInfoType_MuxNewSector, 2048, 90, 0, 0},
                                  {muxerInfoType_MuxNewSector, 2048, 100, 0, muxerInfoFlag_MissingNavPack},
                                  // A key frame without a slot, and a prepared navigation pack,
                                  // open nothing.
                                  {muxerInfoType_MuxNewSector, 2048, 110, 50000, kVideo | muxerInfoFlag_KeyFrame |
                                                                                    muxerInfoFlag_SequenceEnd},
                                  {muxerInfoType_MuxNewSector, 2048, 120, 0, 0},
                              });
    // Three slots are reported, in sectors 0, 7 and 9, but the unit of sectors 7 and 8 has no
    // times and yields no record.
    ASSERT_EQ(units.size(), 2u);
    const NV_PCK_Info& first = units[0];
    EXPECT_EQ(first.startSector, 0);
    EXPECT_EQ(first.sectorCount, 7);
    // The earliest stamp wins, not the first one reported: 7200 comes in sector 1 and 3600 in
    // sector 2.
    EXPECT_EQ(first.videoStartTime, 3600);
    EXPECT_EQ(first.refEndSector1, 2);
    EXPECT_EQ(first.refEndSector2, 2); // ended in the sector before
    // The change in sector 4 lacks the AtStart flag, so it counts for its own sector, unlike the
    // one in sector 3, which counts for sector 2.
    EXPECT_EQ(first.refEndSector3, 4);
    EXPECT_EQ(first.audioSyncSector, 6);
    EXPECT_EQ(first.audioStartTime, 5000);
    // The dropped unit's two sectors still count towards the position: 7 + 2 = 9.
    EXPECT_EQ(units[1].startSector, 9);
    EXPECT_EQ(units[1].sectorCount, 3);
    EXPECT_EQ(units[1].scr, 100);
    // The end time is the flagged picture's pts plus its duration, 50000 + 3000.
    EXPECT_EQ(units[1].sequenceEndTime, 53000);
}

} // namespace
