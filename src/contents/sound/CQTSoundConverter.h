// The sound track of a movie (or of a System 7 sound file) converted to
// 16-bit stereo 44100 Hz samples, most significant byte first, one second at
// a time, with seeking to whole seconds. It reads the movie's edit list
// itself to decide which part of the media plays.
#pragma once

#include "base/MacTypes.h"
#include "quicktime/Movies.h"
#include "quicktime/SoundConverter.h"
#include "src/foundation/core/Int64.h"

class CBigFile;
class TFSSpec;

// Two entries of an edit list: track duration (movie time scale), media
// time (media time scale) and rate (16.16).
struct EditListType {
    struct Entry {
        SInt32 trackDuration;
        SInt32 mediaTime;
        Fixed mediaRate;
    } entries[2];
};

class CQTSoundConverter {
public:
    static constexpr long kSamplesPerSecond = 44100;
    static constexpr long kSampleSizeBytes = 4;
    static constexpr long kBufferSizeSamples = kSamplesPerSecond;
    static constexpr long kOutputBufferSize = kSamplesPerSecond * kSampleSizeBytes;
    // The question asked of an edit played at another rate: the file's name
    // in ^0, the rate in ^1; the second answer refuses the file.
    static constexpr short kRateAlert = 635;
    static constexpr short kRefuseRateItem = 2;
    // The most a movie atom may take, compressed or not.
    static constexpr UInt32 kMaxMovieAtom = 64u << 20;

    // Opens the movie of the file and finds the part of its sound that
    // plays; platform statuses and -2009 (no sound track), -2008 (no media)
    // are thrown, the silent code for a sound this program does not play.
    explicit CQTSoundConverter(CBigFile* file);
    CQTSoundConverter(const CQTSoundConverter&) = delete;
    CQTSoundConverter& operator=(const CQTSoundConverter&) = delete;
    virtual ~CQTSoundConverter();

    virtual void SetPosition(Int64 position);
    // 0, -50 at or past the end, -40 when no position could be set, or the
    // Sound Converter's status.
    virtual short ReadBytes(char* out, long length, long* done);
    virtual Int64 GetDataSize() const { return fConvertedBytes; }
    virtual void DoneWriting() {}

    TimeValue GetMediaStart() const { return fMediaStart; }
    TimeValue GetMediaDurationPlayed() const { return fMediaDuration; }
    Boolean FillInputBuffer(SoundComponentDataPtr* data);

private:
    void GetMovieMedia(CBigFile* file);
    void PrepareSystem7Sound(const TFSSpec& file);
    void SetupSoundConverter();
    void InitializeFillBufferContext(bool variableBitRate);
    OSErr BeginConversion();
    void EndConversion();
    void CloseAndRemoveConverter();
    bool TrackIsAllInOnePiece(Track track);
    bool CanHandleEdits(CBigFile* file);
    OSErr FillOutputBuffer(unsigned long* produced);
    void Dispose();

    Movie fMovie = nullptr;
    Handle fDataRef = nullptr;
    Media fMedia = nullptr;
    SoundConverter fConverter = nullptr;
    SInt32 fInputBufferSize = 0;
    SInt32 fOutputBufferSize = kOutputBufferSize;
    Ptr fOutputBuffer = nullptr;
    SInt64 fConvertedBytes = 0;
    ExtendedSoundComponentData fInput{};
    SoundComponentData fInputFormat{};
    Handle fSourceHandle = nullptr;
    Handle fDecompressionParams = nullptr;
    TimeValue fNextMediaTime = 0;
    TimeValue fDurationToPlay = 0;
    Boolean fMoreData = false;
    Boolean fVariableBitRate = false;
    SInt64 fPosition = -1;
    UInt32 fBufferedCount = 0;
    SInt64 fBufferBase = -1;
    Boolean fConverting = false;
    TimeValue fMediaStart = 0;
    TimeValue fMediaDuration = 0;
};

// ---- the movie atom as this converter reads it

// The first 32-bit word equal to code at a byte offset from start on, within
// length bytes and never past the buffer's size: its offset, and the word
// before it (the atom's size; 0 at the very start). A word search, not a walk
// of atom headers.
bool Find(const UInt8* buffer, long bufferSize, OSType code, long start, long length, long* offset, UInt32* size);
// The handle's second word becomes 'moov'; a compressed movie atom whose
// compressor the platform knows is replaced by the atom it holds.
Handle DecompressMovie(Handle movie);
// The first 'moov' resource of the file's resource fork, else the 'moov' atom
// of its data fork; null when there is none.
Handle GetMovieResourceHandle(CBigFile* file);
Handle MovieHandleFromDataFork(CBigFile* file);
// The edit list of the first sound track that has one of one or two entries.
bool ParseEditList(CBigFile* file, short* count, EditListType* entries);
