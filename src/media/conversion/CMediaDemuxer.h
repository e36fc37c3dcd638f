// An MPEG system or program stream split into its video (to the destination
// queues) and its first audio stream (to the audio destination queues).
#pragma once

#include "src/media/pipeline/CMediaEncoder.h"
#include "src/media/streams/CDemuxerControl.h"
#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"

class CMediaDemuxer : public CMediaEncoder, public CDemuxerControl, public CDemuxerInput, public CDemuxerOutput {
public:
    CMediaDemuxer();
    void SetDstAudioQueues(CMediaEncoderBufferQueues* queues) { fAudio = queues; }
    OSStatus EncodeSelf() override;
    long GetData(void* buffer, long count) override;
    long PutData(long streamID, const void* data, long count) override;

private:
    CMediaEncoderBufferQueues* fAudio = nullptr;
};
