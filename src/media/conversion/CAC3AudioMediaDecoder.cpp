/*
 * Runs a pull chain: the decoder socket draws AC-3 data from the source queue and pushes 16-bit
 * samples into the destination queue, whose buffers are tagged as PCM.
 */
#include "src/media/conversion/CAC3AudioMediaDecoder.h"

#include "src/media/conversion/CAC3DecoderSocket.h"
#include "src/media/pipeline/CMediaEncoderBufferQueuesDataPullSocket.h"
#include "src/media/pipeline/CMediaEncoderBufferQueuesSoundPushSocket.h"

CAC3AudioMediaDecoder::CAC3AudioMediaDecoder(long sampleRate, long channels)
    : fSampleRate(SInt32(sampleRate)), fChannels(SInt32(channels)) {
    SetThreadName("CAC3AudioMediaDecoder");
}

OSStatus CAC3AudioMediaDecoder::EncodeSelf() {
    CMediaSoundTraits traits;
    traits.sampleType = CMediaSoundTraits::kInt16;
    traits.channels = fChannels;
    traits.sampleRate = fSampleRate;
    TRackPtr<CDataPullSocket> source(new CMediaEncoderBufferQueuesDataPullSocket(fSrc));
    TRackPtr<CMediaSoundPushSocket> output(new CMediaEncoderBufferQueuesSoundPushSocket(fDst, traits, kMediaBufferPCM));
    TRackPtr<CAC3DecoderSocket> decoder(new CAC3DecoderSocket(source, 2, false, 0.0, 0.0, 1.0));
    decoder->PushSoundTo(output, 16384, nullptr);
    // Set only once PushSoundTo has returned, so an exception thrown there leaves it untouched;
    // the result comes from GetStopCode.
    fDone = true;
    return GetStopCode();
}
