// How video is encoded: the default record, adapted to a source for a DVD.
// Saved with a document as a 50-byte big-endian record; the wide-screen flag
// is not part of it.
#pragma once

#include "src/media/streams/TMediaSettings.h"

class TMediaSettingsVideo : public TMediaSettings {
public:
    static constexpr long kRecordSize = 50;
    // The rate a DVD gives video that it keeps at half size.
    static constexpr SInt32 kSmallDVDVideoRate = 1856000;

    TMediaSettingsVideo();
    TMediaSettingsVideo(const TMediaSettingsVideo&) = default;
    TMediaSettingsVideo& operator=(const TMediaSettingsVideo& other);
    virtual ~TMediaSettingsVideo() = default;

    bool operator==(const TMediaSettingsVideo& other) const;
    bool operator!=(const TMediaSettingsVideo& other) const { return !(*this == other); }

    virtual void UpdateFromFileInfo(CMediaSettingsSource* source, MediaSettingsSystemType system, bool keepFieldOrder);

    void SaveRecord(unsigned char (&record)[kRecordSize]) const;
    void LoadRecord(const unsigned char (&record)[kRecordSize]);
    // Through a document stream (WriteBlock, ReadBlock); a stream that ends
    // before the record leaves the record as it was.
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
    SInt32 width;
    SInt32 height;
    SInt32 frameRate;
    SInt32 bitRate;
    SInt32 standard;
    SInt32 gopLength;
    SInt32 anchorDistance;
    SInt32 stdBufferSize;
    SInt32 vbvBufferSize;
    SInt32 quality;
    SInt32 fieldOrder;
    UInt8 encoderOption1;
    UInt8 encoderOption2;
    UInt8 encoderOption3;
    UInt8 encoderOption4;
    UInt8 encoderOption5;
    UInt8 wideScreen;
    UInt8 streamID;

private:
    void AdaptToMPEG2(CMediaSettingsSource* source, long width, long height, MediaSettingsVideoStandard standard);
    void BecomeSmallVideo();
};
