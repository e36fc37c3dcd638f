/*
 * Keeps a zeroed pixel buffer with a Core Graphics context drawing into it, and turns the pixels
 * into images. The constructor checks the size, allocates the buffer and makes the context through
 * ReclaimContext, which also renews it after a copied image. GetCGImage drops the context first,
 * then copies the buffer or gives it away, and ImageOver wraps the result. After a handover
 * fBuffer is null, so ReclaimContext makes no context and another GetCGImage throws.
 */
#include "src/media/pictures/StCGBitmapContext.h"

#include "src/foundation/core/Fail.h"
#include "src/media/pictures/UGrafUtils.h"

#include <cstdint>
#include <cstring>
#include <limits>

namespace {

constexpr std::size_t kBytesPerPixel = 4;
constexpr CGBitmapInfo kLayout = kCGImageAlphaPremultipliedFirst;

UInt32 Dimension(unsigned long value) {
    if (value > std::numeric_limits<UInt32>::max()) Fail(kNilObjectErr);
    return UInt32(value);
}

} // namespace

StCGBitmapContext::StCGBitmapContext(unsigned long width, unsigned long height)
    : fWidth(Dimension(width)), fHeight(Dimension(height)) {
    // Tested by division, since the product itself could wrap: with a 64-bit size, 4294967295 by
    // 4294967295 pixels would need about 2^66 bytes. A zero width skips the test, which would
    // divide by it.
    if (fWidth != 0 && fHeight > std::numeric_limits<std::size_t>::max() / kBytesPerPixel / fWidth)
        Fail(kNilObjectErr);
    fBuffer = UGrafUtils::AllocateBitmapDataBuffer(BufferSize());
    fColorSpace = CGColorSpaceCreateDeviceRGB();
    ReclaimContext();
    // The destructor does not run when a constructor throws, so both resources are released by
    // hand here.
    if (!fContext) {
        CGColorSpaceRelease(fColorSpace);
        UGrafUtils::ReleaseBitmapDataBuffer(fBuffer);
        Fail(kNilObjectErr);
    }
    CGContextClearRect(fContext, CGRectMake(0, 0, fWidth, fHeight));
}

StCGBitmapContext::~StCGBitmapContext() {
    // The context goes before the pixels it draws into.
    ReleaseContext();
    CGColorSpaceRelease(fColorSpace);
    UGrafUtils::ReleaseBitmapDataBuffer(fBuffer);
}

std::size_t StCGBitmapContext::BufferSize() const { return std::size_t(fWidth) * kBytesPerPixel * fHeight; }

void StCGBitmapContext::ReclaimContext() {
    ReleaseContext();
    if (!fBuffer) return;
    fContext = CGBitmapContextCreate(fBuffer, fWidth, fHeight, 8, std::size_t(fWidth) * kBytesPerPixel, fColorSpace,
                                     kLayout);
    if (!fContext) return;
    // The platform's bitmaps start top-down; drawing here counts from the
    // bottom row up.
    CGContextTranslateCTM(fContext, 0, fHeight);
    CGContextScaleCTM(fContext, 1, -1);
}

void StCGBitmapContext::ReleaseContext() {
    if (fContext) CGContextRelease(fContext);
    fContext = nullptr;
}

CGImageRef StCGBitmapContext::GetCGImage(bool handOver) {
    if (fContext) CGContextFlush(fContext);
    ReleaseContext();
    if (!fBuffer) Fail(kNilObjectErr);
    // Renews the context on return and on a throw alike, so a failed copy leaves the object
    // drawable. After a handover there is no owner to renew.
    struct Reclaim {
        StCGBitmapContext* owner;
        ~Reclaim() {
            if (owner) owner->ReclaimContext();
        }
    } reclaim{handOver ? nullptr : this};
    void* pixels = fBuffer;
    if (handOver) {
        // Cleared before ImageOver, which frees the pixels itself on failure; the destructor would
        // otherwise free them again.
        fBuffer = nullptr;
    } else {
        pixels = UGrafUtils::AllocateBitmapDataBuffer(BufferSize());
        std::memcpy(pixels, fBuffer, BufferSize());
    }
    return ImageOver(pixels);
}

// The image keeps the pixels through its data provider, which frees them
// with the last reference; they are freed here when no provider takes them.
CGImageRef StCGBitmapContext::ImageOver(void* pixels) const {
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(nullptr, pixels, BufferSize(), UGrafUtils::GetReleaseDataProc());
    if (!provider) {
        UGrafUtils::ReleaseBitmapDataBuffer(pixels);
        Fail(kNilObjectErr);
    }
    CGImageRef image = CGImageCreate(fWidth, fHeight, 8, 32, std::size_t(fWidth) * kBytesPerPixel, fColorSpace,
                                     kLayout, provider, nullptr, true, kCGRenderingIntentPerceptual);
    // A made image holds its own reference to the provider. Without an image this is the last one,
    // and the pixels go with it.
    CGDataProviderRelease(provider);
    if (!image) Fail(kNilObjectErr);
    return image;
}
