/*
 * Stores the settings one field at a time, so the record does not depend on the padding of the
 * struct. Loading has to read the same fields in the same order and widths as saving wrote them,
 * or all that follows in the stream shifts. A new field therefore belongs in the save, the load
 * and the comparison of its half.
 */
#include "src/assets/model/tAssetEncodingSettings.h"

#include "src/media/analysis/CKavorStream.h"

#include <cstring>
#include <initializer_list>

namespace {

// High byte first, whatever the processor's own order: -2 is written as FF FE. Get16 puts the
// bytes together the same way.
void Put16(CKavorStream& s, SInt16 v) {
    const UInt8 b[2] = {UInt8(UInt16(v) >> 8), UInt8(v)};
    s.WriteBlock(b, 2);
}

SInt16 Get16(CKavorStream& s) {
    UInt8 b[2];
    s.ReadBlock(b, 2);
    return SInt16(UInt16(b[0] << 8 | b[1]));
}

void Put32(CKavorStream& s, SInt32 v) { s.WriteUInt32(UInt32(v)); }
SInt32 Get32(CKavorStream& s) { return SInt32(s.ReadUInt32()); }

} // namespace

void tAssetEncodingSettings::SaveVideo(CKavorStream& s) const {
    // The widths add up to the 50 bytes of the record: 2 + 4 * 4 + 2 + 6 * 4 + 5 + 1.
    Put16(s, videoFormat);
    for (SInt32 v : {width, height, frameRate, videoBitRate}) Put32(s, v);
    Put16(s, standard);
    for (SInt32 v : {gopLength, anchorDistance, videoStdBuffer, vbvBuffer, quality, fieldOrder}) Put32(s, v);
    s.WriteBlock(encoderOptions, 5);
    s.WriteBlock(&streamID, 1);
}

void tAssetEncodingSettings::LoadVideo(CKavorStream& s) {
    videoFormat = Get16(s);
    // Pointers, because a list of the fields themselves would hold copies and the values read
    // would never reach the struct.
    for (SInt32* v : {&width, &height, &frameRate, &videoBitRate}) *v = Get32(s);
    standard = Get16(s);
    for (SInt32* v : {&gopLength, &anchorDistance, &videoStdBuffer, &vbvBuffer, &quality, &fieldOrder}) *v = Get32(s);
    s.ReadBlock(encoderOptions, 5);
    s.ReadBlock(&streamID, 1);
}

void tAssetEncodingSettings::SaveAudio(CKavorStream& s) const {
    // 2 bytes and seven 4-byte fields: the 30 bytes of the audio record.
    Put16(s, audioFormat);
    for (SInt32 v : {sampleRate, channels, audioBitRate, layer, packetPadding, audioStdBuffer, audioEncoderOption})
        Put32(s, v);
}

void tAssetEncodingSettings::LoadAudio(CKavorStream& s) {
    audioFormat = Get16(s);
    for (SInt32* v : {&sampleRate, &channels, &audioBitRate, &layer, &packetPadding, &audioStdBuffer,
                      &audioEncoderOption})
        *v = Get32(s);
}

bool tAssetEncodingSettings::SameVideo(const tAssetEncodingSettings& o) const {
    return videoFormat == o.videoFormat && width == o.width && height == o.height && frameRate == o.frameRate &&
           videoBitRate == o.videoBitRate && standard == o.standard && gopLength == o.gopLength &&
           anchorDistance == o.anchorDistance && videoStdBuffer == o.videoStdBuffer && vbvBuffer == o.vbvBuffer &&
           quality == o.quality && fieldOrder == o.fieldOrder &&
           std::memcmp(encoderOptions, o.encoderOptions, sizeof encoderOptions) == 0 && streamID == o.streamID;
}

bool tAssetEncodingSettings::SameAudio(const tAssetEncodingSettings& o) const {
    return audioFormat == o.audioFormat && sampleRate == o.sampleRate && channels == o.channels &&
           audioBitRate == o.audioBitRate && layer == o.layer && packetPadding == o.packetPadding &&
           audioStdBuffer == o.audioStdBuffer && audioEncoderOption == o.audioEncoderOption;
}
