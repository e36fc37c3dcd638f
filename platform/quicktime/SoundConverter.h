// The Sound Converter: sound of any format a movie holds, decoded and
// resampled to 16-bit samples, 'twos' (most significant byte first) or
// 'sowt', at the output's rate and channel count. The input comes packet by
// packet from the caller's fill-buffer procedure during
// SoundConverterFillBuffer, on the caller's thread.
#pragma once

#include "base/MacTypes.h"

#include <vector>

struct AVCodecParameters;

using UnsignedFixed = UInt32;

struct SoundComponentData {
    long flags;
    OSType format;
    short numChannels;
    short sampleSize;
    UnsignedFixed sampleRate;
    long sampleCount;
    Byte* buffer;
    long reserved;
};
using SoundComponentDataPtr = SoundComponentData*;

// What a fill-buffer procedure hands back when desc.flags holds
// kExtendedSoundData: the packet's size in bufferSize.
struct ExtendedSoundComponentData {
    SoundComponentData desc;
    long recordSize;
    long extendedFlags;
    long bufferSize;
    long frameCount;
    long* frameSizesArray;
    long commonFrameSize;
    void* extensions;
    long extensionsSize;
    unsigned long extensionsFlags;
};

enum : long { kExtendedSoundData = 1 << 14 };
enum : long {
    kExtendedSoundSampleCountNotValid = 1 << 0,
    kExtendedSoundBufferSizeValid = 1 << 1,
    kExtendedSoundFrameSizesValid = 1 << 2,
    kExtendedSoundCommonFrameSizeValid = 1 << 3,
};
enum : unsigned long { kSoundConverterDidntFillBuffer = 1 << 0, kSoundConverterHasLeftOverData = 1 << 1 };
enum : OSErr { badFormat = -206, siUnknownInfoType = -231 };
inline constexpr OSType siDecompressionParams = 'wave';
// The atom of a 'wave' extension that holds the decoder's parameters.
inline constexpr OSType kDecoderParametersAtom = 'kvcp';

struct SoundConverterRecord;
using SoundConverter = SoundConverterRecord*;

// Answers true while it gives data; *data then points at the input (plain or
// extended). False ends the input.
using SoundConverterFillBufferDataProcPtr = Boolean (*)(SoundComponentDataPtr* data, void* refCon);
using SoundConverterFillBufferDataUPP = SoundConverterFillBufferDataProcPtr;
inline SoundConverterFillBufferDataUPP NewSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataProcPtr p) {
    return p;
}
inline void DisposeSoundConverterFillBufferDataUPP(SoundConverterFillBufferDataUPP) {}

// badFormat for an output that is not 16-bit 'twos' or 'sowt' of one or two
// channels. An input format the converter cannot name is refused when the
// conversion begins, unless decompression parameters named its codec.
OSErr SoundConverterOpen(const SoundComponentData* inputFormat, const SoundComponentData* outputFormat,
                         SoundConverter* sc);
OSErr SoundConverterClose(SoundConverter sc);
// siDecompressionParams takes the contents of a 'wave' extension: atoms up to
// a terminator atom (type 0), among them 'kvcp'. Other selectors answer
// siUnknownInfoType.
OSErr SoundConverterSetInfo(SoundConverter sc, OSType selector, void* infoPtr);
OSErr SoundConverterBeginConversion(SoundConverter sc);
// Fills outputBuffer with whole frames, asking the procedure for input as it
// needs; fewer bytes than fit (with kSoundConverterDidntFillBuffer) once the
// input has ended and everything it held is out.
OSErr SoundConverterFillBuffer(SoundConverter sc, SoundConverterFillBufferDataUPP fillBufferDataUPP,
                               void* fillBufferDataRefCon, void* outputBuffer, unsigned long outputBufferByteSize,
                               unsigned long* bytesWritten, unsigned long* framesWritten,
                               unsigned long* outputFlags);
// Hands out what the conversion still holds, at most one second of output;
// outputPtr must have room for that.
OSErr SoundConverterEndConversion(SoundConverter sc, void* outputPtr, unsigned long* outputFrames,
                                  unsigned long* outputBytes);

// The contents of a 'kvcp' atom (size and type first) for the codec.
std::vector<UInt8> EncodeDecompressionParams(const AVCodecParameters& codec);
