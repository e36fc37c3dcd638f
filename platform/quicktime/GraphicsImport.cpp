/*
 * Opens a still picture file far enough to learn its codec and size, then decodes it on demand
 * into a 32-bit world. GetGraphicsImporterForFile makes the record that the other importer calls
 * take, and CloseComponent ends its life. The record holds the path and not an open file, so each
 * draw decodes the picture from the path again. GraphicsImportSetGWorld has to give a port before
 * GraphicsImportDraw. CanQuickTimeOpenFile runs the same opening as a trial and looks for movie
 * streams only when that fails.
 */
#include "quicktime/GraphicsImport.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/FFmpegLibraries.h"
#include "quicktime/FrameDecoder.h"

#include <cstring>
#include <memory>
#include <string>

struct GraphicsImporterRecord {
    std::string path;
    OSType format = 0;
    int width = 0, height = 0;
    bool alpha = false;
    // Borrowed from the caller: CloseComponent does not dispose it, and it must still be valid
    // when the picture is drawn.
    CGrafPtr port = nullptr;
};

namespace {

const FFmpegLibraries& FF() { return FFmpegLibraries::Calls(); }

// A result of 0 marks a codec with no picture type here, which makes GetGraphicsImporterForFile
// refuse the file.
OSType FormatOf(AVCodecID codec) {
    switch (codec) {
    case AV_CODEC_ID_PNG: return 'png ';
    case AV_CODEC_ID_MJPEG:
    case AV_CODEC_ID_JPEGLS: return 'jpeg';
    case AV_CODEC_ID_TIFF: return 'tiff';
    case AV_CODEC_ID_PSD: return '8BPS';
    case AV_CODEC_ID_BMP: return 'BMPf';
    case AV_CODEC_ID_GIF: return 'GIFf';
    case AV_CODEC_ID_TARGA: return 'TPIC';
    case AV_CODEC_ID_SGI: return '.SGI';
    case AV_CODEC_ID_JPEG2000: return 'jp2 ';
    default: return 0;
    }
}

// A still is a file the image demuxers take, with one picture.
bool IsImageDemuxer(const char* name) {
    const std::string format = name ? name : "";
    // The size test keeps the subtraction from wrapping below zero and refuses a bare "_pipe". For
    // "png_pipe", 8 characters, the last 5 are compared from position 3.
    return format == "image2" || (format.size() > 5 && format.compare(format.size() - 5, 5, "_pipe") == 0);
}

// Gives an empty string when either File Manager step fails; both callers turn that into fnfErr.
std::string PathOf(const FSSpec& spec) {
    FSRef ref;
    if (FSpMakeFSRef(&spec, &ref) != noErr) return {};
    UInt8 path[4096];
    if (FSRefMakePath(&ref, path, sizeof path) != noErr) return {};
    return reinterpret_cast<const char*>(path);
}

} // namespace

OSErr GetGraphicsImporterForFile(const FSSpec* file, GraphicsImportComponent* importer) {
    if (!file || !importer) return paramErr;
    *importer = nullptr;
    const std::string path = PathOf(*file);
    if (path.empty()) return fnfErr;
    AVFormatContext* format = nullptr;
    if (FF().avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return cantFindHandler;
    OSErr err = cantFindHandler;
    auto record = std::make_unique<GraphicsImporterRecord>();
    // The demuxer name is tested first, so a file of another kind is refused before its streams
    // are probed.
    if (IsImageDemuxer(format->iformat->name) && FF().avformat_find_stream_info(format, nullptr) >= 0 &&
        format->nb_streams == 1) {
        const AVCodecParameters* parameters = format->streams[0]->codecpar;
        record->format = FormatOf(parameters->codec_id);
        record->width = parameters->width;
        record->height = parameters->height;
        // Judged by the codec alone: a PNG without transparency is still described as 32 bits
        // deep.
        record->alpha = parameters->codec_id == AV_CODEC_ID_PNG || parameters->codec_id == AV_CODEC_ID_PSD;
        if (record->format && record->width > 0 && record->height > 0) err = noErr;
    }
    // Closing frees the codec parameters too, so the record has to hold its own copies by now. A
    // refused file also passes here, and its record goes with the unique_ptr.
    FF().avformat_close_input(&format);
    if (err) return err;
    record->path = path;
    *importer = record.release();
    return noErr;
}

OSErr GraphicsImportGetNaturalBounds(GraphicsImportComponent importer, Rect* naturalBounds) {
    if (!importer || !naturalBounds) return paramErr;
    *naturalBounds = Rect{0, 0, short(importer->height), short(importer->width)};
    return noErr;
}

OSErr GraphicsImportGetImageDescription(GraphicsImportComponent importer, ImageDescriptionHandle* description) {
    if (!importer || !description) return paramErr;
    // Cleared memory leaves the fields not set below at zero.
    Handle handle = NewHandleClear(sizeof(ImageDescription));
    if (!handle) return memFullErr;
    auto* record = reinterpret_cast<ImageDescription*>(*handle);
    record->idSize = SInt32(sizeof(ImageDescription));
    record->cType = importer->format;
    record->width = SInt16(importer->width);
    record->height = SInt16(importer->height);
    record->hRes = record->vRes = 72 << 16;
    record->frameCount = 1;
    record->depth = importer->alpha ? 32 : 24;
    record->clutID = -1;
    *description = reinterpret_cast<ImageDescriptionHandle>(handle);
    return noErr;
}

OSErr GraphicsImportSetGWorld(GraphicsImportComponent importer, CGrafPtr port, GDHandle) {
    if (!importer) return paramErr;
    importer->port = port;
    return noErr;
}

OSErr GraphicsImportDraw(GraphicsImportComponent importer) {
    if (!importer || !importer->port) return paramErr;
    PixMapHandle pixels = GetGWorldPixMap(importer->port);
    if (!pixels || GetPixDepth(pixels) != 32) return paramErr;
    Rect bounds;
    GetPixBounds(pixels, &bounds);
    const int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    DecodedPicture picture;
    if (!DecodeVideoFrameAt(importer->path, 0, picture)) return codecErr;
    auto* out = reinterpret_cast<UInt32*>(GetPixBaseAddr(pixels));
    // Rows of the world can be longer than its pixels, so each row is found by rowBytes, while the
    // decoded rows are packed.
    const long rowBytes = GetPixRowBytes(pixels);
    if (width == picture.width && height == picture.height) {
        for (int y = 0; y < height; ++y)
            std::memcpy(reinterpret_cast<UInt8*>(out) + ptrdiff_t(y) * rowBytes,
                        picture.pixels.data() + size_t(y) * size_t(width), size_t(width) * 4);
    } else {
        // Rescaled by nearest sample: the importer's callers draw at the
        // picture's own size and scale afterwards.
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<UInt32*>(reinterpret_cast<UInt8*>(out) + ptrdiff_t(y) * rowBytes);
            // A picture 100 rows high in a world of 50 gives row 20 for y = 10. As y stays below
            // height, sy stays below picture.height, and the 64-bit product cannot overflow.
            const int sy = int(SInt64(y) * picture.height / height);
            for (int x = 0; x < width; ++x)
                row[x] = picture.pixels[size_t(sy) * size_t(picture.width) + size_t(SInt64(x) * picture.width / width)];
        }
    }
    return noErr;
}

OSErr CloseComponent(GraphicsImportComponent importer) {
    delete importer;
    return noErr;
}

namespace {

bool OpensAsMovie(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (FF().avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    bool movie = false;
    if (FF().avformat_find_stream_info(format, nullptr) >= 0) {
        for (unsigned i = 0; i < format->nb_streams && !movie; ++i) {
            const AVCodecParameters* parameters = format->streams[i]->codecpar;
            // A stream counts only with a real size or rate, as a probe can name a type without
            // finding its parameters.
            movie = (parameters->codec_type == AVMEDIA_TYPE_VIDEO && parameters->width > 0) ||
                    (parameters->codec_type == AVMEDIA_TYPE_AUDIO && parameters->sample_rate > 0);
        }
    }
    FF().avformat_close_input(&format);
    return movie;
}

} // namespace

OSErr CanQuickTimeOpenFile(const FSSpec* file, OSType, OSType, Boolean* canOpenWithGraphicsImporter,
                           Boolean* canOpenAsMovie, Boolean* preferGraphicsImporter, UInt32) {
    if (!file) return paramErr;
    const std::string path = PathOf(*file);
    if (path.empty()) return fnfErr;
    GraphicsImportComponent importer = nullptr;
    // A trial opening: the importer is made only to see whether it can be, and is closed at once.
    const bool still = GetGraphicsImporterForFile(file, &importer) == noErr;
    if (importer) CloseComponent(importer);
    if (canOpenWithGraphicsImporter) *canOpenWithGraphicsImporter = still;
    if (preferGraphicsImporter) *preferGraphicsImporter = still;
    if (canOpenAsMovie) *canOpenAsMovie = !still && OpensAsMovie(path);
    return noErr;
}
