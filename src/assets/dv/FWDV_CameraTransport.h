// The transport of a camcorder, driven by AV/C commands through a reader.
#pragma once

#include "src/assets/dv/FWDV_Transport.h"

class FWDV_Reader;

class FWDV_CameraTransport : public FWDV_Transport {
public:
    explicit FWDV_CameraTransport(FWDV_Reader& reader) : fReader(reader) {}
    int Get(State& state) override;
    int Set(State state) override;

    // The AV/C opcode and operand that put the tape into a state; false for
    // states without one.
    static bool CommandOf(State state, int& opcode, int& operand);
    // The state of a transport answer; false for a WIND or PLAY operand the
    // system does not know.
    static bool StateOf(int mode, int operand, State& state);

private:
    FWDV_Reader& fReader;
};
