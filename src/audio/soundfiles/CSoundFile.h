// The base of every reader of an audio file that can become a CD track: a
// CBigFile that also knows where the sample bytes start, the sound's format,
// its title and artist, its markers and whether its samples are stored least
// significant byte first. Opening a sound file parses it, so an open reader
// always has its format and data start.
//
// Readers read sample bytes in order: SetSoundMark(0) (or any byte position
// inside the data), then repeated ReadSoundBytes. Positions are bytes from the
// first sample byte, not from the start of the file.
#pragma once

#include "src/audio/soundfiles/tSoundInfo.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/TCFString.h"

class CSoundFile : public CBigFile {
public:
    CSoundFile();
    ~CSoundFile() override;

    // A new, opened reader for the file, owned by the caller: by its type,
    // AIFF and AIFF-C, a whole Sound Designer II file, an MP3 file (by its
    // suffix or type), or the audio track of a bin image. -50 when no reader takes the file; open and parse errors
    // pass on unchanged and the reader is deleted.
    static CSoundFile* OpenSoundFile(const TFSSpec& spec);
    // An untyped file (one from a Linux disk, say) is typed by its suffix:
    // ".aif", ".aiff" or ".cdda" in any case, believed only when the content
    // parses as AIFF. 0 when it is no AIFF file.
    static bool HasAIFFSuffix(const TFSSpec& spec);
    static OSType TypeFromNameAndContent(const TFSSpec& spec);

    // Opens the data fork, then parses the sound.
    void Open(signed char permission) override;
    void SetMark(Int64 mark) override;
    Int64 GetMark() override;

    virtual void GetSoundInfo(tSoundInfo* info);
    // Frames times bytes per frame.
    virtual SInt32 GetSoundDataLength();
    // The file's name less its suffix.
    virtual TCFString GetTrackTitle();
    virtual TCFString GetTrackArtist();
    virtual void SetSoundMark(Int64 position);
    // The name and the kind of the file, as a list shows them.
    virtual void GetDescription(TCFString& name, TCFString& kind);
    // kinds: bit 0 markers of kind 1, bit 1 of kind 2; at most max are
    // taken; with positions given they are stored there, in frames from the
    // sound's start, ascending. Answers how many were found.
    virtual short GetMarkers(short kinds, short max, unsigned long* positions);
    // Where the samples start in the open fork.
    virtual Int64 GetHeaderLengthBytes();
    virtual void ReadSoundBytes(char* buffer, long count);
    virtual bool SoundBytesAreSwapped();
    // Fills the format and the data start, or throws.
    virtual void ParseSound();

protected:
    Int64 fDataStart = 0;
    tSoundInfo fSoundInfo;
};
