/*
 * Plays pattern tracks through the memory output and compares the bytes, sound commands and
 * positions that result. Most of the timing lies with other threads, so tests hold the output to
 * freeze the queue, release it to let sound through, and wait with Eventually before they look.
 * The frame position counts sectors handed to the channel rather than sectors heard, which is why
 * it stands four ahead after a start on a held output.
 */
#include "audio/player/PlayerFixture.h"

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

namespace {

using Event = MemorySoundOutput::Event;

// With the output held, starting hands the channel four sectors at once.
constexpr long kQueued = CCDSoundPlayer::kBufferCount;

TEST_F(PlayerTest, PlaysEverySampleOfTheTrackThenOneSilentSectorAndIsDone) {
    ProbePlayer& player = PlayerOn(50);
    fOutput.Hold();
    player.StartPlaying();
    ASSERT_TRUE(player.IsPlaying());
    // The whole track is read ahead before the output plays anything, so
    // the reader cannot fall behind.
    ASSERT_TRUE(Eventually([&] { return player.AllRead(); }));
    fOutput.Release();
    // Both conditions are needed: the player can be done while the channel still has commands to
    // work off.
    ASSERT_TRUE(Eventually([&] { return player.DonePlaying() && !player.ChannelBusy(); }));

    std::vector<UInt8> expected = PatternSectors(0, 50);
    // Pattern bytes are never 0, so the added sector can only match real silence.
    expected.resize(expected.size() + kSector, 0);
    EXPECT_EQ(fOutput.Samples(), expected);
    EXPECT_EQ(player.GetFramePosition(), 50);
    EXPECT_FALSE(player.IsPlaying());

    // Each callback re-queues its own header, on the channel's thread.
    std::vector<short> headers;
    for (const Event& e : fOutput.Events()) {
        if (e.cmd != callBackCmd) continue;
        headers.push_back(e.param1);
        EXPECT_NE(e.thread, std::this_thread::get_id());
    }
    // Fifty sectors and the silent one make 51 callbacks at least. The four headers must come
    // round in turn: 0, 1, 2, 3, 0.
    ASSERT_GE(headers.size(), 51u);
    for (size_t i = 0; i < headers.size(); ++i)
        EXPECT_EQ(headers[i], short(i % 4)) << i;

    // At the end, starting again does nothing.
    size_t events = fOutput.Events().size();
    player.StartPlaying();
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(fOutput.Events().size(), events);
}

TEST_F(PlayerTest, PlaysFromAPositionInTheTrack) {
    ProbePlayer& player = PlayerOn(45);
    // Seven does not divide the 20 sectors left, so the last fill is a short one: 7, 7, 6.
    player.SetBufferSize(7);
    player.SetFramePosition(25);
    fOutput.Hold();
    player.StartPlaying();
    ASSERT_TRUE(Eventually([&] { return player.AllRead(); }));
    fOutput.Release();
    ASSERT_TRUE(Eventually([&] { return player.DonePlaying() && !player.ChannelBusy(); }));
    std::vector<UInt8> expected = PatternSectors(25, 20);
    expected.resize(expected.size() + kSector, 0);
    EXPECT_EQ(fOutput.Samples(), expected);
}

// An output that never waits: the first callbacks come while starting still
// queues the other headers. One fill holds the whole track, so the reader
// cannot fall behind.
TEST_F(PlayerTest, PlaysInOrderWhenTheOutputTakesSoundAtOnce) {
    // The order of the threads varies from run to run, so several rounds give a wrong order more
    // chances to show.
    for (int round = 0; round < 5; ++round) {
        ProbePlayer& player = PlayerOn(20);
        // Cleared after PlayerOn, which destroys the last round's player and so stops it; anything
        // that sends is dropped too.
        fOutput.Clear();
        player.StartPlaying();
        ASSERT_TRUE(Eventually([&] { return !player.IsPlaying() && !player.ChannelBusy(); }));
        std::vector<UInt8> expected = PatternSectors(0, 20);
        expected.resize(expected.size() + kSector, 0);
        ASSERT_EQ(fOutput.Samples(), expected) << "round " << round;
    }
}

TEST_F(PlayerTest, StoppingSilencesFlushesAndWaitsForTheChannel) {
    ProbePlayer& player = PlayerOn(500);
    fOutput.Hold();
    player.StartPlaying();
    ASSERT_TRUE(player.IsPlaying());
    player.StopPlaying();

    EXPECT_FALSE(player.IsPlaying());
    EXPECT_FALSE(player.ChannelBusy());
    std::vector<Event> events = fOutput.Events();
    // Calling back() on an empty vector is undefined, so the test ends here if nothing was sent.
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().cmd, flushCmd);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const Event& e) { return e.cmd == quietCmd; }));

    // Nothing of the old queue plays once the output goes on.
    fOutput.Release();
    player.PlayerTime();
    EXPECT_EQ(fOutput.BuffersPlayed(), 0);
    EXPECT_EQ(fOutput.Events().size(), events.size());
    // The flushed sectors still count: the position is not taken back to 0.
    EXPECT_EQ(player.GetFramePosition(), kQueued);
}

TEST_F(PlayerTest, PausingHoldsTheChannelAndResumingGoesOn) {
    ProbePlayer& player = PlayerOn(500);
    fOutput.Hold();
    player.StartPlaying();
    player.PausePlaying();
    EXPECT_TRUE(player.IsPaused());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(fOutput.Events().back().cmd, pauseCmd);

    player.StartPlaying(); // resumes
    EXPECT_FALSE(player.IsPaused());
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(fOutput.Events().back().cmd, resumeCmd);

    player.PausePlaying();
    // Stopping a paused player must end the pause as well and leave the channel idle, though the
    // output is still held.
    player.StopPlaying();
    EXPECT_FALSE(player.IsPaused());
    EXPECT_FALSE(player.ChannelBusy());
}

TEST_F(PlayerTest, AnotherOutputRebuildsTheChannelAndKeepsThePosition) {
    ComponentDescription description{kSoundOutputDeviceType, 'tst1', 0, 0, 0};
    // Registered only to have a second valid component that differs from the current one.
    Component other = RegisterComponent(&description, nullptr, 0, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ProbePlayer& player = PlayerOn(500);
    player.SetFramePosition(300);
    fOutput.Hold();
    player.StartPlaying();
    int opened = fOutput.ChannelsOpened();

    player.UseSoundOutComponent(other);
    EXPECT_EQ(fOutput.ChannelsOpened(), opened + 1);
    EXPECT_EQ(fOutput.LastComponent(), other);
    EXPECT_FALSE(player.IsPlaying());
    // The four sectors queued on the old channel are not played again: sound goes on from 304.
    EXPECT_EQ(player.GetFramePosition(), 300 + kQueued);

    player.UseSoundOutComponent(other); // unchanged: the channel stays
    EXPECT_EQ(fOutput.ChannelsOpened(), opened + 1);

    fOutput.Release();
    // Cleared so that the first sector recorded is the first one from the new channel.
    fOutput.Clear();
    player.StartPlaying();
    ASSERT_TRUE(Eventually([&] { return fOutput.BuffersPlayed() >= 1; }));
    player.StopPlaying();
    std::vector<UInt8> samples = fOutput.Samples();
    // More than one sector may have played before the stop, so only the first is compared.
    samples.resize(kSector);
    EXPECT_EQ(samples, PatternSectors(300 + kQueued, 1));
    // The player goes first, as it still has the component as its output. The reference above is
    // dead from here on.
    fPlayer.reset();
    UnregisterComponent(other);
}

TEST_F(PlayerTest, BufferSizeIsOneToTwentySectors) {
    ProbePlayer& player = PlayerOn(10);
    struct Case {
        unsigned long asked;
        unsigned long set;
    };
    // Asking for 0 gives the largest size, 20.
    for (Case c : {Case{1, 1}, Case{7, 7}, Case{20, 20}, Case{0, 20}}) {
        player.SetBufferSize(c.asked);
        EXPECT_EQ(player.GetBufferSize(), c.set) << c.asked;
    }
    // A size other than the limit is set first, to show that a refused one leaves the old value
    // alone.
    player.SetBufferSize(5);
    try {
        player.SetBufferSize(21);
        ADD_FAILURE() << "21 sectors accepted";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), paramErr);
    }
    EXPECT_EQ(player.GetBufferSize(), 5u);
}

TEST_F(PlayerTest, ANewSourceKeepsThePositionWithinItsLength) {
    ProbePlayer& player = PlayerOn(500);
    player.SetFramePosition(400);
    std::unique_ptr<CTrack> shorter(CTrack::CreateTrack(CTrack::kCDDA, new PatternAudio(100, false)));
    // The track stays owned by the test. Position 400 is cut to its length, 100.
    player.SetTrack(shorter.get());
    EXPECT_EQ(player.GetFramePosition(), 100);
    EXPECT_EQ(player.GetNumFrames(), 100);
    // Also lets go of the shorter track before it is destroyed at the end of the test.
    player.SetTrack(nullptr);
    EXPECT_EQ(player.GetNumFrames(), 0);
    EXPECT_EQ(player.GetFramePosition(), 0);
    player.SetFramePosition(5); // without a source: nothing
    EXPECT_EQ(player.GetFramePosition(), 0);
    EXPECT_EQ(player.GetTrack(), nullptr);
}

} // namespace
