// The stage after a movie's picture producer: the 32-bit pictures the main
// thread drew are packed as 'yuv2' and made planar here, on a thread of their
// own, while the main thread draws the next ones.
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
    void ConvertOne(const unsigned char* pixels);

    long fWidth, fHeight;
    MediaEncoderBufferType fType;
    bool fFilter;
    GWorldPtr fWorld = nullptr;
    Rect fRect{};
    std::vector<UInt8> fConversion;
};
