/*
 * Makes a still from an MPEG file and works out where frames of one size belong in another. For a
 * still, GetPreviewFromMPEG joins three pieces in one buffer: the headers from the start of the
 * file or from the cache, one intra-coded picture found from an estimated position, and an end
 * code. MPEG2GWorld decodes that buffer, and WritePicture, called by the decoder, draws the first
 * picture into a new world. The rectangle functions are independent of this and build on
 * GetCorrectedMediaRect, which works in the target's pixels.
 */
#include "src/media/conversion/UMediaConverter.h"

#include <cstdio>

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/MovieFrames.h"
#include "quicktime/VideoDecompression.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/conversion/CMPEGPreviewCache.h"
#include "src/media/conversion/CMPEGReader.h"
#include "src/media/pictures/UGrafUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr UInt32 kSequenceHeader = 0x1B3, kPicture = 0x100, kGroup = 0x1B8;
constexpr unsigned char kSequenceEnd[4] = {0, 0, 1, 0xB7};

// Shared by MPEG2GWorld and the decoder's callback: the sizes go in, the world comes out. A world
// that is set also marks that a picture has been taken.
struct DecodingContext {
    long width = 0, height = 0, displayWidth = 0;
    bool wideScreen = false;
    GWorldPtr world = nullptr;
};

OSErr WritePicture(void* refcon, int width, int height, const UInt8* const planes[3], const int rowBytes[3]) {
    auto& context = *static_cast<DecodingContext*>(refcon);
    // Later pictures are accepted but ignored, so the first one stays.
    if (context.world) return noErr;
    if (width == 0) width = int(context.width);
    if (height == 0) height = int(context.height);
    // Full-height pictures 480 wide have pixels wider than they are high, so they are drawn 720
    // wide.
    const long displayWidth = width == 480 && (height == 480 || height == 576) ? 720 : width;
    const Rect bounds = {0, 0, short(height), short(displayWidth)};
    context.world = UGrafUtils::CreateGWorld(bounds, 32);
    if (!context.world) return memFullErr;
    // The planar picture: three (offset, row bytes) pairs, then Y, Cb, Cr.
    const long chromaWidth = width / 2, chromaHeight = height / 2;
    // For 352 by 240 this is 24 + 84480 + 2 * 21120 = 126744 bytes, with the planes at 24, 84504
    // and 105624.
    const long size = 24 + long(width) * height + 2 * chromaWidth * chromaHeight;
    Handle picture = NewHandle(size);
    if (!picture) return -620;
    auto* bytes = reinterpret_cast<UInt8*>(*picture);
    const long offsets[3] = {24, 24 + long(width) * height, 24 + long(width) * height + chromaWidth * chromaHeight};
    const long rows[3] = {width, chromaWidth, chromaWidth};
    for (int i = 0; i < 3; ++i) {
        WriteBE32(bytes + 8 * i, UInt32(offsets[i]));
        WriteBE32(bytes + 8 * i + 4, UInt32(rows[i]));
        // Copied line by line because the decoder's row length may differ from the packed one used
        // here.
        const long lines = i == 0 ? height : chromaHeight;
        for (long line = 0; line < lines; ++line)
            std::memcpy(bytes + offsets[i] + line * rows[i], planes[i] + line * rowBytes[i], size_t(rows[i]));
    }
    Handle description = NewHandleClear(sizeof(ImageDescription));
    if (!description) {
        DisposeHandle(picture);
        return -620;
    }
    auto& image = *reinterpret_cast<ImageDescription*>(*description);
    image.idSize = 86;
    image.cType = kYUV420CodecType;
    image.version = 1;
    image.width = SInt16(width);
    image.height = SInt16(height);
    image.hRes = image.vRes = 72 << 16;
    image.spatialQuality = codecMaxQuality + 1;
    image.frameCount = 1;
    image.depth = 24;
    image.clutID = -1;
    // A wide picture 720 by 480 gets 405 lines, from 37 to 442; the full source height is squeezed
    // into that band.
    const long visible = context.wideScreen ? displayWidth * 9 / 16 : height;
    Rect target = bounds;
    if (visible < height) {
        target.top = short((height - visible) / 2);
        target.bottom = short(target.top + visible);
    }
    const Rect source = {0, 0, short(height), short(width)};
    const OSErr err = DecompressImage(*picture, reinterpret_cast<ImageDescriptionHandle>(description),
                                      GetGWorldPixMap(context.world), &source, &target, srcCopy, nullptr);
    DisposeHandle(description);
    DisposeHandle(picture);
    // The world is already in the context, so MPEG2GWorld can dispose of it when it catches this.
    if (err) LException::Throw(err);
    return noErr;
}

// Collects bytes into the output block; false once it is full.
struct Output {
    std::vector<unsigned char> bytes;
    bool Add(unsigned char byte) {
        if (long(bytes.size()) >= UMediaConverter::kBlockSize) return false;
        bytes.push_back(byte);
        return true;
    }
};

// Gathers everything from a sequence header up to, but not including, the first picture start
// code, which is where PicturePass goes on. It fails when the data ends or the output fills up
// before a picture comes.
bool HeaderPass(CMPEGReader& reader, std::vector<unsigned char>& block, Output& output, long& width, long& height) {
    reader.SetPosition(0);
    bool collecting = false;
    for (long n; (n = reader.Read(block.data(), long(block.size()))) > 0;) {
        for (long i = 0; i < n; ++i) {
            // The code and the four bytes after it must both lie within the bytes just read.
            if (i + 8 <= n) {
                const UInt32 value = ReadBE32(block.data() + i);
                if (value == kSequenceHeader) {
                    if (!collecting) {
                        const UInt32 size = ReadBE32(block.data() + i + 4);
                        // Width and height are 12 bits each: 0x2D01E0 in the upper three bytes
                        // gives 720 and 480.
                        width = long(size >> 20);
                        height = long((size >> 8) & 0xFFF);
                    }
                    collecting = true;
                    // A further sequence header before any picture starts the collection afresh,
                    // so only the last one is kept; the size stays that of the first.
                    output.bytes.clear();
                } else if (value == kPicture && collecting) {
                    return true;
                }
            }
            if (collecting && !output.Add(block[size_t(i)])) return false;
        }
    }
    return false;
}

// Appends the first intra-coded picture at or after position to the output. The result is 1 when
// one was taken, and 0 when none was found or the output filled up before the picture's end.
int PicturePass(CMPEGReader& reader, std::vector<unsigned char>& block, Output& output, SInt64 position) {
    reader.SetPosition(std::min(position, reader.GetMaxPosition()));
    int taken = 0;
    bool collecting = false;
    for (long n; (n = reader.Read(block.data(), long(block.size()))) > 0;) {
        for (long i = 0; i < n; ++i) {
            if (i + 8 <= n) {
                const UInt32 value = ReadBE32(block.data() + i);
                if (value == kPicture) {
                    if (taken) return taken;
                    const UInt16 header = ReadBE16(block.data() + i + 4);
                    // The 16 bits hold a 10-bit temporal reference, then the 3-bit picture type,
                    // where 1 means intra-coded. For 0x014F the reference is 5 and the type 1.
                    if (((header >> 3) & 7) == 1) {
                        // Clears the temporal reference, since the picture will be the first and
                        // only one of its stream; 0x014F becomes 0x000F. The change is made in the
                        // block before the loop copies these bytes to the output.
                        block[size_t(i + 4)] = 0;
                        block[size_t(i + 5)] &= 0x3F;
                        ++taken;
                        collecting = true;
                    }
                } else if (taken && value >= kGroup && (value >> 8) == 1) {
                    // Slices (0x101 to 0x1AF) and extensions (0x1B5) lie below kGroup and stay
                    // with the picture; a group, pack or packet code ends it.
                    return taken;
                }
            }
            if (collecting && !output.Add(block[size_t(i)])) return 0;
        }
    }
    return taken;
}

} // namespace

GWorldPtr UMediaConverter::GetPreviewFromMPEG(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo) {
    CMPEGReader reader(spec, fileInfo);
    reader.Initialize();
    const SInt64 duration = fileInfo->GetDuration();
    // Assumes that bytes are spread evenly over time: a tenth of the duration leads to a tenth of
    // the length. An unknown duration leads to the start. time and the duration must share one
    // unit.
    const SInt64 position = duration > 0 ? time * reader.GetLength() / duration : 0;
    std::vector<unsigned char> block(kBlockSize);
    Output output;
    output.bytes.reserve(kBlockSize);
    FileMediaInfo info;
    fileInfo->GetMediaInfo(info);
    long width = info.video.width, height = info.video.height;
    // On a cache hit the header scan is skipped, and width and height stay those of the file's
    // media info.
    if (!CMPEGPreviewCache::sPreviewCache.ReadFromCache(spec, output.bytes)) {
        if (!HeaderPass(reader, block, output, width, height)) return nullptr;
        CMPEGPreviewCache::sPreviewCache.WriteToCache(spec, output.bytes.data(), long(output.bytes.size()));
    }
    if (PicturePass(reader, block, output, position) != 1) return nullptr;
    for (unsigned char byte : kSequenceEnd)
        if (!output.Add(byte)) return nullptr;
    return MPEG2GWorld(output.bytes.data(), long(output.bytes.size()), width, height, info.video.wideScreen);
}

GWorldPtr UMediaConverter::MPEG2GWorld(const unsigned char* data, long length, long width, long height,
                                       bool wideScreen) {
    DecodingContext context;
    context.width = width;
    context.height = height;
    context.displayWidth = width == 480 && (height == 480 || height == 576) ? 720 : width;
    context.wideScreen = wideScreen;
    try {
        // On an error the world is disposed of here; otherwise it passes to the caller, who must
        // dispose of it.
        if (DecodeMPEGVideoStream(data, length, WritePicture, &context) != noErr && context.world) {
            DisposeGWorld(context.world);
            context.world = nullptr;
        }
    } catch (...) {
        if (context.world) DisposeGWorld(context.world);
        throw;
    }
    return context.world;
}

Rect UMediaConverter::GetCorrectedMediaRect(const Rect& frameRect, long w, long h) {
    const long W = frameRect.right - frameRect.left, H = frameRect.bottom - frameRect.top;
    const Rect whole = {0, 0, short(h), short(w)};
    // Sizes that are whole multiples of each other in both directions fill the target, such as 352
    // by 240 in 704 by 480.
    if (W > 0 && H > 0 && w > 0 && h > 0 &&
        ((W % w == 0 && H % h == 0) || (w % W == 0 && h % H == 0)))
        return whole;
    if (W == 720 && (H == 480 || H == 576)) {
        if (w != 352 && w != 704) return whole;
        // Lets the 720-wide frame overhang the target equally on both sides: -8 to 712 for 704,
        // and -4 to 356, half of 720, for 352. The edges are cut off instead of the picture being
        // squeezed.
        const short g = w == 352 ? 4 : 8;
        return Rect{0, short(-g), short(h), short(w + g)};
    }
    // Twice 352 is 704, centred in 720 with 8 columns free on each side.
    if (W == 352 && (H == 240 || H == 288)) return w == 720 ? Rect{0, 8, short(h), 712} : whole;
    if (W == 480 && (H == 480 || H == 576)) return whole;
    if (W <= 0 || H <= 0 || h <= 0) return whole;
    const long l = h * 4 / 3;
    long r = 0, o = 0;
    if (double(W) / H > double(l) / h) {
        r = H * l / W;
        o = w;
    } else {
        r = h;
        o = w * (W * h / H) / l;
    }
    const short top = short((h - r) / 2), left = short((w - o) / 2);
    return Rect{top, left, short(top + r), short(left + o)};
}

Rect UMediaConverter::GetCorrectedMovieBox(Movie movie, long width, long height) {
    Rect bounds;
    GetMovieNaturalBoundsRect(movie, &bounds);
    return GetCorrectedMediaRect(bounds, width, height);
}

void SetRectAspectRatio(CGRect& rect, double aspectWidth, double aspectHeight) {
    const double ratio = aspectHeight / aspectWidth;
    const double width = rect.size.width, height = rect.size.height;
    if (width <= 0) return;
    if (height / width > ratio) {
        // Whole pixels only. In the other branch, 800 by 480 brought to 4:3 becomes 640 wide and
        // moves right by 80.
        const double newHeight = std::trunc(ratio * width);
        rect.origin.y += (height - newHeight) / 2;
        rect.size.height = newHeight;
    } else if (height / width < ratio) {
        const double newWidth = std::trunc(height / ratio);
        rect.origin.x += (width - newWidth) / 2;
        rect.size.width = newWidth;
    }
}

// viewRect is both input and output: it comes back as the centred 4:3 part of itself. The result
// is the frame's rectangle scaled from w by h to that part and moved to its origin; it can reach
// beyond viewRect where GetCorrectedMediaRect overhangs.
Rect UMediaConverter::GetMediaDisplayRect43(const Rect& frameRect, Rect& viewRect, long w, long h) {
    Rect r = GetCorrectedMediaRect(frameRect, w, h);
    CGRect view;
    view.origin.x = viewRect.left;
    view.origin.y = viewRect.top;
    view.size.width = viewRect.right - viewRect.left;
    view.size.height = viewRect.bottom - viewRect.top;
    SetRectAspectRatio(view, 640, 480);
    const double sx = w > 0 ? view.size.width / w : 0, sy = h > 0 ? view.size.height / h : 0;
    r = Rect{short(r.top * sy), short(r.left * sx), short(r.bottom * sy), short(r.right * sx)};
    viewRect = Rect{short(view.origin.y), short(view.origin.x), short(view.origin.y + view.size.height),
                    short(view.origin.x + view.size.width)};
    OffsetRect(&r, viewRect.left, viewRect.top);
    return r;
}

bool UMediaConverter::IsMPEGVideo(const TFSSpec& spec) {
    std::FILE* file = std::fopen(spec.GetPosixPath().c_str(), "rb");
    if (!file) return false;
    unsigned char start[4] = {};
    const bool whole = std::fread(start, 1, 4, file) == 4;
    // Closed before the bytes are judged, so no return below leaves the file open; a file shorter
    // than four bytes fails.
    std::fclose(file);
    if (!whole || start[0] != 0 || start[1] != 0 || start[2] != 1) return false;
    return start[3] == 0xB3 || start[3] == 0xBA || start[3] == 0xE0;
}
