// How sound is encoded and multiplexed: the default record, adapted to an
// AC-3 source for a DVD. Saved with a document as a 30-byte big-endian record.
#pragma once

#include "src/media/streams/TMediaSettings.h"

class TMediaSettingsAudio : public TMediaSettings {
public:
    static constexpr long kRecordSize = 30;

    TMediaSettingsAudio();
    TMediaSettingsAudio(const TMediaSettingsAudio&) = default;
    TMediaSettingsAudio& operator=(const TMediaSettingsAudio& other);
    virtual ~TMediaSettingsAudio() = default;

    bool operator==(const TMediaSettingsAudio& other) const;
    bool operator!=(const TMediaSettingsAudio& other) const { return !(*this == other); }

    virtual void UpdateFromFileInfo(CMediaSettingsSource* source, MediaSettingsSystemType system, bool keepFieldOrder);

    void SaveRecord(unsigned char (&record)[kRecordSize]) const;
    void LoadRecord(const unsigned char (&record)[kRecordSize]);
    template <class Stream> void Save(Stream& stream) const {
        unsigned char record[kRecordSize];
        SaveRecord(record);
        stream.WriteBlock(record, kRecordSize);
    }
    template <class Stream> void Load(Stream& stream) {
        unsigned char record[kRecordSize];
        stream.ReadBlock(record, kRecordSize);
        LoadRecord(record);
    }

    SInt32 format;
    SInt32 sampleRate;
    SInt32 channels;
    SInt32 bitRate;
    SInt32 layer;
    SInt32 packetPadding;
    SInt32 stdBufferSize;
    SInt32 encoderOption;
};
