/*
 * Turns the sound track of a movie into a stream of 16-bit stereo bytes, filled one second (176400
 * bytes) at a time. The constructor opens the movie and settles which stretch of the media plays;
 * where track and media differ in length, the free functions read the edit list straight from the
 * movie atom. SetPosition opens a Sound Converter and fills the buffer, ReadBytes copies from it
 * and refills it, and the Sound Converter pulls source data through FillInputBuffer. The buffer's
 * first byte is stream byte fBufferBase, and an fPosition of -1 means that no position is set.
 */
#include "src/contents/sound/CQTSoundConverter.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/DataCodec.h"
#include "quicktime/MovieImport.h"
#include "resources/ResourceForkFiles.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace {

constexpr OSErr kNoSoundTrack = -2009;
constexpr OSErr kNoMedia = -2008;
constexpr long kDataForkBlock = 65536;
constexpr SInt64 kSearchedHead = 131072;
// An edit list entry is duration, media time and rate, four bytes each, so 12 bytes.
constexpr long kEditEntryWords = 3;

SoundComponentData sOutputFormat;
SoundConverterFillBufferDataUPP sFillBufferDataUPP = nullptr;
std::once_flag sStaticsAreInitialised;

// The refCon is the converter object that FillOutputBuffer passes along with this callback.
Boolean SoundConverterFillBufferDataProc(SoundComponentDataPtr* data, void* refCon) {
    return static_cast<CQTSoundConverter*>(refCon)->FillInputBuffer(data);
}

// Once: a converter made again on the reader thread after a failed one
// finds them set.
void InitializeStatics() {
    std::call_once(sStaticsAreInitialised, [] {
        // The rate is 16.16 fixed point. 44100 does not fit the signed form, whose whole part ends
        // at 32767, so it is shifted as an unsigned value.
        sOutputFormat = SoundComponentData{
            0, 'twos', 2, 16, UnsignedFixed(CQTSoundConverter::kSamplesPerSecond) << 16, 0, nullptr, 0};
        sFillBufferDataUPP = NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProc);
    });
}

UInt32 WordAt(const UInt8* buffer, long offset) { return ReadBE32(buffer + offset); }

// The sound description's 'wave' extension, with a terminator after it, so
// that the Sound Converter never reads past what was found.
Handle GetSoundDescriptionExtension(Handle description, OSType type) {
    const long size = long(GetHandleSize(description));
    constexpr long kVersion1Size = 52;
    if (size < 36) return nullptr;
    const auto* bytes = reinterpret_cast<const UInt8*>(*description);
    // A version 0 description is 36 bytes long. Version 1 adds 16 more, so its extension atoms
    // begin at byte 52.
    if (ReadBE16(bytes + 16) != 1 || size < kVersion1Size) return nullptr;
    for (long at = kVersion1Size; size - at >= 8;) {
        const UInt32 atomSize = WordAt(bytes, at);
        // The size counts the atom's own 8 header bytes. A smaller one, such as 0, would keep the
        // walk in place for ever, and one larger than the bytes left would lead the copy outside
        // the handle.
        if (atomSize < 8 || atomSize > UInt32(size - at)) return nullptr;
        if (WordAt(bytes, at + 4) == type) {
            // The contents without their 8-byte header, then 8 zero bytes: an atom of 60 bytes
            // gives 52 bytes of contents and the terminator. The caller must dispose of the
            // handle.
            Handle extension = NewHandleClear(Size(atomSize - 8 + 8));
            if (!extension) return nullptr;
            std::memcpy(*extension, bytes + at + 8, atomSize - 8);
            return extension;
        }
        at += long(atomSize);
    }
    return nullptr;
}

// The description must be at least 36 bytes long, since the sample rate read here ends at byte 36;
// SetupSoundConverter checks that first.
void InitializeSoundComponentDataFromCmpSoundHeader(Handle description, SoundComponentData& input,
                                                    SInt16& compressionID) {
    const auto* bytes = reinterpret_cast<const UInt8*>(*description);
    input = SoundComponentData{};
    input.format = WordAt(bytes, 4);
    input.numChannels = SInt16(ReadBE16(bytes + 24));
    input.sampleSize = SInt16(ReadBE16(bytes + 26));
    compressionID = SInt16(ReadBE16(bytes + 28));
    input.sampleRate = WordAt(bytes, 32);
}

// The offset is that of the 'mdia' type word, so the atom starts 4 bytes before it. The caller
// must already have checked that the atom lies inside the buffer.
bool IsAudioMedia(const UInt8* buffer, long size, long mdiaOffset, UInt32 mdiaSize) {
    long hdlr = 0;
    UInt32 hdlrSize = 0;
    const long end = mdiaOffset - 4 + long(mdiaSize);
    if (!Find(buffer, size, 'hdlr', mdiaOffset + 4, end - mdiaOffset - 4, &hdlr, &hdlrSize)) return false;
    // The component subtype lies 12 bytes after the type word.
    return hdlr + 16 <= end && WordAt(buffer, hdlr + 12) == 'soun';
}

// An atom found by its type word: it must lie inside [parentStart, parentEnd).
bool InsideParent(long typeOffset, UInt32 size, long parentStart, long parentEnd) {
    const long start = typeOffset - 4;
    return size >= 8 && start >= parentStart && long(size) <= parentEnd - start;
}

Handle MovieHandleFromResourceFork(CBigFile* file) {
    const FSSpec spec = file->GetFSSpec().GetFSSpec();
    // The current resource file is state shared by the whole program, so it is put back before
    // returning.
    const short saved = CurResFile();
    const ResFileRefNum fork = FSpOpenResFile(&spec, fsRdPerm);
    if (fork == -1) return nullptr;
    UseResFile(fork);
    Handle movie = nullptr;
    // The calls with a 1 in their name look in the current resource file alone, so a 'moov' in
    // another open file is not taken by mistake.
    if (Count1Resources('moov') > 0) {
        movie = Get1IndResource('moov', 1);
        // Closing the fork disposes of the resources still attached to it; once detached, the
        // handle survives and belongs to the caller.
        if (movie) DetachResource(movie);
    }
    CloseResFile(fork);
    UseResFile(saved);
    return movie;
}

// The first 'moov' word at or after from, at any byte offset: the media
// data before the movie atom has any length.
long OffsetToMovieResourceAtom(const UInt8* block, long length, long from) {
    for (long at = from; at + 4 <= length; ++at)
        if (WordAt(block, at) == 'moov') return at;
    return -1;
}

} // namespace

// ---- the movie atom

bool Find(const UInt8* buffer, long bufferSize, OSType code, long start, long length, long* offset, UInt32* size) {
    if (!buffer || start < 0 || length < 4) return false;
    // Atoms need not start on a 4-byte boundary (a handler's name has any
    // length), so every byte offset is tried; never past the buffer.
    const long last = std::min(start + length, bufferSize) - 4;
    for (long at = start; at <= last; ++at) {
        if (WordAt(buffer, at) != code) continue;
        *offset = at;
        *size = at >= 4 ? WordAt(buffer, at - 4) : 0;
        return true;
    }
    return false;
}

// Takes over the handle, and the caller goes on with the returned one alone. That is the same
// handle when the atom is not compressed or a step fails; otherwise it is a new one and the old
// one is disposed of.
Handle DecompressMovie(Handle movie) {
    const long size = long(GetHandleSize(movie));
    if (size < 8) return movie;
    auto* bytes = reinterpret_cast<UInt8*>(*movie);
    WriteBE32(bytes + 4, 'moov');
    constexpr long kCompressedAt = 40;
    // A compressed movie has a fixed layout: 'cmov' at 12, 'dcom' at 20 with the compressor at 24,
    // the size of 'cmvd' at 28, its type at 32, the uncompressed size at 36 and the data from 40
    // on.
    if (size < kCompressedAt || WordAt(bytes, 12) != 'cmov' || WordAt(bytes, 20) != 'dcom' ||
        WordAt(bytes, 32) != 'cmvd')
        return movie;
    const OSType compressor = WordAt(bytes, 24);
    // This size includes the size word, the type word and the uncompressed size, 12 bytes in all:
    // a 'cmvd' of 5012 bytes holds 5000 compressed bytes.
    const UInt32 cmvdSize = WordAt(bytes, 28);
    const UInt32 uncompressed = WordAt(bytes, 36);
    // The compressed bytes must lie inside the handle; the atom they give is
    // bounded.
    if (cmvdSize < 12 || cmvdSize - 12 > UInt32(size - kCompressedAt) || uncompressed < 8 ||
        uncompressed > CQTSoundConverter::kMaxMovieAtom)
        return movie;
    ComponentInstance codec = nullptr;
    if (OpenADefaultComponent(DataCodecDecompressorComponentType, compressor, &codec) != noErr || !codec)
        return movie;
    Handle plain = NewHandle(Size(uncompressed));
    OSErr err = plain ? noErr : OSErr(memFullErr);
    if (!err) err = DataCodecDecompress(codec, bytes + kCompressedAt, cmvdSize - 12, *plain, uncompressed);
    CloseComponent(codec);
    if (err) {
        if (plain) DisposeHandle(plain);
        return movie;
    }
    DisposeHandle(movie);
    return plain;
}

// The size word before a 'moov' word at found, when it makes an atom that
// lies inside the file and is one this reader takes; else 0.
SInt64 MovieAtomSize(CBigFile& reader, SInt64 found, SInt64 length) {
    if (found < 4) return 0;
    UInt8 word[4];
    reader.Read(word, 4, found - 4);
    // Read as a signed number, a size of 2 GB or more turns negative and fails the test for at
    // least 8.
    const SInt64 size = SInt32(ReadBE32(word));
    if (size < 8 || size > length - (found - 4) || size > SInt64(CQTSoundConverter::kMaxMovieAtom)) return 0;
    return size;
}

Handle MovieHandleFromDataFork(CBigFile* file) {
    // A second object for the same file, so that the search does its opening and reading apart
    // from the caller's.
    CBigFile reader(file->GetFSSpec(), false);
    try {
        reader.Open(fsRdPerm);
        const SInt64 length = reader.GetLength().Value();
        // Each block also holds the first three bytes of the next, so that a
        // word across their border is seen.
        std::vector<UInt8> block(kDataForkBlock + 3);
        SInt64 position = 0;
        while (position < length) {
            const long count = long(std::min<SInt64>(kDataForkBlock + 3, length - position));
            reader.Read(block.data(), count, position);
            for (long at = OffsetToMovieResourceAtom(block.data(), count, 0); at >= 0;
                 at = OffsetToMovieResourceAtom(block.data(), count, at + 1)) {
                if (at >= kDataForkBlock) break;
                const SInt64 found = position + at;
                // The bytes of 'moov' can turn up by chance in media data. When the word before
                // them makes no possible size, the search goes on one byte further.
                if (const SInt64 size = MovieAtomSize(reader, found, length)) {
                    Handle movie = NewHandle(Size(size));
                    if (!movie) return nullptr;
                    // Reading starts at the size word, so the handle holds the whole atom with its
                    // type at byte 4, as DecompressMovie expects.
                    reader.Read(*movie, long(size), found - 4);
                    return movie;
                }
            }
            // With a length of 1000000, the blocks at 0, 65536 and 131072 are read, which brings
            // the position to 196608. It then jumps to the first block border at or after 868928,
            // which is 917504, and the search runs on to the end from there.
            position += std::min<SInt64>(kDataForkBlock, length - position);
            // Only the head and the tail of a long file are searched.
            if (length > 2 * kSearchedHead && position > kSearchedHead && position < length - kSearchedHead)
                position = (length - kSearchedHead + kDataForkBlock - 1) / kDataForkBlock * kDataForkBlock;
        }
        return nullptr;
    } catch (const LException&) {
        return nullptr;
    }
}

Handle GetMovieResourceHandle(CBigFile* file) {
    if (Handle movie = MovieHandleFromResourceFork(file)) return movie;
    return MovieHandleFromDataFork(file);
}

bool ParseEditList(CBigFile* file, short* count, EditListType* entries) {
    Handle found = GetMovieResourceHandle(file);
    if (!found) return false;
    // The deleter disposes of the handle on each way out, whether it is the one found or its
    // decompressed replacement.
    std::unique_ptr<char*, void (*)(Handle)> movie(DecompressMovie(found), DisposeHandle);
    const long size = long(GetHandleSize(movie.get()));
    const auto* bytes = reinterpret_cast<const UInt8*>(*movie);
    long start = 0;
    long trak = 0;
    UInt32 trakSize = 0;
    while (Find(bytes, size, 'trak', start, size - start, &trak, &trakSize)) {
        const long trakStart = trak - 4;
        if (!InsideParent(trak, trakSize, 0, size)) {
            // A 'trak' word whose size does not fit is taken for a chance match, so the search
            // resumes right behind the word, not behind the supposed atom.
            start = trak + 4;
            continue;
        }
        const long trakEnd = trakStart + long(trakSize);
        // Set before the checks, so that each continue below moves on to the next track.
        start = trakEnd;
        long at = 0, mdia = 0, edts = 0, elst = 0;
        UInt32 atomSize = 0, mdiaSize = 0, edtsSize = 0, elstSize = 0;
        const long inner = trak + 4;
        if (!Find(bytes, size, 'tkhd', inner, trakEnd - inner, &at, &atomSize)) continue;
        if (!Find(bytes, size, 'mdia', inner, trakEnd - inner, &mdia, &mdiaSize) ||
            !InsideParent(mdia, mdiaSize, trakStart, trakEnd) || !IsAudioMedia(bytes, size, mdia, mdiaSize))
            continue;
        if (!Find(bytes, size, 'edts', inner, trakEnd - inner, &edts, &edtsSize) ||
            !InsideParent(edts, edtsSize, trakStart, trakEnd))
            continue;
        const long edtsEnd = edts - 4 + long(edtsSize);
        if (!Find(bytes, size, 'elst', edts + 4, edtsEnd - edts - 4, &elst, &elstSize) ||
            !InsideParent(elst, elstSize, edts - 4, edtsEnd) || elstSize < 16)
            continue;
        // After the type word come 4 bytes of version and flags, then the entry count, then the
        // entries.
        const UInt32 entryCount = WordAt(bytes, elst + 8);
        const long entriesAt = elst + 12;
        const long elstEnd = elst - 4 + long(elstSize);
        // Two entries take 24 bytes after the 16 bytes before them, so the atom must be at least
        // 40 bytes long. Longer lists are not taken, as EditListType has room for two.
        if ((entryCount != 1 && entryCount != 2) || entriesAt + long(entryCount) * kEditEntryWords * 4 > elstEnd)
            continue;
        *count = short(entryCount);
        // With a count of 1 the second entry is left as the caller set it.
        for (UInt32 i = 0; i < entryCount; ++i) {
            const long e = entriesAt + long(i) * kEditEntryWords * 4;
            entries->entries[i] = {SInt32(WordAt(bytes, e)), SInt32(WordAt(bytes, e + 4)), Fixed(WordAt(bytes, e + 8))};
        }
        return true;
    }
    return false;
}

// ---- the converter

CQTSoundConverter::CQTSoundConverter(CBigFile* file) {
    InitializeStatics();
    try {
        GetMovieMedia(file);
        // Both are still zero when no edit was applied, and then the whole media plays.
        if (fMediaDuration == 0 && fMediaStart == 0) fMediaDuration = ::GetMediaDuration(fMedia);
        const TimeScale scale = GetMediaTimeScale(fMedia);
        if (scale <= 0) LException::Throw(kNoMedia);
        // The length in seconds times 176400. A duration of 1323000 at a scale of 44100 is 30
        // seconds, or 5292000 bytes. The product is formed in 64 bits, as it would overflow 32.
        fConvertedBytes = SInt64(fMediaDuration) * kOutputBufferSize / scale;
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so what was opened
        // so far is released here.
        Dispose();
        throw;
    }
}

CQTSoundConverter::~CQTSoundConverter() { Dispose(); }

void CQTSoundConverter::Dispose() {
    if (fMovie) DisposeMovie(fMovie);
    fMovie = nullptr;
    // The media belongs to the movie and went with it, so it is just forgotten.
    fMedia = nullptr;
    if (fConverter) {
        if (fConverting) {
            std::vector<char> dropped(kOutputBufferSize);
            unsigned long frames = 0, bytes = 0;
            // A conversion under way is ended before the close. Ending it writes out leftover
            // samples, which need a buffer although nobody wants them.
            SoundConverterEndConversion(fConverter, dropped.data(), &frames, &bytes);
        }
        SoundConverterClose(fConverter);
        fConverter = nullptr;
    }
    fConverting = false;
    if (fOutputBuffer) DisposePtr(fOutputBuffer);
    fOutputBuffer = nullptr;
    if (fSourceHandle) DisposeHandle(fSourceHandle);
    fSourceHandle = nullptr;
    if (fDecompressionParams) DisposeHandle(fDecompressionParams);
    fDecompressionParams = nullptr;
    // This goes after the movie, because the media data of an imported sound lives in this handle.
    if (fDataRef) DisposeHandle(fDataRef);
    fDataRef = nullptr;
}

void CQTSoundConverter::PrepareSystem7Sound(const TFSSpec& file) {
    fMovie = NewMovie(newMovieActive);
    if (!fMovie) LException::Throw(GetMoviesError());
    // The imported sound is written to memory, not to a file, and this handle receives it. It must
    // live as long as the movie.
    fDataRef = NewHandle(0);
    Handle reference = nullptr;
    // A data reference for the handle data handler is itself a handle, whose contents are the
    // handle that holds the data.
    PtrToHand(&fDataRef, &reference, sizeof(Handle));
    SetMovieDefaultDataRef(fMovie, reference, HandleDataHandlerSubType);
    if (reference) DisposeHandle(reference);
    ComponentInstance importer = nullptr;
    if (OSErr err = OpenADefaultComponent('eat ', 'sfil', &importer)) LException::Throw(err);
    const FSSpec spec = file.GetFSSpec();
    long flags = 0;
    const OSErr err = MovieImportFile(importer, &spec, fMovie, nullptr, nullptr, 0, nullptr, 0, &flags);
    CloseComponent(importer);
    if (err) LException::Throw(err);
}

void CQTSoundConverter::GetMovieMedia(CBigFile* file) {
    const TFSSpec spec = file->GetFSSpec();
    EnterMovies();
    if (spec.GetFileType() == 'sfil') {
        PrepareSystem7Sound(spec);
    } else {
        const FSSpec fsSpec = spec.GetFSSpec();
        short movieFile = 0;
        if (OSErr err = OpenMovieFile(&fsSpec, &movieFile, fsRdPerm)) LException::Throw(err);
        const OSErr err = NewMovieFromFile(&fMovie, movieFile, nullptr, nullptr, newMovieActive, nullptr);
        // Closed before the error is looked at, so that the file does not stay open on either
        // path.
        CloseMovieFile(movieFile);
        if (err) LException::Throw(err);
    }
    Track track = GetMovieIndTrackType(fMovie, 1, SoundMediaType, movieTrackMediaType);
    if (!track) LException::Throw(kNoSoundTrack);
    // Just one sound track can be played: a second one, or a 'twen' reference from the first,
    // refuses the file with the silent code.
    if (GetMovieIndTrackType(fMovie, 2, SoundMediaType, movieTrackMediaType) || GetTrackReference(track, 'twen', 1))
        LException::Throw(kSilentErr);
    fMedia = GetTrackMedia(track);
    if (!fMedia) LException::Throw(kNoMedia);
    // The start and duration stay zero here, which the constructor reads as the whole media.
    if (TrackIsAllInOnePiece(track)) return;
    if (!CanHandleEdits(file)) LException::Throw(kSilentErr);
}

// The track's duration counts in the movie's time scale and the media's in its own, so the coarser
// one is converted to the finer. A track of 18000 at 600 becomes 1323000 at 44100, which equals a
// media of 30 seconds.
bool CQTSoundConverter::TrackIsAllInOnePiece(Track track) {
    TimeRecord trackTime{GetTrackDuration(track), GetMovieTimeScale(fMovie), nullptr};
    TimeRecord mediaTime{::GetMediaDuration(fMedia), GetMediaTimeScale(fMedia), nullptr};
    if (trackTime.scale < mediaTime.scale)
        ConvertTimeScale(&trackTime, mediaTime.scale);
    else if (mediaTime.scale < trackTime.scale)
        ConvertTimeScale(&mediaTime, trackTime.scale);
    return trackTime.value == mediaTime.value;
}

// Accepts an edit list that amounts to one continuous stretch of media and stores that stretch in
// fMediaStart and fMediaDuration, both in the media's time scale. The user is asked as well when
// the rate is clearly not 1.
bool CQTSoundConverter::CanHandleEdits(CBigFile* file) {
    short count = 0;
    EditListType list{};
    if (!ParseEditList(file, &count, &list)) return false;
    const EditListType::Entry& first = list.entries[0];
    const EditListType::Entry& second = list.entries[1];
    bool accepted = false;
    if (count == 1 || first.mediaRate == second.mediaRate) {
        TimeRecord duration{first.trackDuration, GetMovieTimeScale(fMovie), nullptr};
        ConvertTimeScale(&duration, GetMediaTimeScale(fMedia));
        const SInt64 d = duration.value;
        const SInt64 c = first.mediaTime;
        if (count == 1) {
            accepted = true;
        } else {
            // A second entry is tolerated if it lasts less than 100 ms and starts in the media
            // after the end of the first; it is then left out. At a movie scale of 600, a duration
            // of 50 gives 83 ms and passes, while 60 gives 100 and does not.
            const SInt64 secondMillis = SInt64(second.trackDuration) * 1000 / std::max(GetMovieTimeScale(fMovie), 1);
            accepted = secondMillis < 100 && c + d < second.mediaTime;
        }
        if (accepted) {
            fMediaStart = TimeValue(c);
            fMediaDuration = TimeValue(d);
        }
    }
    constexpr Fixed kOne = 0x10000;
    const double rate = double(first.mediaRate) / kOne;
    // Rates from 0.98 to 1.02 pass without a question. A rate of 0x18000 is 1.5, so the user is
    // asked and shown "1.500".
    if (first.mediaRate != kOne && (rate < 0.98 || rate > 1.02)) {
        char text[32];
        std::snprintf(text, sizeof text, "%0.3f", rate);
        UMessenger::ParamText(file->GetFSSpec().GetName(), TCFString(text), TCFString(), TCFString());
        if (UMessenger::PresentAlert(kRateAlert, kRefuseRateItem) == kRefuseRateItem) {
            // The stretch may have been stored above, so a refusal takes it back.
            fMediaStart = fMediaDuration = 0;
            return false;
        }
    }
    return accepted;
}

// Opens a fresh converter for the media's first sample description, leaving it ready for
// BeginConversion. A failure is thrown.
void CQTSoundConverter::SetupSoundConverter() {
    Handle description = NewHandle(0);
    GetMediaSampleDescription(fMedia, 1, description);
    OSErr err = GetMoviesError();
    if (!err && GetHandleSize(description) < 36) err = badFormat;
    SInt16 compressionID = 0;
    if (!err) {
        InitializeSoundComponentDataFromCmpSoundHeader(description, fInputFormat, compressionID);
        if (fDecompressionParams) DisposeHandle(fDecompressionParams);
        fDecompressionParams = GetSoundDescriptionExtension(description, siDecompressionParams);
    }
    // The format and the extension have been copied out by now, so the description can go before
    // an error is thrown.
    DisposeHandle(description);
    if (err) LException::Throw(err);

    CloseAndRemoveConverter();
    if (OSErr open = SoundConverterOpen(&fInputFormat, &sOutputFormat, &fConverter)) LException::Throw(open);
    if (fDecompressionParams) {
        const OSErr info = SoundConverterSetInfo(fConverter, siDecompressionParams, *fDecompressionParams);
        // A decompressor that does not know this selector needs no parameters, so that status is
        // no failure.
        if (info != noErr && info != siUnknownInfoType) LException::Throw(info);
    }
    // Room for a little over a second of source at 4 bytes a sample: stereo at 44100 Hz gives 2 *
    // 45100 * 4 = 360800 bytes.
    fInputBufferSize = SInt32(fInputFormat.numChannels) * SInt32((fInputFormat.sampleRate >> 16) + 1000) * 4;
    fOutputBufferSize = kOutputBufferSize;
    if (!fOutputBuffer || GetPtrSize(fOutputBuffer) < fOutputBufferSize) {
        if (fOutputBuffer) DisposePtr(fOutputBuffer);
        fOutputBuffer = NewPtr(fOutputBufferSize);
        if (!fOutputBuffer) LException::Throw('nilP');
    }
    // A compression ID of -2 is how QuickTime marks sound with a variable bit rate.
    InitializeFillBufferContext(compressionID == -2);
}

// Starts the source at the beginning of the stretch that plays; SetPosition moves fNextMediaTime
// afterwards, so it must set it after this call.
void CQTSoundConverter::InitializeFillBufferContext(bool variableBitRate) {
    fVariableBitRate = variableBitRate;
    fNextMediaTime = fMediaStart;
    fDurationToPlay = fMediaDuration;
    fMoreData = true;
    if (fSourceHandle) DisposeHandle(fSourceHandle);
    fSourceHandle = NewHandle(std::max<SInt32>(fInputBufferSize, 0));
    if (!fSourceHandle) LException::Throw(memFullErr);
    // fInput keeps a bare pointer into this handle, so the block must not move while the Sound
    // Converter uses it.
    HLockHi(fSourceHandle);
    fInput = ExtendedSoundComponentData{};
    fInput.desc = fInputFormat;
    fInput.desc.buffer = reinterpret_cast<Byte*>(*fSourceHandle);
    fInput.desc.flags = kExtendedSoundData;
    fInput.recordSize = 68;
    // These flags make the Sound Converter go by the byte size of the buffer and not by the sample
    // count.
    fInput.extendedFlags = kExtendedSoundSampleCountNotValid | kExtendedSoundBufferSizeValid;
    if (variableBitRate) fInput.extendedFlags |= kExtendedSoundCommonFrameSizeValid;
    fInput.bufferSize = 0;
}

// May be called before each fill: fConverting lets just the first call after an open begin the
// conversion.
OSErr CQTSoundConverter::BeginConversion() {
    if (!fConverter) return -1;
    if (!fConverting) {
        if (OSErr err = SoundConverterBeginConversion(fConverter)) LException::Throw(err);
        fConverting = true;
    }
    return noErr;
}

// Ends the conversion, keeps the samples the Sound Converter still held back and closes it. Those
// samples go behind the fBufferedCount bytes in the output buffer, so the count must be up to date
// before the call.
void CQTSoundConverter::EndConversion() {
    if (fConverter) {
        std::vector<char> rest(kOutputBufferSize);
        unsigned long frames = 0, bytes = 0;
        if (SoundConverterEndConversion(fConverter, rest.data(), &frames, &bytes) == noErr && bytes > 0) {
            // The count is capped before the subtraction, since an unsigned result below zero
            // would become a huge room.
            const unsigned long room = static_cast<unsigned long>(fOutputBufferSize) - std::min<unsigned long>(fBufferedCount, fOutputBufferSize);
            const unsigned long n = std::min(bytes, room);
            std::memcpy(fOutputBuffer + fBufferedCount, rest.data(), n);
            fBufferedCount += UInt32(n);
        }
    }
    fConverting = false;
    CloseAndRemoveConverter();
}

void CQTSoundConverter::CloseAndRemoveConverter() {
    if (!fConverter) return;
    SoundConverterClose(fConverter);
    fConverter = nullptr;
    fConverting = false;
}

// Supplies the next piece of source data. A false result tells the Sound Converter that the source
// has ended.
Boolean CQTSoundConverter::FillInputBuffer(SoundComponentDataPtr* data) {
    if (fNextMediaTime >= fMediaStart + fDurationToPlay) fMoreData = false;
    if (fMoreData) {
        long size = 0, samples = 0;
        TimeValue sampleTime = 0, durationPerSample = 0;
        const OSErr err = GetMediaSample(fMedia, fSourceHandle, kOutputBufferSize, &size, fNextMediaTime,
                                         &sampleTime, &durationPerSample, nullptr, nullptr, 0, &samples, nullptr);
        // A failed read ends the source in the same way as an empty one.
        if (err || size == 0) {
            fMoreData = false;
            fInput.desc.sampleCount = 0;
            fInput.desc.buffer = nullptr;
            fInput.bufferSize = 0;
            fInput.commonFrameSize = 0;
        } else {
            // The handle may have moved as it grew.
            fInput.desc.buffer = reinterpret_cast<Byte*>(*fSourceHandle);
            // Counted from the time of the sample actually returned, which can start before the
            // time asked for. Twenty samples of 1024 units from 88064 on lead to 108544.
            fNextMediaTime = sampleTime + durationPerSample * TimeValue(samples);
            fInput.desc.sampleCount = samples * durationPerSample;
            fInput.bufferSize = size;
            // With a variable bit rate the size of a frame changes from piece to piece, so it is
            // worked out anew for each.
            if (fVariableBitRate) fInput.commonFrameSize = samples > 0 ? size / samples : 0;
        }
    }
    *data = &fInput.desc;
    return fMoreData;
}

OSErr CQTSoundConverter::FillOutputBuffer(unsigned long* produced) {
    unsigned long frames = 0, flags = 0;
    return SoundConverterFillBuffer(fConverter, sFillBufferDataUPP, this, fOutputBuffer,
                                    static_cast<unsigned long>(fOutputBufferSize), produced, &frames, &flags);
}

// Moves to a byte of the stream, clamped to its length, by converting the whole second that holds
// it. Position 500000 lies in second 2, so the buffer starts at 352800 and the position is 147200
// bytes into it.
void CQTSoundConverter::SetPosition(Int64 requested) {
    const SInt64 position = std::clamp<SInt64>(requested.Value(), 0, fConvertedBytes);
    if (position == fPosition) return;
    if (fConverter) {
        EndConversion();
        // EndConversion has just put leftover samples of the old position into the buffer; a count
        // of zero drops them. The position stays unset until the new fill succeeds.
        fBufferedCount = 0;
        fPosition = -1;
    }
    SetupSoundConverter();
    const SInt64 second = position / kOutputBufferSize;
    // Must follow SetupSoundConverter, which resets this to the start of the media. Second 2 at a
    // scale of 44100 and a start of 1000 gives 89200.
    fNextMediaTime = TimeValue(second * GetMediaTimeScale(fMedia) + fMediaStart);
    fMoreData = true;
    BeginConversion();
    unsigned long produced = 0;
    if (FillOutputBuffer(&produced) != noErr) {
        fBufferedCount = 0;
        // With no position set, the next ReadBytes tries to start at 0 itself.
        fPosition = fBufferBase = -1;
        return;
    }
    fBufferedCount = UInt32(produced);
    fPosition = position;
    fBufferBase = position - position % kOutputBufferSize;
    // A short fill means that the source has run out, so the last samples are flushed behind it
    // and the converter is closed.
    if (produced < static_cast<unsigned long>(kOutputBufferSize)) EndConversion();
}

// Copies what the buffer still holds, then refills it until the request is met or the sound ends.
// It may give fewer bytes than asked with a status of 0, so callers must go by done.
short CQTSoundConverter::ReadBytes(char* out, long length, long* done) {
    *done = 0;
    if (fPosition >= fConvertedBytes) return paramErr;
    if (fPosition < 0) {
        SetPosition(0);
        if (fPosition < 0) return -40;
    }
    long copied = 0;
    // The bytes from the current position to the end of the buffer. This also picks up samples
    // that EndConversion added after an earlier call had copied its share.
    const SInt64 available = fBufferBase + fBufferedCount - fPosition;
    const long n = long(std::min<SInt64>(length, available));
    if (n > 0) {
        std::memcpy(out, fOutputBuffer + (fPosition - fBufferBase), size_t(n));
        fPosition += n;
        copied = n;
    }
    OSErr status = noErr;
    // A null fConverter means that the source was used up and flushed, so no further fill is
    // possible.
    while (copied < length && fConverter && fPosition < fConvertedBytes) {
        BeginConversion();
        unsigned long produced = 0;
        if ((status = FillOutputBuffer(&produced)) != noErr) break;
        fBufferedCount = UInt32(produced);
        // Each fill overwrites the buffer with the second that follows, so its base moves on by a
        // whole second.
        fBufferBase += kOutputBufferSize;
        const SInt64 from = std::max<SInt64>(fPosition - fBufferBase, 0);
        const long take = long(std::clamp<SInt64>(SInt64(produced) - from, 0, length - copied));
        std::memcpy(out + copied, fOutputBuffer + from, size_t(take));
        fPosition += take;
        copied += take;
        if (produced < static_cast<unsigned long>(kOutputBufferSize)) {
            // The flushed samples land in the buffer and not in this call's output; the next call
            // copies them.
            EndConversion();
            break;
        }
    }
    // Never past the stream's end: the last bytes of the last fill may
    // overrun it by what the resampler added.
    if (fPosition > fConvertedBytes) {
        // The surplus bytes were already written to out, but they are not counted: reaching
        // 5292040 in a stream of 5292000 bytes takes 40 off the count.
        copied -= long(fPosition - fConvertedBytes);
        fPosition = fConvertedBytes;
    }
    *done = copied;
    // After a failed fill, done still counts the bytes copied before it.
    return status;
}
