/*
 * Moves pictures between QuickDraw worlds, Core Graphics images, planar 4:2:0 frames, movies and
 * files. The worlds made here come from CreateGWorld, and the buffers under images from
 * AllocateBitmapDataBuffer, whose release callback frees them with the image. A preview runs
 * through the whole chain: FileToGWorld finds a picture, CopyGWorld scales it and GWorldToCGImage
 * copies its pixels into an image. Worlds and images returned belong to the caller, and
 * intermediate worlds are disposed of on success and on a throw.
 */
#include "src/media/pictures/UGrafUtils.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/GraphicsImport.h"
#include "quicktime/MovieFrames.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/conversion/UMediaConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void MyCGReleaseDataCallback(void*, const void* data, std::size_t) {
    UGrafUtils::ReleaseBitmapDataBuffer(const_cast<void*>(data));
}

// The next multiple of 16, or the value itself when it is one: 1080 gives 1088, 720 stays 720.
long RoundUp16(long value) { return (value + 15) / 16 * 16; }

UInt8 Clamp(SInt32 value) { return UInt8(std::clamp<SInt32>(value, 0, 255)); }

// Steps by the world's own row bytes, which can be more than four times its width. The address
// holds only while the pixels are locked.
UInt32* Row(PixMapHandle pixels, long y) {
    return reinterpret_cast<UInt32*>(GetPixBaseAddr(pixels) + y * GetPixRowBytes(pixels));
}

short Width(const Rect& r) { return short(r.right - r.left); }
short Height(const Rect& r) { return short(r.bottom - r.top); }

// Restores the current port and device when the scope ends, by a throw too, so no caller is left
// drawing into a world that may be gone.
struct PortSaver {
    PortSaver() { GetGWorld(&port, &device); }
    ~PortSaver() { SetGWorld(port, device); }
    CGrafPtr port = nullptr;
    GDHandle device = nullptr;
};

} // namespace

void* UGrafUtils::AllocateBitmapDataBuffer(std::size_t size) {
    // A size of zero still asks for one byte, so a null result can only mean that memory ran out.
    void* buffer = std::calloc(size ? size : 1, 1);
    if (!buffer) Fail(kNilObjectErr);
    return buffer;
}

void UGrafUtils::ReleaseBitmapDataBuffer(void* buffer) { std::free(buffer); }

CGDataProviderReleaseDataCallback UGrafUtils::GetReleaseDataProc() { return MyCGReleaseDataCallback; }

void UGrafUtils::Convert420ToRGB(GWorldPtr world, const UInt8* y, const UInt8* cb, const UInt8* cr, long width,
                                 long height) {
    PixMapHandle pixels = GetGWorldPixMap(world);
    LockPixels(pixels);
    Rect bounds;
    GetPixBounds(pixels, &bounds);
    // The plane's row length comes from the rounded width, not the visible one: a width of 360
    // gives luma rows of 368 and chroma rows of 184. Using the plain width would skew the picture.
    const long lumaRow = RoundUp16(width), chromaRow = lumaRow / 2;
    const long rows = std::min<long>(height, Height(bounds)), columns = std::min<long>(width, Width(bounds));
    for (long row = 0; row < rows; ++row) {
        UInt32* out = Row(pixels, row);
        for (long column = 0; column < columns; ++column) {
            // Fixed-point arithmetic with factors scaled by 65536; adding 32768 rounds before the
            // shift. With neutral chroma, luma 16 gives 0 and luma 235 gives (76309 × 219 + 32768)
            // >> 16 = 255. Other mixes can leave 0 to 255, hence the clamp. Each chroma sample
            // serves a block of 2 × 2 pixels.
            const SInt32 l = SInt32(y[row * lumaRow + column]) - 16;
            const long c = (row / 2) * chromaRow + column / 2;
            const SInt32 u = SInt32(cb[c]) - 128, v = SInt32(cr[c]) - 128;
            const UInt8 r = Clamp((76309 * l + 104597 * v + 32768) >> 16);
            const UInt8 g = Clamp((76309 * l - 25675 * u - 53279 * v + 32768) >> 16);
            const UInt8 b = Clamp((76309 * l + 132201 * u + 32768) >> 16);
            // The alpha byte stays zero; GWorldToCGImage called without alpha makes such pixels
            // opaque.
            out[column] = UInt32(r) << 16 | UInt32(g) << 8 | b;
        }
    }
    UnlockPixels(pixels);
}

void UGrafUtils::ConvertRGBTo420W(GWorldPtr world, UInt16* y, UInt16* cb, UInt16* cr, long width, long height) {
    PixMapHandle pixels = GetGWorldPixMap(world);
    LockPixels(pixels);
    const long lumaWidth = RoundUp16(width), lumaHeight = RoundUp16(height), chromaRow = lumaWidth / 2;
    Rect bounds;
    GetPixBounds(pixels, &bounds);
    // Cut to the world and to an even number, so that a 2 × 2 block does not read outside the
    // pixels. Samples of the planes beyond this are not written: with a height of 1080 and a world
    // as high, the planes have 1088 rows and the last 8 keep what the caller put there.
    const long rows = std::min<long>(lumaHeight, Height(bounds)) & ~1L;
    const long columns = std::min<long>(lumaWidth, Width(bounds)) & ~1L;
    for (long row = 0; row < rows; row += 2) {
        for (long column = 0; column < columns; column += 2) {
            SInt32 sumU = 0, sumV = 0;
            for (long dy = 0; dy < 2; ++dy) {
                const UInt32* in = Row(pixels, row + dy);
                for (long dx = 0; dx < 2; ++dx) {
                    const UInt32 pixel = in[column + dx];
                    const SInt32 r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
                    // White gives (56284 × 255 + 32768) >> 16 = 219, and with the offset 235;
                    // black gives 16.
                    y[(row + dy) * lumaWidth + column + dx] = UInt16(((16829 * r + 33039 * g + 6416 * b + 32768) >> 16) + 16);
                    sumU += (-9729 * r - 19055 * g + 28784 * b + 32768) >> 16;
                    sumV += (28784 * r - 24121 * g - 4663 * b + 32768) >> 16;
                }
            }
            // The sum covers four pixels without their offset, so 512 is four times 128 and the
            // shift takes the mean. Four pure blue pixels give 112 each: (448 + 512) >> 2 = 240.
            cb[(row / 2) * chromaRow + column / 2] = UInt16((sumU + 512) >> 2);
            cr[(row / 2) * chromaRow + column / 2] = UInt16((sumV + 512) >> 2);
        }
    }
    UnlockPixels(pixels);
}

// Turns QuickDraw's downward y into an upward one measured from the reference's bottom edge. With
// that edge at 100, a rectangle from top 10 to bottom 30 gets y 70 and height 20.
CGRect UGrafUtils::QDRectToCGRect(const Rect& rect, const Rect& reference) {
    CGRect result;
    result.origin.x = rect.left;
    result.origin.y = reference.bottom - rect.bottom;
    result.size.width = rect.right - rect.left;
    result.size.height = rect.bottom - rect.top;
    // An inverted rectangle is turned round, not refused: left 50 and right 20 first give x 50 and
    // width -30, then x 20 and width 30.
    if (result.size.width < 0) result.origin.x += result.size.width, result.size.width = -result.size.width;
    if (result.size.height < 0) result.origin.y += result.size.height, result.size.height = -result.size.height;
    return result;
}

Rect UGrafUtils::GetGWorldRect(GWorldPtr world) {
    Rect bounds;
    GetPixBounds(GetGWorldPixMap(world), &bounds);
    return bounds;
}

GWorldPtr UGrafUtils::CreateGWorld(const Rect& rect, short depth) {
    // Depths above 32 keep only their low five bits, so 40 becomes 8. That can never produce 32,
    // and such depths are refused with the rest.
    const short pixelDepth = depth < 33 ? depth : short(depth & 31);
    if (pixelDepth != 32 || Width(rect) <= 0 || Height(rect) <= 0) return nullptr;
    PortSaver saver;
    GWorldPtr world = nullptr;
    if (NewGWorld(&world, 32, &rect, nullptr, nullptr, 0) != noErr || !world) return nullptr;
    PixMapHandle pixels = GetGWorldPixMap(world);
    // The world is returned with its pixels still locked; GWorldToCGImage reads rows without
    // locking them itself.
    LockPixels(pixels);
    for (long row = 0; row < Height(rect); ++row) std::memset(Row(pixels, row), 0, size_t(Width(rect)) * 4);
    return world;
}

GWorldPtr UGrafUtils::CopyGWorld(GWorldPtr source, const Rect*, const Rect& destinationRect, bool) {
    // The copy starts at 0, 0 wherever the destination lies, as only its size matters. CopyBits
    // scales when the two rectangles differ in size.
    const Rect target = {0, 0, Height(destinationRect), Width(destinationRect)};
    GWorldPtr copy = CreateGWorld(target, 32);
    if (!copy) LException::Throw('nilP');
    const Rect from = GetGWorldRect(source);
    CopyBits(GetPortBitMapForCopyBits(source), GetPortBitMapForCopyBits(copy), &from, &target, srcCopy, nullptr);
    return copy;
}

CGImageRef UGrafUtils::CopyGWorldToCGImage(GWorldPtr source, const Rect* sourceRect, const Rect& destinationRect,
                                           bool alpha) {
    GWorldPtr copy = CopyGWorld(source, sourceRect, destinationRect, alpha);
    CGImageRef image = nullptr;
    try {
        image = GWorldToCGImage(copy, alpha);
    } catch (...) {
        DisposeGWorld(copy);
        throw;
    }
    DisposeGWorld(copy);
    return image;
}

// Without alpha every pixel is made opaque: the image's words are read as
// premultiplied alpha first.
CGImageRef UGrafUtils::GWorldToCGImage(GWorldPtr world, bool alpha) {
    PixMapHandle pixels = GetGWorldPixMap(world);
    if (GetPixDepth(pixels) != 32) LException::Throw(paramErr);
    const Rect bounds = GetGWorldRect(world);
    const long width = Width(bounds), height = Height(bounds), rowBytes = width * 4;
    // The rows are packed to exactly width × 4 bytes, dropping any padding of the world, and the
    // image no longer depends on the world afterwards.
    auto* data = static_cast<UInt32*>(AllocateBitmapDataBuffer(size_t(rowBytes) * size_t(height)));
    for (long row = 0; row < height; ++row) {
        const UInt32* in = Row(pixels, row);
        for (long column = 0; column < width; ++column)
            data[row * width + column] = alpha ? in[column] : (in[column] | 0xFF000000u);
    }
    CGDataProviderRef provider = CGDataProviderCreateWithData(nullptr, data, size_t(rowBytes) * size_t(height),
                                                              GetReleaseDataProc());
    if (!provider) {
        ReleaseBitmapDataBuffer(data);
        LException::Throw('nilP');
    }
    CGColorSpaceRef space = CGColorSpaceCreateDeviceRGB();
    // The pixels were copied as whole native words, so the image must be told the host's byte
    // order to find alpha in the top byte.
    CGImageRef image = CGImageCreate(size_t(width), size_t(height), 8, 32, size_t(rowBytes), space,
                                     kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host, provider, nullptr,
                                     true, kCGRenderingIntentPerceptual);
    CGColorSpaceRelease(space);
    // If no image was made, this drops the last reference to the provider and its callback frees
    // the data, so the failure path must not free it again.
    CGDataProviderRelease(provider);
    if (!image) LException::Throw('nilP');
    return image;
}

GWorldPtr UGrafUtils::PictureToGWorld(PicHandle picture, short depth, const Rect* rect) {
    Rect frame;
    if (!rect) rect = QDGetPictureBounds(picture, &frame);
    GWorldPtr world = CreateGWorld(*rect, depth);
    if (!world) LException::Throw('nilP');
    // Taken before SetGWorld, so that the caller's port is current again once the picture is
    // drawn.
    PortSaver saver;
    SetGWorld(world, nullptr);
    DrawPicture(picture, rect);
    return world;
}

void UGrafUtils::GetMovieNormalSize(Movie movie, long* width, long* height) {
    Rect bounds;
    GetMovieNaturalBoundsRect(movie, &bounds);
    if (width) *width = bounds.right - bounds.left;
    if (height) *height = bounds.bottom - bounds.top;
}

GWorldPtr UGrafUtils::MovieToGWorld(Movie movie, SInt64 time) {
    const TimeScale scale = GetMovieTimeScale(movie);
    // Multiplied before dividing to keep the fraction: 180000, two seconds at 90 kHz, becomes 1200
    // at a scale of 600. The limit to the duration below also keeps a late time within the 32-bit
    // TimeValue.
    SInt64 movieTime = time * scale / 90000;
    movieTime = std::min<SInt64>(movieTime, GetMovieDuration(movie));
    PicHandle picture = GetMoviePict(movie, TimeValue(movieTime));
    if (!picture) return nullptr;
    GWorldPtr world = nullptr;
    try {
        world = PictureToGWorld(picture, 32, nullptr);
    } catch (...) {
        DisposeHandle(reinterpret_cast<Handle>(picture));
        throw;
    }
    DisposeHandle(reinterpret_cast<Handle>(picture));
    return world;
}

CGImageRef UGrafUtils::MovieToCGImage(Movie movie, SInt64 time) {
    GWorldPtr world = MovieToGWorld(movie, time);
    if (!world) return nullptr;
    CGImageRef image = nullptr;
    try {
        image = GWorldToCGImage(world, false);
    } catch (...) {
        DisposeGWorld(world);
        throw;
    }
    DisposeGWorld(world);
    return image;
}

// Tries the sources in order: graphics importer, MPEG preview, movie. A movie already cached in
// fileInfo skips the first two. Null means that no source gave a picture, while an importer that
// opens but cannot be set up throws.
GWorldPtr UGrafUtils::FileToGWorld(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo) {
    GWorldPtr world = nullptr;
    const bool cached = fileInfo && fileInfo->GetCachedQTMovie();
    const FSSpec file = spec.GetFSSpec();
    if (!cached) {
        GraphicsImportComponent importer = nullptr;
        if (GetGraphicsImporterForFile(&file, &importer) == noErr) {
            Rect bounds;
            OSErr err = GraphicsImportGetNaturalBounds(importer, &bounds);
            if (!err && !(world = CreateGWorld(bounds, 32))) err = OSErr(memFullErr);
            if (!err) err = GraphicsImportSetGWorld(importer, world, nullptr);
            if (err) {
                if (world) DisposeGWorld(world);
                CloseComponent(importer);
                LException::Throw(err);
            }
            // A failed draw is not an error: the world is dropped and the later sources get their
            // turn.
            if (GraphicsImportDraw(importer) != noErr) {
                DisposeGWorld(world);
                world = nullptr;
            }
            CloseComponent(importer);
        }
    }
    if (!cached && !world && fileInfo) {
        const OSType format = fileInfo->GetMediaFormat();
        if (format == 'm1s ' || format == 'm1v ' || format == 'm2s ' || format == 'm2v ')
            world = UMediaConverter::GetPreviewFromMPEG(spec, time, fileInfo);
    }
    if (world) return world;
    Movie movie = cached ? fileInfo->GetCachedQTMovie() : nullptr;
    if (!movie) {
        short reference = 0;
        if (OpenMovieFile(&file, &reference, fsRdPerm) != noErr) return nullptr;
        const OSErr err = NewMovieFromFile(&movie, reference, nullptr, nullptr, 0, nullptr);
        CloseMovieFile(reference);
        if (err || !movie) return nullptr;
        // From here the description keeps the movie for later calls, which is why it is disposed
        // of below only when there is no fileInfo.
        if (fileInfo) fileInfo->SetCachedQTMovie(movie, nullptr, nullptr);
    }
    try {
        world = MovieToGWorld(movie, time);
    } catch (...) {
        if (!fileInfo) DisposeMovie(movie);
        throw;
    }
    if (!fileInfo) DisposeMovie(movie);
    return world;
}

CGImageRef UGrafUtils::GetPreviewForFile(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo) {
    GWorldPtr world = FileToGWorld(spec, time, fileInfo);
    if (!world) LException::Throw('nilP');
    const Rect bounds = GetGWorldRect(world);
    const long w = std::max<long>(Width(bounds), 1), h = Height(bounds);
    // Fits the width to 320 first, and the height to 240 only if the result is too high. 1920 ×
    // 1080 gives 320 × 180; 480 × 640 would give a height of 426, so it becomes 180 × 240. Smaller
    // pictures are enlarged the same way.
    Rect fitted = {0, 0, short(h * 320 / w), 320};
    if (h * 320 / w > 240) fitted = Rect{0, 0, 240, short(w * 240 / std::max<long>(h, 1))};
    CGImageRef image = nullptr;
    try {
        image = CopyGWorldToCGImage(world, nullptr, fitted, false);
    } catch (...) {
        DisposeGWorld(world);
        throw;
    }
    DisposeGWorld(world);
    if (!image) LException::Throw('nilP');
    return image;
}
