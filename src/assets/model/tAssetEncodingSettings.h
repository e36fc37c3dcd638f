// The target encoding an asset keeps for the disc, as the document stores
// it: a 50-byte video record and a 30-byte audio record. The encoder fills
// them when it prepares the asset; until then they hold the defaults.
#pragma once

#include "base/MacTypes.h"

class CKavorStream;

struct tAssetEncodingSettings {
    // Video: format, width, height, frame rate (x1000), bit rate, standard,
    // GOP length, anchor distance, STD and VBV buffers, quality, field order,
    // five encoder options and the stream id.
    SInt16 videoFormat = 0;
    SInt32 width = 352, height = 240, frameRate = 29970, videoBitRate = 1151600;
    SInt16 standard = 1;
    SInt32 gopLength = 15, anchorDistance = 3, videoStdBuffer = 47104, vbvBuffer = 40960, quality = 50,
           fieldOrder = 1;
    UInt8 encoderOptions[5] = {1, 0, 1, 0, 0};
    UInt8 streamID = 0xE0;
    // Audio: format, sample rate, channels, bit rate, layer, packet padding,
    // STD buffer, encoder option.
    SInt16 audioFormat = 0;
    SInt32 sampleRate = 44100, channels = 2, audioBitRate = 224000, layer = 2, packetPadding = 0,
           audioStdBuffer = 4096, audioEncoderOption = 0;

    void SaveVideo(CKavorStream& stream) const;
    void LoadVideo(CKavorStream& stream);
    void SaveAudio(CKavorStream& stream) const;
    void LoadAudio(CKavorStream& stream);
    bool SameVideo(const tAssetEncodingSettings& other) const;
    bool SameAudio(const tAssetEncodingSettings& other) const;
};

// What a size estimate needs of the disc's system settings: the system type
// (1 Video CD, 2 Super Video CD, 3 DVD-Video), the target rates in bit/s,
// the multiplex rate and the payload bytes of a sector.
struct tAssetSystemEstimate {
    SInt32 systemType = 1;
    SInt32 videoBitRate = 1151600;
    SInt32 audioBitRate = 224000;
    SInt32 muxRate = 1411200;
    SInt32 payloadBytes = 2324;
    SInt32 stdBufferSize = 47104;
    bool addPhotos = false;
};
