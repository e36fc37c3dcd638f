/*
 * Runs the library in audio-decoding mode with this stage as the block's owner. During RunVemo the
 * library pulls MPEG data from fSrc through StaticRead and DecoderRead, and hands decoded PCM to
 * fDst through StaticWrite and DecoderWrite. Both methods catch LException and record its code as
 * the callback error, so that it does not unwind through the library; EncodeSelf then reports that
 * code ahead of the library's own result.
 */
#include "src/media/conversion/CMPEGAudioMediaDecoder.h"

#include "codecs/DoreVur.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UVecUtils.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

namespace {

long StaticRead(VemoParams* block, void* buffer, long count) {
    return static_cast<CMPEGAudioMediaDecoder*>(block->owner)->DecoderRead(buffer, count);
}

long StaticWrite(VemoParams* block, long rate, long channels, const void* data, long count) {
    return static_cast<CMPEGAudioMediaDecoder*>(block->owner)->DecoderWrite(rate, channels, data, count);
}

} // namespace

CMPEGAudioMediaDecoder::CMPEGAudioMediaDecoder(long sampleRate, long channels)
    : fSampleRate(sampleRate), fChannels(channels) {
    SetThreadName("CMPEGAudioMediaDecoder");
}

OSStatus CMPEGAudioMediaDecoder::EncodeSelf() {
    fDone = false;
    fBlock.Clear();
    fBlock.SetWord(VemoParams::kMode, VemoParams::kAudioDecoding);
    fBlock.owner = this;
    fBlock.SetWord(VemoParams::kVectorUnit, UVecUtils::sAltivecAvailable ? 1 : 0);
    fBlock.read = reinterpret_cast<void*>(&StaticRead);
    fBlock.write = reinterpret_cast<void*>(&StaticWrite);
    long result = RunVemo(&fBlock);
    SInt32 pending = GetAdjustedCallbackError();
    // A positive result counts as success: 5 becomes 0, while -1 is passed on.
    return pending != 0 ? pending : OSStatus(result > 0 ? 0 : result);
}

long CMPEGAudioMediaDecoder::DecoderRead(void* buffer, long count) {
    if (GetAdjustedCallbackError() != 0 || fDone) return 0;
    long n = count;
    try {
        if (SInt32 stop = GetStopCode()) LException::Throw(stop);
        // A nonzero return marks the end of input, but this call still delivers its n bytes; it is
        // the next call that returns 0.
        if (fSrc->ReadData(buffer, n) != 0) fDone = true;
    } catch (const LException& failure) {
        UpdateCallbackError(failure.GetErrorCode());
        return 0;
    }
    return n;
}

long CMPEGAudioMediaDecoder::DecoderWrite(long, long, const void* data, long count) {
    if (SInt32 pending = GetAdjustedCallbackError()) return pending;
    try {
        fDst->WriteData(data, count, kMediaBufferPCM, true);
    } catch (const LException& failure) {
        return UpdateCallbackError(failure.GetErrorCode());
    }
    return count;
}
