/*
 * Translates between transport states and AV/C opcode and operand pairs. Set looks a state up in
 * the table and sends its command, while Get asks the camera and maps the answer back through
 * StateOf. The mapping back is wider than the table, as cameras report speeds that are never sent
 * from here.
 */
#include "src/assets/dv/FWDV_CameraTransport.h"

#include "src/assets/dv/FWDV_Reader.h"

namespace {

constexpr int kPlay = 0xC3, kWind = 0xC4;

struct Command {
    FWDV_Transport::State state;
    int opcode, operand;
};
// StateOf must map each pair back to its own state; otherwise Get would report something other
// than what Set asked for.
constexpr Command kCommands[] = {
    {FWDV_Transport::kStopped, kWind, 0x60},         {FWDV_Transport::kPlaying, kPlay, 0x75},
    {FWDV_Transport::kPaused, kPlay, 0x7D},          {FWDV_Transport::kWindingForward, kWind, 0x75},
    {FWDV_Transport::kRewinding, kWind, 0x65},       {FWDV_Transport::kPlayingFastForward, kPlay, 0x3C},
    {FWDV_Transport::kPlayingReverse, kPlay, 0x4C},
};

} // namespace

bool FWDV_CameraTransport::CommandOf(State state, int& opcode, int& operand) {
    for (const Command& command : kCommands)
        if (command.state == state) {
            opcode = command.opcode;
            operand = command.operand;
            return true;
        }
    return false;
}

// Operands depend on the mode: 0x75 is playing under PLAY but winding forward under WIND. A mode
// other than these two gives kOtherMode and true, so Get leaves such a tape alone.
bool FWDV_CameraTransport::StateOf(int mode, int operand, State& state) {
    if (mode == kWind) {
        if (operand == 0x45 || operand == 0x65) state = kRewinding;
        else if (operand == 0x60) state = kStopped;
        else if (operand == 0x75) state = kWindingForward;
        else return false;
        return true;
    }
    if (mode == kPlay) {
        if ((operand >= 0x30 && operand <= 0x38) || operand == 0x75) state = kPlaying;
        else if (operand >= 0x39 && operand <= 0x3F) state = kPlayingFastForward;
        else if ((operand >= 0x40 && operand <= 0x4F) || operand == 0x65) state = kPlayingReverse;
        else if (operand == 0x6D || operand == 0x7D) state = kPaused;
        else return false;
        return true;
    }
    state = kOtherMode;
    return true;
}

int FWDV_CameraTransport::Set(State state) {
    // No state means no command and counts as success, while a state missing from the table, such
    // as kOtherMode, gives -50.
    if (state == kNoState) return 0;
    int opcode = 0, operand = 0;
    if (!CommandOf(state, opcode, operand)) return -50;
    return fReader.AVCCommand(opcode, operand, true, 0, nullptr, nullptr, false);
}

// A tape in a mode the table does not know is stopped, so that the console
// always shows a state it can leave.
int FWDV_CameraTransport::Get(State& state) {
    state = kNoState;
    int mode = 0, operand = 0;
    int code = fReader.AVCGetTransportState(mode, operand);
    if (code != 0) return code;
    if (StateOf(mode, operand, state)) return 0;
    state = kStopped;
    return fReader.AVCCommand(kWind, 0x60, true, 0, nullptr, nullptr, false);
}
