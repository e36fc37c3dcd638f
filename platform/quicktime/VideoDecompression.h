// Decompression of pictures into 32-bit worlds: 'y420' planar pictures (a
// 24-byte big-endian header of three offset and row-bytes pairs for Y, Cb and
// Cr, then the planes), and the decoding of a stand-alone MPEG-1 or MPEG-2
// video stream held in memory into its planar pictures.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "quicktime/ImageCompression.h"

inline constexpr CodecType kYUV420CodecType = 'y420';

// Draws the srcRect part of the picture into dstRect of the pixel map (32-bit
// only), scaled. noCodecErr for another codec; paramErr for a bad picture or
// pixel map.
OSErr DecompressImage(Ptr data, ImageDescriptionHandle description, PixMapHandle dst, const Rect* srcRect,
                      const Rect* dstRect, short mode, RgnHandle mask);

// Called with each decoded picture: its size and planes (chroma at half
// size, each plane with its own row bytes). An answer other than 0 ends the
// decoding with that code.
using MPEGPictureProc = OSErr (*)(void* refcon, int width, int height, const UInt8* const planes[3],
                                  const int rowBytes[3]);
// codecErr when nothing could be decoded.
OSErr DecodeMPEGVideoStream(const void* data, long length, MPEGPictureProc proc, void* refcon);
