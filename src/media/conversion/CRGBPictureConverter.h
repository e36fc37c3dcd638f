// The stage after a movie's picture producer: the 32-bit pictures the
// producer drew are packed as 'yuv2' and made planar here, on a thread of
// their own, while the producer draws the next ones. Each picture is packed in
// bands of rows side by side, each band through a world of its own.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/media/pipeline/CMediaEncoder.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"

#include <vector>

class CRGBPictureConverter : public CMediaEncoder {
public:
    CRGBPictureConverter(long width, long height, MediaEncoderBufferType type, bool filter);
    ~CRGBPictureConverter() override;

    OSStatus Initialize() override;
    OSStatus EncodeSelf() override;
    void Finalize() override;

private:
    struct Band {
        GWorldPtr world = nullptr;
        long top = 0, rows = 0;
    };

    void ConvertOne(const unsigned char* pixels);
    OSErr PackBand(const Band& band, const unsigned char* pixels);

    long fWidth, fHeight;
    MediaEncoderBufferType fType;
    bool fFilter;
    std::vector<Band> fBands;
    std::vector<UInt8> fConversion;
};
