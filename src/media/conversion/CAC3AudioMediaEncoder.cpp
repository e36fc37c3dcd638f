/*
 * Runs the encoding chain: sound pulled from the source queue as 16-bit samples is pushed through
 * the AC-3 encoder socket, which writes to the destination queue in buffers tagged as AC-3.
 */
#include "src/media/conversion/CAC3AudioMediaEncoder.h"

#include "src/media/conversion/CAC3EncoderSocket.h"
#include "src/media/pipeline/CMediaEncoderBufferQueuesDataPushSocket.h"
#include "src/media/pipeline/CMediaEncoderBufferQueuesSoundPullSocket.h"

CAC3AudioMediaEncoder::CAC3AudioMediaEncoder(const TMediaSettingsAudio& settings)
    : CMPEGAudioMediaEncoder(settings) {
    SetThreadName("CAC3AudioMediaEncoder");
}

OSStatus CAC3AudioMediaEncoder::EncodeSelf() {
    CMediaSoundTraits traits;
    traits.sampleType = CMediaSoundTraits::kInt16;
    traits.channels = SInt32(fSettings.channels);
    traits.sampleRate = SInt32(fSettings.sampleRate);
    TRackPtr<CMediaEncoderBufferQueuesSoundPullSocket> source(
        new CMediaEncoderBufferQueuesSoundPullSocket(fSrc, traits));
    TRackPtr<CDataPushSocket> output(new CMediaEncoderBufferQueuesDataPushSocket(fDst, kMediaBufferAC3));
    // The bit rate is passed divided by 1000, so a setting of 192000 arrives as 192.
    TRackPtr<CAC3EncoderSocket> encoder(new CAC3EncoderSocket(output, int(fSettings.sampleRate),
                                                              int(fSettings.channels),
                                                              int(fSettings.bitRate / 1000), false));
    // Flush must follow this call, once all the sound has been pushed, and fDone is set only after
    // both have returned.
    source->PushSoundTo(TRackPtr<CMediaSoundPushSocket>(encoder), 16384, nullptr);
    // The last samples are encoded here, where a failure still reaches the pass.
    encoder->Flush(true);
    fDone = true;
    return GetStopCode();
}
