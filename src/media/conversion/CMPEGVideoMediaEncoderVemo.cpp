/*
 * Encodes pictures of 16-bit planar 4:2:0 through the library. Initialize must allocate the work
 * and still stores before EncodeSelf, which fills the parameter block and runs the library;
 * DoVideoRead then supplies pictures and DoVideoWrite takes the stream. A single still picture is
 * encoded into memory and tried again with a larger still factor until it fits, while other
 * streams go straight to fDst. Source buffers lent to the library are kept in fHeld and given back
 * in order.
 */
#include "src/media/conversion/CMPEGVideoMediaEncoderVemo.h"

#include "codecs/DoreVur.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/UVecUtils.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"
#include "src/media/pipeline/CMediaEncoderProgressHandler.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt32 kNoPicture = 'nilP';

long StaticRead(VemoParams* block, long frame, void** y, void** cb, void** cr) {
    // The frame number is lowered by one, so frame 1 becomes 0 and differs from the -1 that
    // fLastFrame starts with.
    return static_cast<CMPEGVideoMediaEncoderVemo*>(block->owner)->DoVideoRead(frame - 1, y, cb, cr);
}

long StaticWrite(VemoParams* block, const void* data, long length) {
    return static_cast<CMPEGVideoMediaEncoderVemo*>(block->owner)->DoVideoWrite(data, length);
}

} // namespace

CMPEGVideoMediaEncoderVemo::CMPEGVideoMediaEncoderVemo(const TMediaSettingsVideo& settings)
    : CMPEGVideoMediaEncoder(settings) {
    SetThreadName("CMPEGVideoMediaEncoderVemo");
    SetPriorityLevel(100);
}

CMPEGVideoMediaEncoderVemo::~CMPEGVideoMediaEncoderVemo() = default;

OSStatus CMPEGVideoMediaEncoderVemo::Initialize() {
    return InitializeFrameStores();
}

OSStatus CMPEGVideoMediaEncoderVemo::InitializeFrameStores() {
    try {
        // The leading size_t makes the whole product unsigned and wide. A picture takes 3 * width
        // * height bytes, so it fits: at 720 by 480 it needs 1,036,800 of 1,382,400.
        fWork.assign(size_t(4) * fSettings.width * fSettings.height, 0);
        fStill.assign(kStillBufferSize, 0);
    } catch (const std::bad_alloc&) {
        return kNoPicture;
    }
    return 0;
}

void CMPEGVideoMediaEncoderVemo::Finalize() {
    ReturnHeldBuffers();
    // Swapping with an empty vector releases the memory, which clear would keep reserved.
    std::vector<UInt8>().swap(fWork);
    std::vector<UInt8>().swap(fStill);
}

void CMPEGVideoMediaEncoderVemo::ReturnHeldBuffers() {
    for (int i = 0; i < fHeldCount; ++i)
        if (fSrc) fSrc->PutFreeBuffer(fHeld[i]);
    fHeldCount = 0;
}

void CMPEGVideoMediaEncoderVemo::FillBlock() {
    fBlock.Clear();
    fBlock.SetWord(VemoParams::kMode, VemoParams::kVideoEncoding);
    fBlock.owner = this;
    fBlock.SetWord(VemoParams::kVectorUnit, UVecUtils::sAltivecAvailable ? 1 : 0);
    fBlock.read = reinterpret_cast<void*>(&StaticRead);
    fBlock.write = reinterpret_cast<void*>(&StaticWrite);
    const TMediaSettingsVideo& v = fSettings;
    fBlock.SetWord(VemoParams::kIsMPEG2, v.format == mediaSettingsVideoFormat_MPEG2 ? 1 : 0);
    fBlock.SetWord(VemoParams::kFrameCount, fNumberOfFrames);
    fBlock.SetWord(VemoParams::kWidth, v.width);
    fBlock.SetWord(VemoParams::kHeight, v.height);
    fBlock.SetWord(VemoParams::kFrameRate, v.frameRate);
    fBlock.SetWord(VemoParams::kAspectCode, GetAspectRatioIndex());
    fBlock.SetWord(VemoParams::kFrameRateCode, GetPictureRateIndex());
    // The setting is in bytes and the library's word in units of 2048 bytes, as in the MPEG
    // header: 229376 becomes 112.
    fBlock.SetWord(VemoParams::kVBVBufferSize, v.vbvBufferSize / 2048);
    fBlock.SetWord(VemoParams::kGOPLength, v.gopLength);
    fBlock.SetWord(VemoParams::kAnchorDistance, v.anchorDistance);
    fBlock.SetWord(VemoParams::kBitRate, v.bitRate);
    fBlock.SetWord(VemoParams::kQuality, v.quality);
    fBlock.SetWord(VemoParams::kFieldOrder, v.fieldOrder);
    // Maximum and minimum both equal the nominal rate, which asks for a constant bit rate.
    fBlock.SetWord(VemoParams::kMaxBitRate, v.bitRate);
    fBlock.SetWord(VemoParams::kMinBitRate, v.bitRate);
    fBlock.SetWord(VemoParams::kOption1, v.encoderOption1);
    fBlock.SetWord(VemoParams::kOption3, v.encoderOption3);
    fBlock.SetWord(VemoParams::kOption2, v.encoderOption2);
    fBlock.SetWord(VemoParams::kStillFactor, 0);
    fBlock.SetWord(VemoParams::kOption5, v.encoderOption5);
}

long CMPEGVideoMediaEncoderVemo::RunLibrary() {
    return RunVemo(&fBlock);
}

OSStatus CMPEGVideoMediaEncoderVemo::EncodeSelf() {
    fFramesRead = 0;
    fStillMode = false;
    FillBlock();
    if (fNumberOfFrames == 1 && fSettings.gopLength == 1 && fSettings.anchorDistance == 0) {
        fStillMode = true;
        // The limit is the smaller of the decoder's buffer and the store, so the copy in
        // DoVideoWrite cannot run past fStill.
        fStillLimit = std::min<long>(fSettings.vbvBufferSize, kStillBufferSize);
        fBlock.SetWord(VemoParams::kStillFactor, 1);
    }
    // This is set once, outside the loop: a repeated run asks for frame 0 again, finds it equal to
    // fLastFrame and uses the picture still in fWork instead of reading the source a second time.
    fLastFrame = -1;
    long result = 0;
    for (;;) {
        fBytesWritten = 0;
        fStillBytes = 0;
        result = RunLibrary();
        // An attempt has to end below the limit; one that reaches it exactly is repeated too. The
        // factor goes 1, 2, 4 and so on, and the byte counts start from 0 each time.
        if (result != 0 || !fStillMode || fStillBytes < fStillLimit) break;
        SInt32 factor = fBlock.GetWord(VemoParams::kStillFactor) * 2;
        if (factor > kLargestStillFactor) {
            // The last run encodes without a limit, straight to the destination.
            fStillMode = false;
            factor = 0;
        }
        fBlock.SetWord(VemoParams::kStillFactor, factor);
    }
    if (fStillMode && result == 0) {
        if (fStillBytes >= fStillLimit) LException::Throw(-1);
        fDst->WriteData(fStill.data(), fStillBytes, kMediaBufferMPEGVideo, true);
    }
    // The library has finished with the pictures by now, so the buffers it was lent can go back to
    // the source.
    ReturnHeldBuffers();
    SInt32 pending = GetAdjustedCallbackError();
    return pending != 0 ? pending : OSStatus(result);
}

long CMPEGVideoMediaEncoderVemo::DoVideoRead(long frame, void** y, void** cb, void** cr) {
    if (SInt32 pending = GetAdjustedCallbackError()) return pending;
    SInt32 status = 0;
    try {
        // The library works directly in the held buffers, so the oldest goes back to the source
        // only when the window is full and another picture is wanted. Returning it sooner could
        // let the source overwrite a picture still in use.
        if (fHeldCount == kHeldBuffers) {
            fSrc->PutFreeBuffer(fHeld[0]);
            std::move(fHeld + 1, fHeld + kHeldBuffers, fHeld);
            --fHeldCount;
        }
        ++fFramesRead;
        if (fProgress) fProgress->ProgressChanged(fFramesRead, fNumberOfFrames);
        if (SInt32 stop = GetStopCode()) LException::Throw(stop);
        const long w = fSettings.width, h = fSettings.height;
        const UInt8* picture = nullptr;
        // A single picture is copied into planes the library supplies, because fWork must survive
        // for another attempt. Longer streams avoid the copy: the library's plane pointers are
        // redirected into the source buffer.
        if (fNumberOfFrames < 2) {
            if (frame != fLastFrame && !ReadFrame(fWork.data())) LException::Throw(kNoPicture);
            picture = fWork.data();
            std::memcpy(*y, picture, size_t(2 * w * h));
            // Luma takes two bytes a sample and each chroma plane a quarter as many samples: at
            // 720 by 480, 691,200 bytes and then 172,800 for each.
            std::memcpy(*cb, picture + 2 * w * h, size_t(w * h / 2));
            std::memcpy(*cr, picture + 2 * w * h + w * h / 2, size_t(w * h / 2));
        } else {
            CMediaEncoderBuffer* buffer = GetNextFrameBuffer();
            if (!buffer) LException::Throw(kNoPicture);
            fHeld[fHeldCount++] = buffer;
            auto* data = buffer->Peek();
            *y = data;
            *cb = data + 2 * w * h;
            *cr = data + 2 * w * h + w * h / 2;
        }
        fLastFrame = frame;
    } catch (const LException& failure) {
        status = failure.GetErrorCode();
    }
    return UpdateCallbackError(status);
}

long CMPEGVideoMediaEncoderVemo::DoVideoWrite(const void* data, long length) {
    // The library just gets -1; the real code stays in the callback error for EncodeSelf to
    // return.
    if (GetAdjustedCallbackError() != 0) return -1;
    try {
        if (fStillMode) {
            // Data that no longer fits is counted but not stored, and the count tells EncodeSelf
            // that this attempt was too large. With a limit of 1000, blocks of 600 and 500 store
            // 600 bytes and count 1100.
            if (fStillBytes + length <= fStillLimit)
                std::memcpy(fStill.data() + fStillBytes, data, size_t(length));
            fStillBytes += length;
        } else if (length > 0) {
            fDst->WriteData(data, length, kMediaBufferMPEGVideo, false);
        }
    } catch (const LException& failure) {
        UpdateCallbackError(failure.GetErrorCode());
        return -1;
    }
    fBytesWritten += length;
    return length;
}
