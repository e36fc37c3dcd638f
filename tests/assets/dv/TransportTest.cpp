// The transport's states as AV/C answers and commands, and the console's
// buttons.
#include "src/assets/dv/FWDV_CameraTransport.h"
#include "src/assets/dv/FWDV_TransportConsole.h"

#include <gtest/gtest.h>

namespace {

using State = FWDV_Transport::State;

TEST(CameraTransport, AnswersMapToStates) {
    struct Case {
        int mode, operand;
        bool known;
        State state;
    };
    // The rows sit at the edges of the operand ranges: under 0xC3, 0x38 is still normal play while
    // 0x39 is already fast forward. An operand that is known under one mode need not be known
    // under another, and an unfamiliar pair must be reported as unknown rather than mapped to a
    // near state.
    const Case cases[] = {
        {0xC4, 0x45, true, FWDV_Transport::kRewinding},      {0xC4, 0x65, true, FWDV_Transport::kRewinding},
        {0xC4, 0x60, true, FWDV_Transport::kStopped},        {0xC4, 0x75, true, FWDV_Transport::kWindingForward},
        {0xC3, 0x30, true, FWDV_Transport::kPlaying},        {0xC3, 0x38, true, FWDV_Transport::kPlaying},
        {0xC3, 0x75, true, FWDV_Transport::kPlaying},        {0xC3, 0x39, true, FWDV_Transport::kPlayingFastForward},
        {0xC3, 0x3F, true, FWDV_Transport::kPlayingFastForward}, {0xC3, 0x40, true, FWDV_Transport::kPlayingReverse},
        {0xC3, 0x65, true, FWDV_Transport::kPlayingReverse}, {0xC3, 0x6D, true, FWDV_Transport::kPaused},
        {0xC3, 0x7D, true, FWDV_Transport::kPaused},         {0xC2, 0x75, true, FWDV_Transport::kOtherMode},
        {0xC3, 0x70, false, FWDV_Transport::kNoState},       {0xC4, 0x61, false, FWDV_Transport::kNoState},
    };
    for (const Case& c : cases) {
        State state = FWDV_Transport::kNoState;
        EXPECT_EQ(FWDV_CameraTransport::StateOf(c.mode, c.operand, state), c.known) << std::hex << c.mode << c.operand;
        // For an unknown answer the state is not compared, so callers should rely on it only when
        // StateOf returns true.
        if (c.known) {
            EXPECT_EQ(state, c.state) << std::hex << c.mode << " " << c.operand;
        }
    }
}

TEST(CameraTransport, EveryDrivenStateHasItsCommand) {
    int opcode = 0, operand = 0;
    // This state can be reported by a camera but not asked of it, so it has no command.
    EXPECT_FALSE(FWDV_CameraTransport::CommandOf(FWDV_Transport::kOtherMode, opcode, operand));
    // The loop depends on the enum keeping the states that can be commanded next to each other,
    // from stopped to reverse play.
    for (int s = FWDV_Transport::kStopped; s <= FWDV_Transport::kPlayingReverse; ++s) {
        ASSERT_TRUE(FWDV_CameraTransport::CommandOf(State(s), opcode, operand));
        State back = FWDV_Transport::kNoState;
        // The command is read back as if it were the camera's answer, so the two mappings can't
        // drift apart unnoticed.
        ASSERT_TRUE(FWDV_CameraTransport::StateOf(opcode, operand, back));
        EXPECT_EQ(back, State(s));
    }
}

// Keeps the last icon code and active flag the console set, so the tests can read them. The flag
// starts true, so finding it false proves that the console switched the button off.
class Button : public FWDV_TransportConsole::Button {
public:
    explicit Button(int icon) : icon(icon) {}
    int GetIcon() override { return icon; }
    void SetIcon(const int& code) override { icon = code; }
    void SetActiveState(bool on) override { active = on; }
    int icon;
    bool active = true;
};

// The console is given the buttons' addresses, so they are declared before it: members are built
// in this order and destroyed in reverse.
struct Console {
    Button rewind{3}, stop{5}, play{9}, forward{12};
    FWDV_TransportConsole console{&rewind, &stop, &play, &forward};
    // Presses a button and lights the console for the state it asks.
    State Press(FWDV_TransportConsole::ButtonCode code) {
        // What a press means depends on the state last shown, so the answer is handed back to the
        // console before the next press.
        State state = console.ButtonAction(code);
        console.AdjustState(state);
        return state;
    }
};

TEST(TransportConsole, RewindWhilePlayingReviewsAndAgainPlays) {
    Console c;
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kPlayPause), FWDV_Transport::kPlaying);
    EXPECT_EQ(c.play.icon, 7);
    // The same button asks for reverse play while the tape plays but for rewinding when it is
    // stopped, as the next test shows.
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kRewind), FWDV_Transport::kPlayingReverse);
    EXPECT_EQ(c.rewind.icon, 2);
    // Pressing a lit button again returns to the state it was used from, here playing and not
    // stopped.
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kRewind), FWDV_Transport::kPlaying);
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kPlayPause), FWDV_Transport::kPaused);
    EXPECT_EQ(c.play.icon, 8);
}

TEST(TransportConsole, FastForwardWhileStoppedWindsAndAgainStops) {
    Console c;
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kFastForward), FWDV_Transport::kWindingForward);
    EXPECT_EQ(c.forward.icon, 11);
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kFastForward), FWDV_Transport::kStopped);
    EXPECT_EQ(c.forward.icon, 12);
    // The second press above left the console stopped, so this rewind winds the tape without a
    // picture.
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kRewind), FWDV_Transport::kRewinding);
    EXPECT_EQ(c.Press(FWDV_TransportConsole::kStop), FWDV_Transport::kStopped);
}

TEST(TransportConsole, WithoutATransportTheButtonsAreOff) {
    Console c;
    c.console.AdjustState(FWDV_Transport::kOtherMode);
    // Every button gets the code of its disabled look in addition to being made inactive.
    EXPECT_EQ((std::vector<int>{c.rewind.icon, c.stop.icon, c.play.icon, c.forward.icon}),
              (std::vector<int>{1, 4, 6, 10}));
    EXPECT_FALSE(c.play.active || c.rewind.active || c.stop.active || c.forward.active);
    // Switching off is not lasting: an ordinary state makes all four buttons active again.
    c.console.AdjustState(FWDV_Transport::kStopped);
    EXPECT_TRUE(c.play.active && c.rewind.active && c.stop.active && c.forward.active);
    // The cast makes a code that belongs to no button, and the console answers with no state
    // instead of picking one.
    EXPECT_EQ(c.console.ButtonAction(FWDV_TransportConsole::ButtonCode(9)), FWDV_Transport::kNoState);
}

} // namespace
