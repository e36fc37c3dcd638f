/*
 * Copies a picture's channels into bordered planes of its own and runs the inherited filter over
 * them. LoadInput must come before Scale; the border lets the filter read past the picture's edges
 * without a test for each sample.
 */
#include "src/media/conversion/CImageResampler.h"

#include <cstring>

CImageResampler::CImageResampler(long inX, long inY, long outX, long outY, bool isSigned, double lobes,
                                 WindowFunction window, WeightingFunction weighting, bool field)
    : CInplaceImageResampler(inX, inY, outX, outY, lobes, window, weighting), fSigned(isSigned), fField(field) {
    // The plane size depends on fTapsX and fTapsY, which the base constructor has set by now. For
    // 720 columns and 20 taps a plane is 760 wide.
    fInput.assign(size_t(3 * PlaneSize()), 0);
}

void CImageResampler::LoadInput(long sourceStep, const UInt8* channel1, const UInt8* channel2,
                                const UInt8* channel3) {
    LoadChannel(0, sourceStep, channel1);
    // A null channel leaves its plane as it was, with the samples of an earlier load or zeros.
    if (channel2) LoadChannel(1, sourceStep, channel2);
    if (channel3) LoadChannel(2, sourceStep, channel3);
    fLoaded = true;
}

// The border was cleared when the planes were made and is never written.
void CImageResampler::LoadChannel(long plane, long sourceStep, const UInt8* channel) {
    char* out = const_cast<char*>(FirstSample(plane));
    const UInt8* in = channel;
    for (long row = 0; row < fInY; ++row) {
        char* line = out + row * PlaneWidth();
        if (fSigned && sourceStep == 1) {
            std::memcpy(line, in, size_t(fInX));
        } else {
            for (long column = 0; column < fInX; ++column) {
                const UInt8 sample = in[column * sourceStep];
                // Unsigned samples are centred on zero: 200 is stored as 72, 128 as 0 and 0 as
                // -128.
                line[column] = char(fSigned ? sample : UInt8(sample - 128));
            }
        }
        in += fInX * sourceStep * (fField ? 2 : 1);
    }
}

void CImageResampler::Scale(long outputStep, char* out1, char* out2, char* out3) {
    // In field mode the output advances two rows at a time, so the rows between are left
    // untouched. The row the pointers start on decides which field is written.
    const long stride = fOutX * outputStep * (fField ? 2 : 1);
    Resample(outputStep, stride, out1, out2, out3, 1, PlaneWidth(), FirstSample(0), PlaneSize(), 2 * PlaneSize(),
             fSigned);
}

void CImageResampler::Scale(long outputStep, SInt16* out1, SInt16* out2, SInt16* out3) {
    const long stride = fOutX * outputStep * (fField ? 2 : 1);
    Resample(outputStep, stride, out1, out2, out3, 1, PlaneWidth(), FirstSample(0), PlaneSize(), 2 * PlaneSize(),
             fSigned);
}
