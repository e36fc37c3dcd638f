/*
 * Decodes MPEG video through the library and turns its pictures into frames of the target's size
 * and rate. The library pulls data with DecoderRead and hands each picture to DecoderPreWrite,
 * which deals with the leading pictures and passes the rest to DecoderWrite. There two clocks
 * decide how many frames a picture yields, and SimpleScaler fills each frame's buffer. Errors
 * inside the callbacks are kept as the callback error, which EncodeSelf returns ahead of the
 * library's result.
 */
#include "src/media/conversion/CMPEGVideoMediaDecoder.h"

#include "base/MacErrors.h"
#include "codecs/DoreVur.h"
#include "src/foundation/core/LException.h"
#include "src/media/conversion/MediaScaling.h"
#include "src/media/conversion/UVecUtils.h"
#include "src/media/pipeline/CMediaConverter.h"
#include "src/media/pipeline/CMediaEncoderBufferQueues.h"

namespace {

long StaticDecoderRead(VemoParams* block, void* buffer, long count) {
    return static_cast<CMPEGVideoMediaDecoder*>(block->owner)->DecoderRead(buffer, count);
}

long StaticDecoderWrite(VemoParams* block, long width, long height, long, long structure, long repeatFirstField,
                        long, long topFieldFirst, const UInt8* y, const UInt8* cb, const UInt8* cr) {
    return static_cast<CMPEGVideoMediaDecoder*>(block->owner)
        ->DecoderPreWrite(width, height, structure, repeatFirstField, topFieldFirst, y, cb, cr);
}

} // namespace

CMPEGVideoMediaDecoder::CMPEGVideoMediaDecoder(long width, long height, long inputDuration, long outputDuration,
                                               MediaEncoderBufferType type, SInt32* frameCounter)
    : fType(type), fInputDuration(inputDuration), fOutputDuration(outputDuration > 0 ? outputDuration : 3003),
      fWidth(width), fHeight(height), fFrameCounter(frameCounter) {
    SetThreadName("CMPEGVideoMediaDecoder");
}

OSStatus CMPEGVideoMediaDecoder::EncodeSelf() {
    fDone = false;
    if (fFrameCounter) *fFrameCounter = 0;
    fInputClock = fOutputClock = 0;
    fPicturesWritten = 0;
    fSkip = 0;
    // The stage's counters and clocks start afresh on every run; this flag makes the next read
    // look for an open group of pictures again.
    fFirstRead = true;
    fBlock.Clear();
    fBlock.SetWord(VemoParams::kMode, VemoParams::kVideoDecoding);
    fBlock.owner = this;
    fBlock.SetWord(VemoParams::kVectorUnit, UVecUtils::sAltivecAvailable ? 1 : 0);
    fBlock.read = reinterpret_cast<void*>(&StaticDecoderRead);
    fBlock.write = reinterpret_cast<void*>(&StaticDecoderWrite);
    long result = RunVemo(&fBlock);
    SInt32 pending = GetAdjustedCallbackError();
    return pending != 0 ? pending : OSStatus(result);
}

long CMPEGVideoMediaDecoder::DecoderRead(void* buffer, long count) {
    if (GetAdjustedCallbackError() != 0 || fDone) return 0;
    long n = count;
    try {
        if (SInt32 stop = GetStopCode()) LException::Throw(stop);
        if (fSrc->ReadData(buffer, n) != 0) fDone = true;
    } catch (const LException& failure) {
        UpdateCallbackError(failure.GetErrorCode());
        return 0;
    }
    // The scan sees just the first block delivered. If the group and picture headers are not both
    // in it, fSkip stays 0 and no picture is dropped.
    if (fFirstRead) {
        ScanFirstRead(static_cast<const UInt8*>(buffer), n);
        fFirstRead = false;
    }
    return n;
}

// An open group of pictures at the start: its leading B pictures refer to a
// picture before the stream, so they are dropped and the I picture stands in.
void CMPEGVideoMediaDecoder::ScanFirstRead(const UInt8* data, long count) {
    bool afterGOP = false;
    // The margin keeps the header bytes examined below, up to data[i + 7], inside the block.
    for (long i = 0; i + 10 < count; ++i) {
        if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
        if (!afterGOP && data[i + 3] == 0xB8) {
            // closed_gop is bit 6 of the GOP header's fourth byte (after 25 bits of time code).
            if (data[i + 7] & 0x40) return;
            afterGOP = true;
        } else if (afterGOP && data[i + 3] == 0x00) {
            const long temporalReference = long(data[i + 4]) << 2 | data[i + 5] >> 6;
            const int codingType = (data[i + 5] >> 3) & 7;
            if (codingType == 1) fSkip = temporalReference;
            return;
        }
    }
}

// Keeps the running time intact when leading pictures are dropped. With fSkip at 2, pictures 1 and
// 2 return without output, and picture 3 is written three times, advancing the input clock each
// time. fSkip then returns to 0, so that later pictures are written once.
long CMPEGVideoMediaDecoder::DecoderPreWrite(long sourceWidth, long sourceHeight, long structure,
                                             long repeatFirstField, long topFieldFirst, const UInt8* y,
                                             const UInt8* cb, const UInt8* cr) {
    SInt32 error = GetAdjustedCallbackError();
    ++fPicturesWritten;
    if (error != 0) return error;
    if (fPicturesWritten <= fSkip) return 0;
    for (long copy = 0; copy <= fSkip; ++copy) {
        error = SInt32(DecoderWrite(sourceWidth, sourceHeight, structure, repeatFirstField, topFieldFirst, y, cb, cr));
        if (error != 0) break;
    }
    fSkip = 0;
    return error;
}

// Moves the input clock by the time a picture is shown, counted in fields. A duration of 3003
// splits into 1501 and 1502; a top-first frame with a repeated field lasts 4504 and a bottom-first
// one 4505, so the rounding cancels over the pair, 9009 being three whole durations. Structures 1
// and 2 are single fields and add one part each; a negative structure adds the whole duration.
void CMPEGVideoMediaDecoder::AdvanceInputClock(long structure, long repeatFirstField, long topFieldFirst) {
    if (structure < 0) {
        fInputClock += fInputDuration;
        return;
    }
    const long half = fInputDuration / 2, rest = fInputDuration - half;
    const long first = topFieldFirst ? half : rest, second = topFieldFirst ? rest : half;
    switch (structure) {
    case 1: fInputClock += first; break;
    case 2: fInputClock += second; break;
    case 3: fInputClock += first + second + (repeatFirstField ? first : 0); break;
    default: break;
    }
}

long CMPEGVideoMediaDecoder::DecoderWrite(long sourceWidth, long sourceHeight, long structure, long repeatFirstField,
                                          long topFieldFirst, const UInt8* y, const UInt8* cb, const UInt8* cr) {
    AdvanceInputClock(structure, repeatFirstField, topFieldFirst);
    try {
        // Frames are written until the output clock catches up. With an input duration of 3600 and
        // an output duration of 3000, the first picture yields two frames and the next four yield
        // one each, six frames for five pictures. A picture that leaves the input clock at or
        // behind the output clock is dropped.
        while (fOutputClock < fInputClock) {
            if (fFrameCounter) ++*fFrameCounter;
            // Without a destination the loop still counts frames, so a run can serve to find their
            // number.
            if (fDst) {
                // The stop is checked before a buffer is taken, so stopping here leaves no buffer
                // outstanding.
                if (SInt32 stop = GetStopCode()) LException::Throw(stop);
                CMediaEncoderBuffer* buffer = fDst->GetFreeBuffer();
                buffer->Clear();
                const SInt32 size = CMediaConverter::GetBytesPerYUVFrame(fType, fWidth, fHeight);
                long activeHeight = fHeight;
                void* data = buffer->Peek();
                if (fWideScreen) {
                    // Rounding down to a multiple of 4 keeps the halved chroma height even. A
                    // width of 720 gives 101 * 4 = 404 lines, which in a height of 480 leaves
                    // bands of 38 luma and 19 chroma lines.
                    activeHeight = ((fWidth * 9) / 64) * 4;
                    const long bytes = fType == kMediaBufferYUV420Wide ? 2 : 1;
                    auto* base = static_cast<UInt8*>(data);
                    const long lumaBytes = fWidth * fHeight * bytes;
                    ClearBorderLines(base, fWidth, activeHeight, fHeight, 0, bytes);
                    // Chroma borders are filled with 128, the neutral value, because 0 would tint
                    // the bands.
                    ClearBorderLines(base + lumaBytes, fWidth / 2, activeHeight / 2, fHeight / 2, 128, bytes);
                    ClearBorderLines(base + lumaBytes + lumaBytes / 4, fWidth / 2, activeHeight / 2, fHeight / 2, 128,
                                     bytes);
                }
                SimpleScaler(y, cb, cr, data, sourceWidth, sourceHeight, activeHeight);
                // Type and size are set before PutBuffer, which hands the buffer over to the
                // consumer.
                buffer->SetBufferType(fType);
                buffer->SetBufferSize(size);
                fDst->PutBuffer(buffer);
            }
            fOutputClock += fOutputDuration;
        }
    } catch (const LException& failure) {
        return UpdateCallbackError(failure.GetErrorCode());
    }
    return 0;
}

void CMPEGVideoMediaDecoder::SimpleScaler(const UInt8* y, const UInt8* cb, const UInt8* cr, void* destination,
                                          long sourceWidth, long sourceHeight, long activeHeight) {
    // Offsets are in samples, and the typed pointers below turn them into bytes. For 720 by 480
    // with 404 active lines, top is 720 * 38 = 27360 and the chroma offset 6840, which is 19 lines
    // of 360. Without a letterbox both are 0.
    const long top = fWidth * ((fHeight - activeHeight) / 2);
    const long lumaSize = fWidth * fHeight;
    const long chromaOffset = top / 4, chromaSize = lumaSize / 4;
    const long sw = sourceWidth, sh = sourceHeight;
    if (fType == kMediaBufferYUV420) {
        auto* d = static_cast<UInt8*>(destination);
        ScaleArea8(y, d + top, sw, sh, fWidth, activeHeight);
        ScaleArea8(cb, d + lumaSize + chromaOffset, sw / 2, sh / 2, fWidth / 2, activeHeight / 2);
        ScaleArea8(cr, d + lumaSize + chromaSize + chromaOffset, sw / 2, sh / 2, fWidth / 2, activeHeight / 2);
    } else if (fType == kMediaBufferYUV420Wide) {
        auto* d = static_cast<UInt16*>(destination);
        ScaleArea16(y, d + top, sw, sh, fWidth, activeHeight);
        ScaleArea16(cb, d + lumaSize + chromaOffset, sw / 2, sh / 2, fWidth / 2, activeHeight / 2);
        ScaleArea16(cr, d + lumaSize + chromaSize + chromaOffset, sw / 2, sh / 2, fWidth / 2, activeHeight / 2);
    } else {
        LException::Throw(paramErr);
    }
}
