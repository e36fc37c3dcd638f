/*
 * Turns a PNG file into grey levels, then into either the recorder's polar rings or the dialog's
 * preview. Both ways begin in DrawPicture, which decodes the file and fits it into a square.
 * GetPolarDataFromFSSpec draws it at full size and samples it ring by ring; GetLabelPreviewPicture
 * draws it smaller, keeps what lies on the free ring and packs the shrunken result as a PNG in a
 * handle. In between, 0 is white and 255 black; the preview and, without the invert setting, the
 * rings leave with 255 as white.
 */
#include "src/ui/tattoo/DiscTattooPicture.h"

#include "base/MacErrors.h"
#include "carbon/hiview/CoreGraphics.h"
#include "corefoundation/CFData.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/ui/tattoo/GreyPNG.h"
#include "base/MacMemory.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

bool cInvertLabel = false;

namespace {

constexpr short kLabelStrings = 8105;
constexpr short kUnreadablePictureItem = 2;
constexpr double kPi = 3.141592653589793;
// Maps radius 570 onto 1024 pixels.
constexpr double kRadiusToPixels = 1.7964912280701755;
constexpr long kCentre = kGreySide / 2;
constexpr OSStatus kNotAPicture = -8969;
constexpr long kMaxPictureFileBytes = 256L * 1024 * 1024;

// CFRelease, unlike CGImageRelease and CGContextRelease, must not be given null.
struct CFReleaser {
    void operator()(const void* object) const {
        if (object) CFRelease(object);
    }
};
struct ImageReleaser {
    void operator()(CGImage* image) const { CGImageRelease(image); }
};
struct ContextReleaser {
    void operator()(CGContext* context) const { CGContextRelease(context); }
};

// The picture file's image; null with the status when it cannot be read.
CGImageRef ReadImage(const TFSSpec& file, OSStatus& status) {
    std::vector<UInt8> bytes;
    try {
        CBigFile input(file, true);
        input.Open(fsRdPerm);
        Int64 length = input.GetLength();
        // Refused before the buffer is sized, so a huge file costs no memory.
        if (length > Int64(kMaxPictureFileBytes)) LException::Throw(kNotAPicture);
        bytes.resize(size_t(length.Value()));
        if (!bytes.empty()) input.Read(bytes.data(), long(bytes.size()), Int64(0));
        input.Close();
    } catch (const LException& e) {
        status = e.GetErrorCode();
        return nullptr;
    }
    // CFDataCreate copies the bytes and the provider retains the data, so the image outlives both
    // locals. An empty file or one that is not a PNG yields no image and so kNotAPicture.
    std::unique_ptr<const __CFData, CFReleaser> data(CFDataCreate(nullptr, bytes.data(), CFIndex(bytes.size())));
    CGDataProviderRef provider = data ? CGDataProviderCreateWithCFData(data.get()) : nullptr;
    CGImageRef image = provider ? CGImageCreateWithPNGDataProvider(provider, nullptr, true, kCGRenderingIntentDefault)
                                : nullptr;
    CGDataProviderRelease(provider);
    status = image ? noErr : kNotAPicture;
    return image;
}

// The grey table's index of a pixel: 0 white, 255 black.
UInt8 GreyIndex(UInt32 argb) {
    const UInt32 alpha = argb >> 24;
    // Premultiplied: what is transparent shows the white below it.
    const UInt32 white = 255 - alpha;
    // Half-transparent black, alpha 128, gets 127 of white in each channel: the luminance is 127
    // and the index 128. The weights add up to 1000, and the 500 rounds to nearest.
    const UInt32 r = ((argb >> 16) & 0xFF) + white, g = ((argb >> 8) & 0xFF) + white, b = (argb & 0xFF) + white;
    const UInt32 luminance = (299 * r + 587 * g + 114 * b + 500) / 1000;
    return UInt8(255 - std::min<UInt32>(luminance, 255));
}

void PostUnreadable(const TFSSpec& file, SInt32 code) {
    UMessenger::ParamText(TCFString(), file.GetName(), TCFString::Int(long(code)), TCFString());
    UMessenger::PostMessage(kLabelStrings, kUnreadablePictureItem);
}

} // namespace

// grey must hold size times size bytes and is written only on success.
OSStatus DrawPicture(const TFSSpec& file, UInt8* grey, long size) {
    OSStatus status = noErr;
    std::unique_ptr<CGImage, ImageReleaser> image(ReadImage(file, status));
    if (!image) return status;
    const long w = long(CGImageGetWidth(image.get())), h = long(CGImageGetHeight(image.get()));
    if (w <= 0 || h <= 0) return kNotAPicture;
    // The shorter side sets the scale: 2048 by 1024 into 2048 gives scale 2, a 4096 by 2048 image
    // and a left edge at -1024, so a quarter is cut on each side.
    const double scale = double(size) / double(std::min(w, h));
    const long fittedW = long(double(w) * scale), fittedH = long(double(h) * scale);
    const CGRect destination = CGRectMake(CGFloat((size - fittedW) / 2), CGFloat((size - fittedH) / 2),
                                          CGFloat(fittedW), CGFloat(fittedH));
    std::vector<UInt32> pixels(size_t(size * size), 0);
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // Host byte order puts alpha in the top byte of each UInt32, as GreyIndex reads it.
    std::unique_ptr<CGContext, ContextReleaser> context(
        CGBitmapContextCreate(pixels.data(), size_t(size), size_t(size), 8, size_t(size) * 4, space,
                              kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host));
    CGColorSpaceRelease(space);
    if (!context) return memFullErr;
    CGContextSetRGBFillColor(context.get(), 1, 1, 1, 1);
    CGContextFillRect(context.get(), CGRectMake(0, 0, CGFloat(size), CGFloat(size)));
    CGContextDrawImage(context.get(), destination, image.get());
    // The bitmap's memory starts with the top row, which is the order grey needs.
    for (size_t i = 0; i < pixels.size(); ++i) grey[i] = GreyIndex(pixels[i]);
    return noErr;
}

void GetPictureGrayscaleData(const TFSSpec& file, UInt8* grey) {
    OSStatus status = DrawPicture(file, grey, kGreySide);
    if (status == noErr) return;
    PostUnreadable(file, status);
    LException::Throw(1);
}

void ConvertToPolarCoordinates(const UInt8* grey, UInt8* polar) {
    UInt8* out = polar;
    for (long r = kTattooFirstRadius; r <= kTattooLastRadius; ++r) {
        for (long k = 0; k < kTattooRingBytes; ++k) {
            // Theta 0 points down the rows and the column falls as theta grows, so a ring starts
            // below the centre and turns left: sample 936, a quarter of 3744, lies straight left.
            // At radius 569 the offset reaches 1022, which keeps row and column between 2 and
            // 2046.
            const double theta = 2.0 * double(k) * kPi / double(kTattooRingBytes);
            const long x = long(std::trunc(double(r) * std::cos(theta) * kRadiusToPixels));
            const long y = long(std::trunc(double(r) * std::sin(theta) * kRadiusToPixels));
            const long row = kCentre + x, column = kCentre - y;
            UInt8 sample = 0;
            if (row >= 0 && row < kGreySide && column >= 0 && column < kGreySide)
                sample = grey[row * kGreySide + column];
            *out++ = cInvertLabel ? sample : UInt8(255 - sample);
        }
    }
}

void GetPolarDataFromFSSpec(const TFSSpec& file, UInt8* polar) {
    // About 4 MB, too much for a stack; nothrow gives a null that FailNIL turns into the
    // framework's own error.
    std::unique_ptr<UInt8[]> grey(new (std::nothrow) UInt8[kGreyBytes]());
    FailNIL(grey.get());
    GetPictureGrayscaleData(file, grey.get());
    ConvertToPolarCoordinates(grey.get(), polar);
}

// For a side of 784 and 43 per cent, half is 392, the inner radius 16856 / 100 = 168 and the inset
// 224.
long DiscClipInset(long side, short percentUsed) {
    const long half = side / 2;
    return half - (half * percentUsed) / 100;
}

namespace {

// Inside the oval of the rectangle (left, top) to (right, bottom), pixel
// centres counted.
bool InOval(long h, long v, long left, long top, long right, long bottom) {
    const double a = double(right - left) / 2, b = double(bottom - top) / 2;
    // At 0 per cent the inner oval has no width and holds no pixel, so the ring is the whole disc.
    if (a <= 0 || b <= 0) return false;
    const double x = (double(h) + 0.5 - double(left) - a) / a, y = (double(v) + 0.5 - double(top) - b) / b;
    return x * x + y * y <= 1.0;
}

// The edges of the ring: ring pixels with a neighbour off the ring.
bool OnRingEdge(const std::vector<UInt8>& ring, long h, long v, long side) {
    if (!ring[size_t(v * side + h)]) return false;
    const long around[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& step : around) {
        const long x = h + step[0], y = v + step[1];
        // Beyond the square counts as off the ring, so ring pixels at the border are framed as
        // well.
        if (x < 0 || y < 0 || x >= side || y >= side || !ring[size_t(y * side + x)]) return true;
    }
    return false;
}

} // namespace

bool InDiscClipRegion(long h, long v, long side, short percentUsed) {
    if (!InOval(h, v, 0, 0, side, side)) return false;
    const long inset = DiscClipInset(side, percentUsed);
    return !InOval(h, v, inset, inset, side - inset, side - inset);
}

PicHandle GetLabelPreviewPicture(const TFSSpec* file, short percentUsed, bool invert) {
    const long side = kPreviewDrawnSide;
    // The whole mask is needed before drawing, because OnRingEdge looks at the neighbours on all
    // four sides.
    std::vector<UInt8> ring(size_t(side * side));
    for (long v = 0; v < side; ++v)
        for (long h = 0; h < side; ++h) ring[size_t(v * side + h)] = InDiscClipRegion(h, v, side, percentUsed);
    // Grey table indexes: 0 white, 255 black.
    std::vector<UInt8> drawn(size_t(side * side), 0);
    if (file) {
        std::vector<UInt8> picture(size_t(side * side), 0);
        if (OSStatus status = DrawPicture(*file, picture.data(), side)) {
            PostUnreadable(*file, status);
            LException::Throw(1);
        }
        for (size_t i = 0; i < drawn.size(); ++i)
            if (ring[i]) drawn[i] = picture[i];
    }
    for (long v = 0; v < side; ++v)
        for (long h = 0; h < side; ++h) {
            UInt8& pixel = drawn[size_t(v * side + h)];
            // Inverting comes before the frame, so the edge is black either way; pixels off the
            // ring stay white.
            if (invert && ring[size_t(v * side + h)]) pixel = UInt8(255 - pixel);
            if (OnRingEdge(ring, h, v, side)) pixel = 255;
        }
    // Four by four drawn pixels make one shown pixel, as grey levels.
    const long scale = side / kPreviewSide;
    std::vector<UInt8> shown(size_t(kPreviewSide * kPreviewSide));
    for (long v = 0; v < kPreviewSide; ++v)
        for (long h = 0; h < kPreviewSide; ++h) {
            // With 8 of 16 drawn pixels black, the sum is 2040, the mean 127 and the shown level
            // 128, since PNG grey counts up to white.
            long sum = 0;
            for (long y = 0; y < scale; ++y)
                for (long x = 0; x < scale; ++x) sum += drawn[size_t((v * scale + y) * side + h * scale + x)];
            shown[size_t(v * kPreviewSide + h)] = UInt8(255 - sum / (scale * scale));
        }
    const std::vector<UInt8> png = EncodeGreyPNG(shown.data(), kPreviewSide, kPreviewSide);
    // The handle holds PNG bytes, not QuickDraw picture data, although its type says PicHandle;
    // the dialog frees it with DisposeHandle.
    Handle picture = NewHandle(Size(png.size()));
    if (!picture) FailMemError();
    std::memcpy(*picture, png.data(), png.size());
    return reinterpret_cast<PicHandle>(picture);
}
