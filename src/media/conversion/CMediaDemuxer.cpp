/*
 * Feeds a demuxer from the source queues and sorts what it finds: stream 0xC0 goes to the audio
 * queues and 0xE0 to fDst, while other streams are dropped and still answer 0.
 */
#include "src/media/conversion/CMediaDemuxer.h"

#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/streams/CDemuxer.h"

namespace {

constexpr long kEndOfFile = -39;

} // namespace

CMediaDemuxer::CMediaDemuxer() {
    SetThreadName("CMediaDemuxer");
}

OSStatus CMediaDemuxer::EncodeSelf() {
    CDemuxer demuxer(this, this, this);
    demuxer.AllowResync(false);
    long result = demuxer.Demux(false);
    if (fAudio) {
        fAudio->FlushWriteBuffer();
        fAudio->WriteEOD();
    }
    if (result == kEndOfFile) return CMediaConverter::kSourceEndedErr;
    return OSStatus(result);
}

// ReadData shortens n when the source runs out. A full read that also reaches the end still
// answers 0, and fDone makes the next call report the end.
long CMediaDemuxer::GetData(void* buffer, long count) {
    if (fDone) return kEndOfFile;
    if (SInt32 stop = GetStopCode()) return stop;
    long n = count;
    if (fSrc->ReadData(buffer, n) != 0) fDone = true;
    return n == count ? 0 : kEndOfFile;
}

long CMediaDemuxer::PutData(long streamID, const void* data, long count) {
    if (streamID == 0xC0 && fAudio) fAudio->WriteData(data, count, kMediaBufferAudio, true);
    else if (streamID == 0xE0 && fDst) fDst->WriteData(data, count, kMediaBufferMPEGVideo, true);
    return 0;
}
