// The pictures of a movie as planar 4:2:0 frames: each frame is drawn at its
// time into a 32-bit offscreen world, packed as 'yuv2' and made planar, all
// on the producer's thread. With RGB output the drawn pixels go
// out as they are, for a CRGBPictureConverter stage to pack on its own thread.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/media/conversion/CQTProducer.h"

#include <vector>

class CQTYUVProducer : public CQTProducer {
public:
    CQTYUVProducer();
    ~CQTYUVProducer() override;

    void SetMovie(Movie movie, long width, long height, SInt64 start, SInt64 duration, SInt64 step) override;
    void SetSourceRect(const Rect& rect) { fSourceRect = rect; }
    void SetDimension(long width, long height);
    void GetDimension(long& width, long& height) const {
        width = fWidth;
        height = fHeight;
    }
    void SetSingleField(bool single) { fSingleField = single; }
    void SetInterlacedFormat(bool interlaced) { fInterlaced = interlaced; }
    void SetRGBOutput(bool rgb);
    SInt32 GetBytesPerFrame() const { return fBytesPerFrame; }

    OSStatus Initialize() override;
    OSStatus Produce() override;
    void Finalize() override;
    // The frame at time drawn and packed (or, with RGB output, its pixels
    // copied to rgb).
    OSStatus ProduceOneFrame(SInt64 time, unsigned char* rgb = nullptr);

private:
    GWorldPtr fWorld = nullptr;
    long fRowBytes = 0;
    Ptr fPixels = nullptr;
    std::vector<UInt8> fConversion;
    Rect fSourceRect{}, fDestinationRect{};
    SInt32 fBytesPerFrame = 0;
    bool fSingleField = false;
    bool fInterlaced = false;
    bool fRGB = false;
};
