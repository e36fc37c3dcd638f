/*
 * Draws an image into a 32-bit bitmap in memory and returns a new image made from those pixels.
 * PreRenderImage gets a zeroed buffer from malloc_aligned, draws into it and hands it to a data
 * provider, whose release callback frees it.
 */
#include "src/hiview/skin/TImageCache.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kAlignment = 16;
constexpr size_t kBitsPerComponent = 8;
constexpr size_t kBitsPerPixel = 32;
constexpr CGBitmapInfo kPixelLayout = kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host;

bool IsAligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % kAlignment == 0; }

} // namespace

// The result is the address to write to, while block receives the one to free; the two can differ.
// On failure both are null and nothing is left to free.
void* AUGUI::malloc_aligned(size_t size, void** block) {
    *block = nullptr;
    void* memory = std::malloc(size);
    if (!memory) return nullptr;
    void* result = memory;
    if (!IsAligned(memory)) {
        void* larger = std::realloc(memory, size + kAlignment - 1);
        if (!larger) {
            // A failed realloc leaves the old memory allocated, so it has to be freed here.
            std::free(memory);
            return nullptr;
        }
        memory = larger;
        auto address = reinterpret_cast<std::uintptr_t>(larger);
        // Rounds up to a multiple of 16: address 4104 gives (4104 + 15) / 16 = 257, and 257 * 16 =
        // 4112. The 15 extra bytes cover the largest possible shift.
        result = reinterpret_cast<void*>((address + kAlignment - 1) / kAlignment * kAlignment);
    }
    // Zero is transparent in this pixel layout, so whatever the image leaves uncovered stays
    // clear.
    std::memset(result, 0, size);
    *block = memory;
    return result;
}

// Frees info, the address malloc gave, and not data, which may lie some bytes further in.
void TImageCache::ReleaseImageBuffer(void* info, const void* data, size_t) {
    if (data) std::free(info);
}

CGImageRef TImageCache::PreRenderImage(CGImageRef image) {
    size_t width = CGImageGetWidth(image);
    size_t height = CGImageGetHeight(image);
    // Rows have no padding: a width of 10 gives (320 + 7) / 8 = 40 bytes.
    size_t rowBytes = (width * kBitsPerPixel + 7) / 8;
    void* block = nullptr;
    void* pixels = AUGUI::malloc_aligned(rowBytes * height, &block);
    if (!pixels) return nullptr;
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    CGContextRef context = CGBitmapContextCreate(pixels, width, height, kBitsPerComponent, rowBytes, space, kPixelLayout);
    if (!context) {
        CGColorSpaceRelease(space);
        // No provider owns the buffer yet, so it is freed by hand.
        std::free(block);
        return nullptr;
    }
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image);
    CGContextRelease(context);
    CGDataProviderRef provider =
        CGDataProviderCreateWithData(block, pixels, rowBytes * height, &TImageCache::ReleaseImageBuffer);
    CGImageRef rendered = CGImageCreate(width, height, kBitsPerComponent, kBitsPerPixel, rowBytes, space, kPixelLayout,
                                        provider, nullptr, true, kCGRenderingIntentDefault);
    // The image keeps its own reference to the provider, so the pixels live as long as the image
    // does. The caller owns the image returned.
    CGDataProviderRelease(provider);
    CGColorSpaceRelease(space);
    return rendered;
}
