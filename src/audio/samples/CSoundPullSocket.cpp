/*
 * Drives a whole transfer from a producer to a consumer. PushSoundTo wraps this socket in a rate
 * converter if the rates differ, then in a type converter, and loops reading from the outermost
 * one and writing to the destination, with a flush at the end.
 */
#include "src/audio/samples/CSoundPullSocket.h"

#include "src/audio/samples/CSampleRateConverter.h"
#include "src/audio/samples/CSoundConverterInputSocket.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/CWindowFunctions.h"

#include <algorithm>
#include <vector>

namespace {

// In bytes: for stereo float frames of 8 bytes it is room for 524288 frames.
constexpr SInt32 kWindowBudget = 4194304;
constexpr SInt32 kFramesPerSourceRead = 16384;

} // namespace

void CSoundPullSocket::PushSoundTo(const TRackPtr<CSoundPushSocket>& destination, SInt32 bufferBytes,
                                   CDataSocket::Progress* progress) {
    if (!destination || destination->GetChannels() != GetChannels()) LException::Throw(-50);
    const SInt32 destinationFrameSize = destination->GetSoundFrameSize();
    // A buffer of 65536 bytes holds 16384 frames of 4 bytes; one too small for a single frame is
    // refused below.
    const SInt32 framesPerPass = destinationFrameSize > 0 ? bufferBytes / destinationFrameSize : 0;
    if (framesPerPass <= 0) LException::Throw(-50);

    TRackPtr<CSoundPullSocket> source(this);
    SInt32 total = GetFrameCount();
    if (destination->GetSampleRate() != GetSampleRate()) {
        source = TRackPtr<CSoundPullSocket>(
            new CSampleRateConverter(source, destination->GetSampleRate(), 0.5, false, CWindowFunctions::HannWindow,
                                     kWindowBudget));
        // From here on lengths and positions count frames at the destination's rate.
        if (total != kUnknownLength) total = source->GetFrameCount();
    }
    source = TRackPtr<CSoundPullSocket>(
        new CSoundConverterInputSocket(source, destination->GetSampleType(), nullptr, kFramesPerSourceRead));

    std::vector<UInt8> buffer(size_t(framesPerPass) * size_t(destinationFrameSize));
    // A sound of unknown length is read on from the current position until a read comes back
    // short.
    SInt32 position = total == kUnknownLength ? kCurrentPosition : 0;
    for (;;) {
        SInt32 wanted = framesPerPass;
        if (total != kUnknownLength) {
            if (position >= total) break;
            wanted = std::min(framesPerPass, total - position);
        }
        const SInt32 got = source->Read(buffer.data(), wanted, position);
        if (got > 0) destination->Write(buffer.data(), got, position);
        if (progress) progress->Advance(got);
        if (position != kCurrentPosition) position += got;
        if (got < wanted) break;
    }
    destination->Flush(false);
}
