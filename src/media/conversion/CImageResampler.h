// The resampler with its own zero-bordered input planes: each picture's
// channels are copied in (unsigned samples stored less 128, so the zero
// border is mid-grey), then scaled. In field mode every other row is taken
// and written.
#pragma once

#include "src/media/conversion/CInplaceImageResampler.h"

#include <vector>

class CImageResampler : public CInplaceImageResampler {
public:
    CImageResampler(long inX, long inY, long outX, long outY, bool isSigned, double lobes, WindowFunction window,
                    WeightingFunction weighting, bool field);
    virtual ~CImageResampler() = default;

    virtual long InX() const { return fInX; }
    virtual long InY() const { return fInY; }
    virtual long OutX() const { return fOutX; }
    virtual long OutY() const { return fOutY; }
    // Channels 2 and 3 may be null; samples sourceStep bytes apart.
    virtual void LoadInput(long sourceStep, const UInt8* channel1, const UInt8* channel2, const UInt8* channel3);
    // Planes 1, 1-2 or 1-3 by which outputs are given.
    virtual void Scale(long outputStep, char* out1, char* out2, char* out3);
    virtual void Scale(long outputStep, SInt16* out1, SInt16* out2, SInt16* out3);

private:
    void LoadChannel(long plane, long sourceStep, const UInt8* channel);
    long PlaneWidth() const { return fInX + 2 * fTapsX; }
    long PlaneSize() const { return PlaneWidth() * (fInY + 2 * fTapsY); }
    const char* FirstSample(long plane) const {
        return fInput.data() + plane * PlaneSize() + fTapsY * PlaneWidth() + fTapsX;
    }

    std::vector<char> fInput;
    bool fLoaded = false;
    bool fSigned;
    bool fField;
};
