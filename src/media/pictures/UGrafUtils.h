// Pictures between the platform's picture worlds: offscreen worlds (32-bit
// pixels, a native word alpha, red, green, blue), Core Graphics images, and
// planar 4:2:0 frames of the MPEG encoder and decoder; and the picture of a
// media file at a time, for previews. Main thread only.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "quicktime/Movies.h"
#include "src/foundation/files/TFSSpec.h"

#include <cstddef>

class CFileInfo;

class UGrafUtils {
public:
    // A zero-filled block of size bytes; throws 'nilP' when there is no memory.
    static void* AllocateBitmapDataBuffer(std::size_t size);
    // Frees a block of AllocateBitmapDataBuffer; nothing for null.
    static void ReleaseBitmapDataBuffer(void* buffer);
    // The release callback for data providers over such a block.
    static CGDataProviderReleaseDataCallback GetReleaseDataProc();

    // The planes are W × H (luma) and W/2 × H/2 (chroma) with W and H the
    // size rounded up to a multiple of 16; the world gets the top-left
    // width × height pixels (BT.601 studio range).
    static void Convert420ToRGB(GWorldPtr world, const UInt8* y, const UInt8* cb, const UInt8* cr, long width,
                                long height);
    static void ConvertRGBTo420W(GWorldPtr world, UInt16* y, UInt16* cb, UInt16* cr, long width, long height);

    static CGRect QDRectToCGRect(const Rect& rect, const Rect& reference);
    static Rect GetGWorldRect(GWorldPtr world);
    // A 32-bit world of the rectangle cleared to zero words, or none. Other
    // depths are not kept by this platform's worlds: none.
    static GWorldPtr CreateGWorld(const Rect& rect, short depth);
    // A new 32-bit world of the destination's size holding the whole source
    // scaled into it ('nilP' when it cannot be made).
    static GWorldPtr CopyGWorld(GWorldPtr source, const Rect* sourceRect, const Rect& destinationRect, bool alpha);
    static CGImageRef CopyGWorldToCGImage(GWorldPtr source, const Rect* sourceRect, const Rect& destinationRect,
                                          bool alpha);
    // An image over a copy of the world's pixels; -50 for a world that is not
    // 32-bit, 'nilP' when the image cannot be made.
    static CGImageRef GWorldToCGImage(GWorldPtr world, bool alpha);
    static GWorldPtr PictureToGWorld(PicHandle picture, short depth, const Rect* rect);

    static void GetMovieNormalSize(Movie movie, long* width, long* height);
    // The frame at time (90 kHz, clamped to the movie) in a new world, or none.
    static GWorldPtr MovieToGWorld(Movie movie, SInt64 time);
    static CGImageRef MovieToCGImage(Movie movie, SInt64 time);
    // The picture of a file at a time: a still by its importer, an MPEG
    // stream by its preview, else a movie (kept in the description's cache).
    static GWorldPtr FileToGWorld(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo);
    // FileToGWorld fitted into 320 × 240 with its proportions; 'nilP' when
    // there is no picture.
    static CGImageRef GetPreviewForFile(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo);
};
