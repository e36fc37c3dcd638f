/*
 * Derives the television system from the stored first frame, and from it the frame size, rate and
 * count.
 */
#include "src/assets/dv/FWDV_DVStore.h"

#include "src/assets/dv/DVFrameParsing.h"

#include <vector>

int FWDV_DVStore::IsPAL() {
    if (fPAL >= 0) return fPAL;
    std::vector<UInt8> frame(kDVFrameSize625);
    int size = kDVFrameSize625;
    int code = Read(frame.data(), 0, size);
    // A store too short for a 625-line frame may still hold a 525-line one.
    if (code != 0) {
        size = kDVFrameSize525;
        code = Read(frame.data(), 0, size);
    }
    if (code != 0) return code;
    int pal = DVF_IsThisPAL(frame.data(), size);
    if (pal >= 0) fPAL = pal;
    return pal;
}

long FWDV_DVStore::GetFrameSize() {
    int pal = IsPAL();
    return pal < 0 ? pal : pal ? kDVFrameSize625 : kDVFrameSize525;
}

long FWDV_DVStore::GetRoundedFrameBasis() {
    int pal = IsPAL();
    return pal < 0 ? pal : pal ? 25 : 30;
}

long FWDV_DVStore::GetFrameCount() {
    long size = GetFrameSize();
    // An incomplete frame at the end is not counted.
    return size < 0 ? size : long(fLength.Value() / size);
}
