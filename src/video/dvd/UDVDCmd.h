// The 8-byte navigation commands of DVD-Video: the virtual machine's
// instructions in program chain command tables and menu buttons. Each encoder
// clears the command and writes one instruction; the insertion operations add
// argument fields to a command whose first word is already set.
#pragma once

struct _NV_CMD {
    unsigned char bytes[8] = {};
    unsigned short Word(int i) const { return static_cast<unsigned short>(bytes[2 * i] << 8 | bytes[2 * i + 1]); }
    void SetWord(int i, unsigned v) {
        bytes[2 * i] = static_cast<unsigned char>(v >> 8);
        bytes[2 * i + 1] = static_cast<unsigned char>(v);
    }
};

class UDVDCmd {
public:
    static void Nop(_NV_CMD& cmd);
    static void Link(_NV_CMD& cmd, int linkOp, int argument, int button);
    static void CompareLink(_NV_CMD& cmd, int compareFlags, int reg, int value, int linkOp, int argument, int button);
    static void JumpTT(_NV_CMD& cmd, int title);
    static void JumpSS(_NV_CMD& cmd, int target, int byte4, int word);
    static void CallSS(_NV_CMD& cmd, int target, int resumeCell, int word);
    static void CompareJumpTT(_NV_CMD& cmd, int compareFlags, int reg1, int reg2, int title);
    static void Set(_NV_CMD& cmd, int setFlags, int reg, int value);
    static void CompareSet(_NV_CMD& cmd, int compareFlags, int compareReg, int compareValue, int setFlags,
                           int setReg, int setValue);
    static void SetLink(_NV_CMD& cmd, int setFlags, int reg, int value, int linkOp, int argument, int button);

    static void InsertCompareArgs(_NV_CMD& cmd, int a, int b);
    static void InsertLinkArgs(_NV_CMD& cmd, int a, int b);
    static void InsertSetArgs(_NV_CMD& cmd, int a, int b);
};
