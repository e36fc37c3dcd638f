/*
 * Drives Step and Scan on a virtual tick clock and checks the frame position after each call.
 * Positions are compared with the one just before the call, so a table of ticks and distances
 * describes a whole scan. While the player runs, the output is held: nothing plays, and the
 * position changes only by the jump and by the sectors queued when the sound restarts. Each test
 * has to move the clock itself, since the player judges steps and scans by the ticks between them.
 */
#include "audio/player/PlayerFixture.h"

namespace {

constexpr long kQueued = CCDSoundPlayer::kBufferCount;
constexpr short kForward = 2, kBackward = 1;

struct Move {
    long tick;  // since the scan began
    long moved; // sectors, 0 for none
};

// Scans one way, calling at the given ticks, and checks each move. While
// playing, every move restarts the sound, which hands the held output four
// sectors again.
void ExpectScan(ProbePlayer& player, short direction, const std::vector<Move>& moves,
                long queuedPerMove, const std::function<void(long)>& advanceTo) {
    for (const Move& m : moves) {
        advanceTo(m.tick);
        long before = player.GetFramePosition();
        player.Scan(direction);
        // An ignored call restarts nothing, so the queued sectors are added only to real moves: a
        // slow forward jump while playing gives 52 + 4 = 56.
        long expected = before + (m.moved == 0 ? 0 : m.moved + queuedPerMove);
        EXPECT_EQ(player.GetFramePosition(), expected) << "tick " << m.tick;
    }
}

class PlayerMoves : public PlayerTest {
protected:
    // Moves the clock to the tick, counted from the fixture's start.
    void AdvanceTo(long tick) {
        // Ticks are absolute here, so a test must not ask for an earlier one than the last.
        AdvanceTicks(tick - fTick);
        fTick = tick;
    }
    long fTick = 0;
};

TEST_F(PlayerMoves, StepsCloserThanTenTicksAreIgnored) {
    ProbePlayer& player = PlayerOn(1000);
    player.SetFramePosition(100);
    struct Case {
        long tick;
        short direction;
        long position;
    };
    // The ten ticks count from the last step that was taken, not from an ignored one: tick 10
    // moves although tick 9 was just refused. The direction makes no difference.
    for (Case c : {Case{0, kForward, 101}, Case{5, kForward, 101}, Case{9, kBackward, 101}, Case{10, kForward, 102},
                   Case{20, kBackward, 101}, Case{21, kBackward, 101}, Case{40, kBackward, 100}}) {
        AdvanceTo(c.tick);
        player.Step(c.direction);
        EXPECT_EQ(player.GetFramePosition(), c.position) << "tick " << c.tick;
    }
}

TEST_F(PlayerMoves, ScanningWhilePlayingJumpsAndSpeedsUpAfterTwoSeconds) {
    ProbePlayer& player = PlayerOn(20000);
    fOutput.Hold();
    for (short direction : {kForward, kBackward}) {
        player.SetFramePosition(10000);
        player.StartPlaying();
        ASSERT_TRUE(player.IsPlaying());
        // Both directions are 65 sectors, or 260 when fast, less 13: 65 - 13 = 52 and -65 - 13 =
        // -78.
        long slow = direction == kForward ? 52 : -78;
        long fast = direction == kForward ? 247 : -273;
        long start = fTick;
        // Calls under ten ticks after the last move do nothing: 39 follows 30, and 120 follows
        // 119. The first fast jump is therefore at 130.
        std::vector<Move> moves{{start, slow},       {start + 5, 0},      {start + 10, slow}, {start + 20, slow},
                                {start + 30, slow},  {start + 39, 0},     {start + 40, slow}, {start + 60, slow},
                                {start + 80, slow},  {start + 100, slow}, {start + 119, slow}, {start + 120, 0},
                                {start + 130, fast}, {start + 140, fast}};
        ExpectScan(player, direction, moves, kQueued, [&](long tick) { AdvanceTo(tick); });
        EXPECT_TRUE(player.IsPlaying());
        player.StopPlaying();
        AdvanceTo(fTick + 30); // the scan is forgotten
        player.PlayerTime();
    }
}

TEST_F(PlayerMoves, ScanningWhileStoppedMovesByTheTimeHeld) {
    ProbePlayer& player = PlayerOn(20000);
    player.SetFramePosition(10000);
    // (ticks since the last move × 75 + 30) / 60 sectors, five times that,
    // twenty times after two seconds.
    std::vector<Move> moves{{0, 5},    {1, 5},     {5, 25},    {5, 0},     {25, 125},
                            {45, 125}, {65, 125},  {85, 125},  {105, 125}, {125, 500}};
    ExpectScan(player, kForward, moves, 0, [&](long tick) { AdvanceTo(tick); });
    EXPECT_FALSE(player.IsPlaying());

    // The first move at 200 is 5 sectors again, not a fast one, so this is a new scan.
    AdvanceTo(200);
    for (Move& m : moves) {
        m.tick += 200;
        m.moved = -m.moved;
    }
    ExpectScan(player, kBackward, moves, 0, [&](long tick) { AdvanceTo(tick); });
}

TEST_F(PlayerMoves, ScanningPastTheEndsStopsAtThem) {
    ProbePlayer& player = PlayerOn(1000);
    fOutput.Hold();
    player.SetFramePosition(990);
    player.StartPlaying();
    // Four sectors are queued, so the jump starts at 994. 994 + 52 lies past the end and is cut to
    // 1000.
    player.Scan(kForward);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetFramePosition(), 1000);

    AdvanceTo(100);
    player.SetFramePosition(30);
    player.StartPlaying();
    // Likewise 34 - 78 falls below zero and is cut to 0.
    player.Scan(kBackward);
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.GetFramePosition(), 0);
}

} // namespace
