/*
 * Sets up the default sound record, copies and compares it, adapts it to an AC-3 source and turns
 * it into bytes and back. SaveRecord and LoadRecord build on Put and Get and must list the same
 * fields in the same order, or a saved document would read back into the wrong fields.
 */
#include "src/media/streams/TMediaSettingsAudio.h"

#include "src/media/streams/CMediaSettingsSource.h"
#include "src/media/streams/TMediaSettingsDVD.h"

#include <tuple>

namespace {

// Fills from the last byte to the first, so 48000 in four bytes becomes 00 00 BB 80. With two
// bytes the upper half of the value is dropped.
void Put(unsigned char* at, SInt32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        at[i] = static_cast<unsigned char>(value & 0xFF);
}

SInt32 Get(const unsigned char* at, int bytes) {
    UInt32 value = 0;
    for (int i = 0; i < bytes; ++i)
        value = value << 8 | at[i];
    // Sign-extends the short form, so FF FF reads as -1 and not as 65535.
    if (bytes == 2) return SInt16(value);
    return SInt32(value);
}

} // namespace

TMediaSettingsAudio::TMediaSettingsAudio()
    : TMediaSettings(mediaSettingsType_Audio), format(mediaSettingsAudioFormat_Unset), sampleRate(44100), channels(2),
      bitRate(224000), layer(2), packetPadding(0), stdBufferSize(4096), encoderOption(0) {}

// Fields pair up by position, so a new one must join both lists here and in operator==.
TMediaSettingsAudio& TMediaSettingsAudio::operator=(const TMediaSettingsAudio& o) {
    std::tie(format, sampleRate, channels, bitRate, layer, packetPadding, stdBufferSize, encoderOption) =
        std::tie(o.format, o.sampleRate, o.channels, o.bitRate, o.layer, o.packetPadding, o.stdBufferSize,
                 o.encoderOption);
    return *this;
}

bool TMediaSettingsAudio::operator==(const TMediaSettingsAudio& o) const {
    return std::tie(format, sampleRate, channels, bitRate, layer, packetPadding, stdBufferSize, encoderOption) ==
           std::tie(o.format, o.sampleRate, o.channels, o.bitRate, o.layer, o.packetPadding, o.stdBufferSize,
                    o.encoderOption);
}

// A DVD keeps AC-3 sound as it is when its rate and bit rate are a DVD's.
void TMediaSettingsAudio::UpdateFromFileInfo(CMediaSettingsSource* source, MediaSettingsSystemType system, bool) {
    if (system != mediaSettingsSystem_DVD || !source || !source->HasAudio()) return;
    if (source->GetAudioFormat() != 'ac3 ' || source->GetAudioSampleRate() != 48000) return;
    long rate = source->GetAudioBitRate();
    // Both bounds are accepted; a rate outside them leaves the record untouched.
    if (rate < 64000 || rate > 448000) return;
    *this = TMediaSettingsAudioDVD(mediaSettingsAudioFormat_AC3, 48000, 2);
    // The preset has just replaced the whole record, including its buffer size; the source's own
    // channels and rates now go over the preset's values.
    channels = SInt32(source->GetAudioChannels());
    sampleRate = SInt32(source->GetAudioSampleRate());
    bitRate = SInt32(rate);
}

void TMediaSettingsAudio::SaveRecord(unsigned char (&r)[kRecordSize]) const {
    Put(r + 0, format, 2);
    const SInt32 fields[] = {sampleRate, channels, bitRate, layer, packetPadding, stdBufferSize, encoderOption};
    // The format takes two bytes, so the last field starts at 2 + 4 × 6 = 26 and ends the record
    // at 30.
    for (int i = 0; i < 7; ++i)
        Put(r + 2 + 4 * i, fields[i], 4);
}

void TMediaSettingsAudio::LoadRecord(const unsigned char (&r)[kRecordSize]) {
    format = Get(r + 0, 2);
    SInt32* fields[] = {&sampleRate, &channels, &bitRate, &layer, &packetPadding, &stdBufferSize, &encoderOption};
    for (int i = 0; i < 7; ++i)
        *fields[i] = Get(r + 2 + 4 * i, 4);
}
