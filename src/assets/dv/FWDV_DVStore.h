// A scene: a view onto the import's file that knows its television system,
// and with it its frame size and count.
#pragma once

#include "src/assets/dv/FWDV_Store.h"

class FWDV_DVStore : public FWDV_Store {
public:
    FWDV_DVStore(TRackPtr<FWDV_Store> parent, Int64 offset, Int64 length)
        : FWDV_Store(std::move(parent), offset, length) {}
    FWDV_DVStore(const FWDV_DVStore& other) = default;

    TRackPtr<CRack> Dup() const override { return TRackPtr<CRack>(new FWDV_DVStore(*this)); }
    // 1 for 625/50, 0 for 525/60, or the failure of reading the first frame.
    int IsPAL();
    long GetFrameCount() override;
    long GetFrameSize() override;
    long GetRoundedFrameBasis() override;

private:
    SInt32 fPAL = -1;
};
