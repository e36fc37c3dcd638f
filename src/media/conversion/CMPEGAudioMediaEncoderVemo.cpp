/*
 * Feeds 16-bit PCM from fSrc to the library and sends the resulting frames to fDst. EncodeSelf
 * copies the audio settings into the parameter block and calls RunVemo, which calls back into
 * DoAudioRead and DoAudioWrite by way of block->owner. An LException in either becomes the
 * callback error, which stops further reads and writes and takes precedence over the library's
 * result.
 */
#include "src/media/conversion/CMPEGAudioMediaEncoderVemo.h"

#include "codecs/DoreVur.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UVecUtils.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

namespace {

long StaticRead(VemoParams* block, void* buffer, long samples) {
    return static_cast<CMPEGAudioMediaEncoderVemo*>(block->owner)->DoAudioRead(buffer, samples);
}

long StaticWrite(VemoParams* block, const void* data, long length) {
    return static_cast<CMPEGAudioMediaEncoderVemo*>(block->owner)->DoAudioWrite(data, length);
}

} // namespace

CMPEGAudioMediaEncoderVemo::CMPEGAudioMediaEncoderVemo(const TMediaSettingsAudio& settings)
    : CMPEGAudioMediaEncoder(settings) {
    SetThreadName("CMPEGAudioMediaEncoderVemo");
    SetPriorityLevel(100);
}

OSStatus CMPEGAudioMediaEncoderVemo::EncodeSelf() {
    fSamplesRead = 0;
    fBlock.Clear();
    fBlock.SetWord(VemoParams::kMode, VemoParams::kAudioEncoding);
    fBlock.owner = this;
    fBlock.SetWord(VemoParams::kVectorUnit, UVecUtils::sAltivecAvailable ? 1 : 0);
    fBlock.read = reinterpret_cast<void*>(&StaticRead);
    fBlock.write = reinterpret_cast<void*>(&StaticWrite);
    fBlock.SetWord(VemoParams::kLayer, fSettings.layer);
    fBlock.SetWord(VemoParams::kSampleRate, fSettings.sampleRate);
    fBlock.SetWord(VemoParams::kChannels, fSettings.channels);
    fBlock.SetWord(VemoParams::kAudioBitRate, fSettings.bitRate);
    fBlock.SetWord(VemoParams::kAudioReserved, 0);
    // The library gets a plain flag: a setting of 3 is passed as 1.
    fBlock.SetWord(VemoParams::kAudioOption, fSettings.encoderOption != 0 ? 1 : 0);
    long result = RunVemo(&fBlock);
    SInt32 pending = GetAdjustedCallbackError();
    // The library's result is returned unchanged here, so a positive value is not turned into
    // success as it is in the audio decoder.
    return pending != 0 ? pending : OSStatus(result);
}

long CMPEGAudioMediaEncoderVemo::DoAudioRead(void* buffer, long samples) {
    if (GetAdjustedCallbackError() != 0 || fDone) return 0;
    try {
        if (SInt32 stop = GetStopCode()) LException::Throw(stop);
        // The library counts in 16-bit samples and fSrc in bytes: a request for 1152 samples reads
        // 2304 bytes, and the return value is halved back to samples.
        long n = samples * 2;
        if (fSrc->ReadData(buffer, n) != 0) fDone = true;
        fSamplesRead += n / 2;
        if (fProgress) fProgress->ProgressChanged(fSamplesRead, fNumberOfSamples);
        return n / 2;
    } catch (const LException& failure) {
        UpdateCallbackError(failure.GetErrorCode());
        return 0;
    }
}

long CMPEGAudioMediaEncoderVemo::DoAudioWrite(const void* data, long length) {
    if (SInt32 pending = GetAdjustedCallbackError()) return pending;
    try {
        fDst->WriteData(data, length, kMediaBufferAudio, false);
    } catch (const LException& failure) {
        return UpdateCallbackError(failure.GetErrorCode());
    }
    // Success is 0 here, not the length written.
    return 0;
}
