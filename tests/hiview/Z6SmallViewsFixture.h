// The small styled views in tests: pictures of a view's own drawing in a
// bitmap of its size, and subclasses that note each drawing.
#pragma once

#include "HIViewFixture.h"

#include "src/hiview/views/GetTViewFromControl.h"
#include "src/hiview/skin/Z6FillIndicator.h"
#include "src/hiview/skin/Z6TimeDisplay.h"

#include <cstdlib>
#include <functional>
#include <vector>

namespace smallviews {

// Premultiplied ARGB pixels, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<UInt32> pixels;

    UInt32 At(int x, int y) const { return pixels[size_t(y * width + x)]; }
    // The pixels of the columns from left to right (exclusive) on which
    // the two pictures differ by more than the edge of a glyph may.
    int Differing(const Pixels& other, int left, int right) const {
        int count = 0;
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                for (int shift = 0; shift < 32; shift += 8)
                    if (std::abs(int((At(x, y) >> shift) & 0xFF) - int((other.At(x, y) >> shift) & 0xFF)) > 0x30) {
                        ++count;
                        break;
                    }
        return count;
    }
    // Whether any pixel of those columns holds ink.
    bool Inked(int left, int right) const {
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                if (At(x, y) >> 24 > 0x40) return true;
        return false;
    }
};

// What draw leaves in a clear bitmap of that size.
inline Pixels Draw(int width, int height, const std::function<void(CGContextRef)>& draw) {
    CGContextRef context = CGBitmapContextCreate(nullptr, size_t(width), size_t(height), 8, 0,
                                                 CGColorSpaceCreateDeviceRGB(), 0);
    draw(context);
    Pixels picture{width, height, {}};
    auto* bytes = static_cast<const UInt8*>(CGBitmapContextGetData(context));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.pixels.push_back(
                *reinterpret_cast<const UInt32*>(bytes + y * CGBitmapContextGetBytesPerRow(context) + x * 4));
    CGContextRelease(context);
    return picture;
}

class CountingTimeDisplay : public Z6TimeDisplay {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.test.CountingTimeDisplay";
    using Z6TimeDisplay::Z6TimeDisplay;
    void Draw(RgnHandle region, CGContextRef context) override {
        ++fDraws;
        Z6TimeDisplay::Draw(region, context);
    }
    int fDraws = 0;
};

// Notes the fraction each drawing showed.
class RecordingFillIndicator : public Z6FillIndicator {
public:
    static constexpr const char* kClassID = "com.melvo.tcl.test.RecordingFillIndicator";
    using Z6FillIndicator::Z6FillIndicator;
    void Draw(RgnHandle region, CGContextRef context) override {
        Z6FillIndicator::Draw(region, context);
        fDrawn.push_back(GetFraction());
    }
    std::vector<double> fDrawn;
};

} // namespace smallviews
