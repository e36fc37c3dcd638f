// One audio track of a bin image read as a Sound Designer II region, so that
// the sound-file content plays it like any other sound: 16-bit stereo at
// 44100 Hz from the track's bytes, with a marker at each other track's start.
// Track 0 is the whole image.
#pragma once

#include "src/audio/soundfiles/CSD2Region.h"
#include "src/contents/bincue/CCueInfo.h"

class CBinSoundFile : public CSD2Region {
public:
    explicit CBinSoundFile(long track);
    ~CBinSoundFile() override;

    short GetMarkers(short kinds, short max, unsigned long* positions) override;
    // A BINARY image stores its samples least significant byte first.
    bool SoundBytesAreSwapped() override;
    // Reads the sheet beside the image; -50 for a track that is not there or
    // not audio in 2352-byte sectors, the sheet's error otherwise.
    void ParseSound() override;

    virtual long GetCurrentTrack();
    virtual long GetNumTracks();
    // Errors are thrown.
    virtual void GetTrackInfo(BinTrackInfo& info);
    virtual UInt8 GetTrackMode();
    virtual SInt32 GetSectorSize();
    virtual SInt32 GetNumSectors();
    virtual bool HasPregapData();
    virtual SInt32 GetPregapSize();
    virtual SInt32 GetPostgapSize();
    virtual TCFString GetTrackName();
    virtual bool GetCopyProhibited();
    virtual bool GetPreEmphasis();
    virtual const CCueInfo& GetCueInfo();
    // Length-prefixed; isrc has room for 13 bytes.
    void GetISRC(unsigned char* isrc);

    // Whether the image's sheet parses and lists an audio track. Never throws.
    static bool IsValidBinSoundFile(const TFSSpec& image, CCueInfo& cue);
    static bool IsValidBinSoundFile(const TFSSpec& image);

private:
    short Track() const { return short(fRegion); }

    CCueInfo fCue;
};
