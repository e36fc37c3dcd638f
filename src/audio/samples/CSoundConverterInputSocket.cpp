/*
 * Pulls frames from the source into a buffer of its own, a limited number at a time, and has the
 * converter write them to the caller's memory in the target type. When the types agree and there
 * is no filter, no converter is made and reads go straight to the source.
 */
#include "src/audio/samples/CSoundConverterInputSocket.h"

#include "src/foundation/core/LException.h"

#include <algorithm>

CSoundConverterInputSocket::CSoundConverterInputSocket(const TRackPtr<CSoundPullSocket>& source,
                                                       const CSampleType& target,
                                                       const TRackPtr<CSampleFunnel::Filter>& filter,
                                                       SInt32 framesPerRead)
    : CSoundPullSocket(CSoundTraits(target, source->GetChannels(), source->GetSampleRate())),
      fFramesPerRead(std::max<SInt32>(framesPerRead, 1)), fSource(source) {
    if (source->GetSampleType() == target && !filter) return;
    fConverter = MakeAnyConverter(source->GetSampleType(), target, filter);
    if (!fConverter) LException::Throw(-50);
    fSourceBuffer.resize(size_t(fFramesPerRead) * size_t(source->GetFrameSize()));
}

SInt32 CSoundConverterInputSocket::Read(void* out, SInt32 frames, SInt32 position) {
    if (!fConverter) return fSource->Read(out, frames, position);
    UInt8* target = static_cast<UInt8*>(out);
    SInt32 done = 0;
    while (done < frames) {
        // With 16384 frames per read, 40000 frames are fetched as 16384, 16384 and 7232.
        const SInt32 wanted = std::min(fFramesPerRead, frames - done);
        const SInt32 got = fSource->Read(fSourceBuffer.data(), wanted, position);
        if (got <= 0) break;
        fConverter->FunnelBuffer(target, fSourceBuffer.data(), got * GetChannels());
        target += size_t(got) * size_t(GetFrameSize());
        done += got;
        // kCurrentPosition is a marker, not a frame number, so it is passed on unchanged and the
        // source keeps its own place.
        if (position != kCurrentPosition) position += got;
        if (got < wanted) break;
    }
    return done;
}
