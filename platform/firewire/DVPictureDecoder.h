// The picture of a DV frame, decoded by libavcodec's DV decoder and scaled by
// libswscale into 32-bit pixels (alpha, red, green, blue in memory order) of
// a rectangle of the caller's pixel buffer: the camcorder preview.
#pragma once

#include "base/MacTypes.h"

#include <memory>

class DVPictureDecoder {
public:
    DVPictureDecoder();
    ~DVPictureDecoder();
    DVPictureDecoder(const DVPictureDecoder&) = delete;
    DVPictureDecoder& operator=(const DVPictureDecoder&) = delete;

    // Whether libavcodec has the DV decoder.
    bool IsAvailable() const;
    // Decodes one whole frame into width x height pixels at `pixels` with
    // `rowBytes`; 0, -50 for bad arguments, or -27345 for a frame that does
    // not decode.
    int Decode(const UInt8* frame, int length, UInt8* pixels, long rowBytes, int width, int height);

private:
    struct Codec;
    std::unique_ptr<Codec> fCodec;
};
