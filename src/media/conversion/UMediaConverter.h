// The picture of an MPEG file at a time, taken without decoding the stream
// around it: the file's sequence header and the first intra-coded picture
// near the wanted time make a small stand-alone stream that is decoded on its
// own. And the rectangles that video frames of one size take in another.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/CoreGraphics.h"
#include "quicktime/Movies.h"
#include "src/foundation/files/TFSSpec.h"

class CFileInfo;

class UMediaConverter {
public:
    static constexpr long kBlockSize = 307200;

    // A new world with the picture at time (90 kHz), or none when no single
    // intra-coded picture was found. -50 for a file that is no MPEG video.
    static GWorldPtr GetPreviewFromMPEG(const TFSSpec& spec, SInt64 time, CFileInfo* fileInfo);
    // Decodes a stand-alone MPEG video stream into a world of its display
    // size, a wide-screen picture in a centred 16:9 band; none on failure.
    static GWorldPtr MPEG2GWorld(const unsigned char* data, long length, long width, long height, bool wideScreen);

    // Whether the file begins as an MPEG video stream does (a sequence
    // header, a pack header or a video packet); false on any failure.
    static bool IsMPEGVideo(const TFSSpec& spec);

    static Rect GetCorrectedMediaRect(const Rect& frameRect, long width, long height);
    // GetCorrectedMediaRect of the movie's natural bounds.
    static Rect GetCorrectedMovieBox(Movie movie, long width, long height);
    static Rect GetMediaDisplayRect43(const Rect& frameRect, Rect& viewRect, long width, long height);
};

// Shrinks the rectangle, centred, to the aspect aw:ah.
void SetRectAspectRatio(CGRect& rect, double aspectWidth, double aspectHeight);
