/*
 * Encodes navigation commands as four big-endian 16-bit words. Apart from the plain clearing one,
 * the encoders clear the command, set the first word to an instruction group with its flags, and
 * then store the operands directly or through the insertion methods. The compare and link
 * insertions read the first word to choose field positions, so it must be set before they run.
 */
#include "src/video/dvd/UDVDCmd.h"

void UDVDCmd::Nop(_NV_CMD& cmd) { cmd = _NV_CMD{}; }

void UDVDCmd::Link(_NV_CMD& cmd, int linkOp, int argument, int button) {
    Nop(cmd);
    cmd.SetWord(0, 0x2000u + unsigned(linkOp & 0xF));
    // Operation 1 with argument 7 and button 1 gives a first word of 0x2001 and a last word of (1
    // << 10) + 7 = 0x0407.
    InsertLinkArgs(cmd, argument, button);
}

void UDVDCmd::CompareLink(_NV_CMD& cmd, int compareFlags, int reg, int value, int linkOp, int argument, int button) {
    Nop(cmd);
    cmd.SetWord(0, 0x2000u + unsigned(compareFlags & 0xF0) + unsigned(linkOp & 0xF));
    InsertLinkArgs(cmd, argument, button);
    InsertCompareArgs(cmd, reg, value);
}

void UDVDCmd::JumpTT(_NV_CMD& cmd, int title) {
    Nop(cmd);
    cmd.SetWord(0, 0x3002);
    cmd.SetWord(2, unsigned(title));
}

void UDVDCmd::JumpSS(_NV_CMD& cmd, int target, int byte4, int word) {
    Nop(cmd);
    cmd.SetWord(0, 0x3006);
    cmd.SetWord(1, unsigned(word));
    cmd.SetWord(2, (unsigned(byte4) << 8) + unsigned(target & 0xFF));
}

void UDVDCmd::CallSS(_NV_CMD& cmd, int target, int resumeCell, int word) {
    Nop(cmd);
    cmd.SetWord(0, 0x3008);
    cmd.SetWord(1, unsigned(word));
    cmd.SetWord(2, (unsigned(resumeCell) << 8) + unsigned(target & 0xFF));
}

void UDVDCmd::CompareJumpTT(_NV_CMD& cmd, int compareFlags, int reg1, int reg2, int title) {
    Nop(cmd);
    cmd.SetWord(0, 0x3002u + unsigned(compareFlags & 0xF0));
    cmd.SetWord(2, unsigned(title));
    // The title already occupies word 2, so both registers go into word 3, one byte each.
    InsertCompareArgs(cmd, reg1, reg2);
}

void UDVDCmd::Set(_NV_CMD& cmd, int setFlags, int reg, int value) {
    Nop(cmd);
    cmd.SetWord(0, 0x6000u + unsigned(setFlags & 0x1F00));
    InsertSetArgs(cmd, reg, value);
}

void UDVDCmd::CompareSet(_NV_CMD& cmd, int compareFlags, int compareReg, int compareValue, int setFlags, int setReg,
                         int setValue) {
    Nop(cmd);
    cmd.SetWord(0, 0x6000u + unsigned(compareFlags & 0xF0) + unsigned(setFlags & 0x1F00));
    // The set operands use byte 3 and word 2, the compare operands byte 2 and word 3, so neither
    // overwrites the other.
    InsertSetArgs(cmd, setReg, setValue);
    InsertCompareArgs(cmd, compareReg, compareValue);
}

void UDVDCmd::SetLink(_NV_CMD& cmd, int setFlags, int reg, int value, int linkOp, int argument, int button) {
    Nop(cmd);
    cmd.SetWord(0, 0x6000u + unsigned(setFlags & 0x1F00) + unsigned(linkOp & 0xF));
    InsertSetArgs(cmd, reg, value);
    // The link operand takes word 3, where a comparison would put its value; the two cannot be
    // combined in this form.
    InsertLinkArgs(cmd, argument, button);
}

// A first word outside the three groups leaves the command unchanged. Registers are ORed in for
// the link and set groups, so the target bits must still be clear.
void UDVDCmd::InsertCompareArgs(_NV_CMD& cmd, int a, int b) {
    const unsigned w0 = cmd.Word(0);
    if ((w0 & 0xF000) == 0x2000) {
        cmd.bytes[3] = static_cast<unsigned char>(cmd.bytes[3] | a);
        cmd.SetWord(2, unsigned(b));
    } else if ((w0 & 0xF000) == 0x3000) {
        cmd.SetWord(3, (unsigned(a & 0xFF) << 8) + unsigned(b & 0xFF));
    } else if ((w0 & 0xE000) == 0x6000) {
        // The group test ignores bit 0x1000, because a set flag can turn 0x6000 into 0x7000.
        cmd.bytes[2] = static_cast<unsigned char>(cmd.bytes[2] | a);
        cmd.SetWord(3, unsigned(b));
    }
}

// The button occupies the top six bits of word 3, so it must be 0 to 63, and the masks keep the
// argument out of them. Operation 4 gives 15 bits to the argument and ignores the button; unlisted
// operations leave word 3 alone.
void UDVDCmd::InsertLinkArgs(_NV_CMD& cmd, int a, int b) {
    const unsigned button = unsigned(b) << 10;
    switch (cmd.Word(0) & 0xF) {
    case 1: cmd.SetWord(3, button + unsigned(a & 0xFF)); break;
    case 4: cmd.SetWord(3, unsigned(a & 0x7FFF)); break;
    case 5: cmd.SetWord(3, button + unsigned(a & 0x3FF)); break;
    case 6: cmd.SetWord(3, button + unsigned(a & 0x7F)); break;
    case 7: cmd.SetWord(3, button + unsigned(a & 0xFF)); break;
    default: break;
    }
}

void UDVDCmd::InsertSetArgs(_NV_CMD& cmd, int a, int b) {
    cmd.bytes[3] = static_cast<unsigned char>(cmd.bytes[3] | (a & 0xF));
    cmd.SetWord(2, unsigned(b));
}
