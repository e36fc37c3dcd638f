// Pictures decoded from a media file: the frame of a video stream at a time,
// or the one picture of a still image, scaled into 32-bit pixels (a native
// word alpha, red, green, blue per pixel). Shared by the movie pictures and
// the graphics importers inside this module only.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

struct AVFrame;

struct DecodedPicture {
    int width = 0, height = 0;
    std::vector<UInt32> pixels; // width × height, rows packed
};

// The first frame whose time is at or after time (seconds from the file's
// start; the last frame when none is), of the first video stream. false when
// the file has no decodable video.
bool DecodeVideoFrameAt(const std::string& path, double time, DecodedPicture& picture);

// Scales a decoded frame into 32-bit pixels of width × height with rowBytes
// between rows.
bool ScaleFrameToARGB(const AVFrame* frame, int width, int height, UInt32* pixels, long rowBytes);

// Planar 4:2:0 samples (each plane with its own row bytes) scaled into 32-bit
// pixels.
bool ScaleYUV420ToARGB(const UInt8* const planes[3], const int rowBytes[3], int width, int height, int outWidth,
                       int outHeight, UInt32* pixels, long outRowBytes);
