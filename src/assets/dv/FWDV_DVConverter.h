// The converter of camcorder frames: each frame's sound parameters are read
// before it is queued, strictly until the first valid frame.
#pragma once

#include "src/assets/dv/FWDV_Converter.h"

class FWDV_DVConverter : public FWDV_Converter {
public:
    FWDV_DVConverter(const FWDV_Port& port, bool pal);
    int EnqueueDataPacket(const packet& data, PacketKind kind) override;
    bool IsPAL() const { return fPAL; }

private:
    bool fPAL;
    bool fSeenValid = false;
};
