// Still-image compression: the pixels of a 32-bit offscreen world made into
// one compressed frame with its image description. The one compressor here is
// 'jpeg' (baseline JPEG over libavcodec's MJPEG encoder), whose frames carry
// no JFIF segment, as the caller adds one where a file format needs it.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"

using CodecType = OSType;
using CodecQ = UInt32;

inline constexpr CodecType kJPEGCodecType = 'jpeg';
enum : CodecQ {
    codecMinQuality = 0x000,
    codecLowQuality = 0x100,
    codecNormalQuality = 0x200,
    codecHighQuality = 0x300,
    codecMaxQuality = 0x3FF,
    codecLosslessQuality = 0x400,
};
enum : OSErr {
    codecErr = -8960,
    noCodecErr = -8961,
};

// The description of one compressed image, as the compressor fills it.
struct ImageDescription {
    SInt32 idSize;    // this record's size in bytes
    CodecType cType;  // the compressor
    SInt32 resvd1;
    SInt16 resvd2;
    SInt16 dataRefIndex;
    SInt16 version;
    SInt16 revisionLevel;
    SInt32 vendor;
    CodecQ temporalQuality;
    CodecQ spatialQuality;
    SInt16 width;
    SInt16 height;
    Fixed hRes;       // dots per inch, 16.16
    Fixed vRes;
    SInt32 dataSize;  // bytes of compressed data
    SInt16 frameCount;
    Str31 name;
    SInt16 depth;
    SInt16 clutID;
};
using ImageDescriptionPtr = ImageDescription*;
using ImageDescriptionHandle = ImageDescription**;

// Room the compressed data of srcRect may take at most.
OSErr GetMaxCompressionSize(PixMapHandle src, const Rect* srcRect, short colorDepth, CodecQ quality, CodecType cType,
                            void* codec, long* size);
// Compresses srcRect of a 32-bit pixel map into data (at least
// GetMaxCompressionSize bytes) and fills desc, which grows to the record's
// size. noCodecErr for another compressor; paramErr for another depth or an
// empty rectangle.
OSErr CompressImage(PixMapHandle src, const Rect* srcRect, CodecQ quality, CodecType cType,
                    ImageDescriptionHandle desc, Ptr data);
