/*
 * Plays a movie file's sound by exporting it in short spans and queuing them on a Sound Manager
 * channel. The constructor opens its own copy of the movie and prepares the exporter; Start picks
 * the position and Feed, called again and again while playing, keeps the queue filled. A callback
 * behind each span counts it as played, and the next Feed frees it. The difference between fSent
 * and fPlayed is thus the number of spans the channel may still be reading. Stop empties the
 * channel before it frees the spans.
 */
#include "src/assets/editors/TMovieViewSound.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "quicktime/MovieExport.h"
#include "quicktime/MovieRendering.h"
#include "quicktime/MovieSoundExport.h"

#include <algorithm>

namespace {
// Where the exporter's sound resource keeps its extended sound header, and
// the header's frame count.
constexpr long kHeaderOffset = 20, kFramesOffset = kHeaderOffset + 22, kSamplesOffset = kHeaderOffset + 64;
constexpr long kDescriptionSize = 36;
constexpr long kChannels = 2, kSampleBits = 16;

// Writes the lowest byte last, whatever the processor's own order: the value 2 in 2 bytes becomes
// 00 02.
void PutBE(UInt8* at, UInt32 value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i, value >>= 8)
        at[i] = UInt8(value);
}

UInt32 GetBE32(const UInt8* at) {
    return UInt32(at[0]) << 24 | UInt32(at[1]) << 16 | UInt32(at[2]) << 8 | at[3];
}
} // namespace

TMovieViewSound::TMovieViewSound(const FSSpec& file) {
    short reference = 0;
    if (OpenMovieFile(&file, &reference, fsRdPerm) != noErr) return;
    const OSErr err = NewMovieFromFile(&fMovie, reference, nullptr, nullptr, 0, nullptr);
    CloseMovieFile(reference);
    // A movie without a sound track gets no exporter.
    if (err != noErr || !fMovie || !GetMovieIndTrackType(fMovie, 1, SoundMediaType, movieTrackMediaType))
        return;
    // One movie time unit is now one sample frame, so fNext, fDuration and the spans count frames.
    SetMovieTimeScale(fMovie, kRate);
    fDuration = GetMovieDuration(fMovie);
    fDescription = NewHandleClear(kDescriptionSize);
    if (!fDescription || OpenADefaultComponent('spit', kSoundResourceExportType, &fExporter) != noErr) {
        fExporter = nullptr;
        return;
    }
    // A bare pointer into the handle, good for the writes below, which allocate nothing.
    auto* d = reinterpret_cast<UInt8*>(*fDescription);
    PutBE(d + 0, kDescriptionSize, 4);
    PutBE(d + 4, 'twos', 4);
    PutBE(d + 24, kChannels, 2);
    PutBE(d + 26, kSampleBits, 2);
    // The rate is 16.16 fixed point, hence the shift.
    PutBE(d + 32, UInt32(kRate) << 16, 4);
    if (MovieExportSetSampleDescription(fExporter, reinterpret_cast<SampleDescriptionHandle>(fDescription),
                                        SoundMediaType) != noErr) {
        CloseComponent(fExporter);
        fExporter = nullptr;
    }
}

TMovieViewSound::~TMovieViewSound() {
    // The channel is silenced and disposed of first, since its commands point to the spans and to
    // this object.
    Stop();
    if (fChannel) SndDisposeChannel(fChannel, true);
    if (fExporter) CloseComponent(fExporter);
    if (fDescription) DisposeHandle(fDescription);
    if (fMovie) DisposeMovie(fMovie);
}

void TMovieViewSound::Start(SInt64 time90000) {
    Stop();
    if (!HasSound()) return;
    if (!fChannel) {
        static SndCallBackUPP routine = NewSndCallBackUPP(CallBack);
        if (SndNewChannel(&fChannel, sampledSynth, 0, routine) != noErr) {
            fChannel = nullptr;
            return;
        }
    }
    // Ticks become sample frames: 45000 ticks, half a second, give kRate / 2. A time past the end
    // clamps to fDuration, and nothing is queued.
    fNext = TimeValue(std::clamp<SInt64>(time90000 * kRate / 90000, 0, fDuration));
    fRunning = true;
    Feed();
}

void TMovieViewSound::Stop() {
    fRunning = false;
    if (fChannel) {
        SndCommand quiet{quietCmd, 0, 0}, flush{flushCmd, 0, 0};
        // Flushed before it is quieted, so that no waiting buffer can start once the current one
        // is cut off.
        SndDoImmediate(fChannel, &flush);
        SndDoImmediate(fChannel, &quiet);
    }
    // Nothing of the old queue runs after the flush: every span may go.
    fQueued.clear();
    fPlayed = 0;
    fSent = 0;
}

void TMovieViewSound::Feed() {
    if (!fRunning) return;
    ReleasePlayed();
    // Tops the queue up to kMostQueued spans. At the movie's end nothing is added and the spans
    // already queued play out.
    while (fSent - fPlayed.load() < kMostQueued && fNext < fDuration)
        if (!QueueSpan()) break;
}

void TMovieViewSound::ReleasePlayed() {
    const long waiting = fSent - fPlayed.load();
    // Spans play in the order they were queued, so the oldest is in front: with 5 sent and 3
    // played, the front ones go until 2 remain.
    while (long(fQueued.size()) > waiting)
        fQueued.pop_front();
}

bool TMovieViewSound::QueueSpan() {
    // The last span is cut to what is left of the movie.
    const TimeValue span = std::min<TimeValue>(kSpan, fDuration - fNext);
    auto queued = std::make_unique<Span>();
    queued->resource = NewHandle(0);
    if (!queued->resource ||
        MovieExportToHandle(fExporter, queued->resource, fMovie, nullptr, fNext, span) != noErr ||
        GetHandleSize(queued->resource) <= kSamplesOffset) {
        fRunning = false;
        return false;
    }
    // The resource's header is big-endian bytes; the channel takes its own
    // header over the resource's samples.
    const auto* bytes = reinterpret_cast<const UInt8*>(*queued->resource);
    ExtSoundHeader& header = queued->header;
    header.numFrames = GetBE32(bytes + kFramesOffset);
    // A frame takes 2 channels of 2 bytes, and samples start at 20 + 64 = 84: 1000 frames need 84
    // + 4000 = 4084 bytes. A resource shorter than its count claims ends playback instead of being
    // read past its end.
    if (header.numFrames == 0 ||
        kSamplesOffset + long(header.numFrames) * kChannels * 2 > long(GetHandleSize(queued->resource))) {
        fRunning = false;
        return false;
    }
    // Points into the resource, so header and resource stay together in one Span until it has
    // played.
    header.samplePtr = *queued->resource + kSamplesOffset;
    header.numChannels = kChannels;
    header.sampleRate = UInt32(kRate) << 16;
    header.encode = extSH;
    header.sampleSize = kSampleBits;
    fNext += span;
    SndCommand play{bufferCmd, 0, long(&header)};
    SndCommand done{callBackCmd, 0, long(this)};
    // The callback command waits behind its buffer and so runs once that has played. With true a
    // full queue returns an error instead of blocking.
    if (SndDoCommand(fChannel, &play, true) != noErr || SndDoCommand(fChannel, &done, true) != noErr) {
        // A span already handed over must outlive the channel's use of it.
        fQueued.push_back(std::move(queued));
        Stop();
        return false;
    }
    fQueued.push_back(std::move(queued));
    ++fSent;
    return true;
}

TMovieViewSound::Span::~Span() {
    if (resource) DisposeHandle(resource);
}

// On the channel's thread: a span has played.
void TMovieViewSound::CallBack(SndChannelPtr, SndCommand* command) {
    // Touches just the atomic counter; freeing the span is left to ReleasePlayed on the feeding
    // side.
    reinterpret_cast<TMovieViewSound*>(command->param2)->fPlayed.fetch_add(1);
}
