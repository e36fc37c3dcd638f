#include "src/audio/soundfiles/CAIFFFile.h"

#include "base/Endian.h"
#include "src/audio/soundfiles/SoundFileStrings.h"
#include "src/foundation/core/LException.h"

#include <cmath>
#include <cstring>

namespace {

constexpr long kChunkHeaderSize = 8;
constexpr long kWalkReadSize = 128;
constexpr long kFormHeaderSize = 12;
// A COMM chunk's fields end at 26, an AIFF-C one's compression type at 30.
constexpr long kCommonSize = 26;
constexpr long kCommonSizeAIFC = 30;
constexpr long kSoundHeaderSize = 16;

// The 80-bit IEEE extended sample rate, truncated to whole hertz. A rate
// that no 32-bit number holds reads as 0, which no caller accepts.
SInt32 ExtendedToHertz(const UInt8* p) {
    int exponent = ((p[0] & 0x7F) << 8) | p[1];
    UInt64 mantissa = ReadBE64(p + 2);
    if (exponent == 0x7FFF || mantissa == 0) return 0;
    double value = std::ldexp(double(mantissa), exponent - 16383 - 63);
    if (p[0] & 0x80) value = -value;
    if (!(value > -2147483648.0 && value < 2147483648.0)) return 0;
    return SInt32(value);
}

} // namespace

struct CAIFFFile::WalkState {
    Int64 position = 0;
    bool sawForm = false;
    bool sawCommon = false;
    bool sawSound = false;
    bool aifc = false;
    Int64 dataLength = 0;
    bool Done() const { return sawForm && sawCommon && sawSound; }
};

CAIFFFile::CAIFFFile() = default;

void CAIFFFile::GetDescription(TCFString& name, TCFString& kind) {
    name = GetName();
    kind = TCFString(kSoundFileKinds, kAIFFKind);
}

bool CAIFFFile::SoundBytesAreSwapped() {
    return fSwapped;
}

void CAIFFFile::ParseSound() {
    fSoundInfo = tSoundInfo();
    fDataStart = 0;
    fSwapped = false;
    Int64 fileLength = GetLength();
    WalkState state;
    UInt8 bytes[kWalkReadSize];
    // The walk ends at the file's end rather than reading on past it.
    while (!state.Done()) {
        if (state.position + Int64(kChunkHeaderSize) > fileLength) LException::Throw(kBadSampleData);
        Int64 remaining = fileLength - state.position;
        long count = remaining < Int64(kWalkReadSize) ? long(remaining.Value()) : kWalkReadSize;
        SetMark(state.position);
        ReadSome(bytes, count);
        state.position += TakeChunk(bytes, count, state);
    }
    // An odd data length counts rounded up, so the last byte may lie one past
    // the file's end.
    Int64 end = fDataStart + state.dataLength - Int64(1);
    Int64 promised = Int64(fSoundInfo.numFrames) * Int64(fSoundInfo.bytesPerFrame);
    if (end > fileLength || state.dataLength < promised) LException::Throw(kBadSampleData);
}

Int64 CAIFFFile::TakeChunk(const UInt8* bytes, long count, WalkState& state) {
    UInt32 id = ReadBE32(bytes);
    UInt32 size = ReadBE32(bytes + 4);
    if (id == 'FORM') {
        if (count < kFormHeaderSize) LException::Throw(kBadSampleData);
        UInt32 form = ReadBE32(bytes + 8);
        if (form != 'AIFF' && form != 'AIFC') LException::Throw(kNotAIFF);
        state.sawForm = true;
        state.aifc = form == 'AIFC';
        // The walk steps into the form: its chunks follow its type.
        return kFormHeaderSize;
    }
    if (id == 'COMM') {
        TakeFormat(bytes, count, state.aifc);
        state.sawCommon = true;
    } else if (id == 'SSND') {
        if (count < kSoundHeaderSize) LException::Throw(kBadSampleData);
        UInt32 offset = ReadBE32(bytes + 8);
        fDataStart = state.position + Int64(offset) + Int64(kSoundHeaderSize);
        Int64 length = Int64(size) - (Int64(offset) + Int64(8));
        state.dataLength = length + (length.Value() & 1);
        state.sawSound = true;
    }
    // Chunks are padded to an even length; the pad byte is not counted in
    // the size.
    return Int64(size) + Int64(size & 1) + Int64(kChunkHeaderSize);
}

void CAIFFFile::TakeFormat(const UInt8* bytes, long count, bool aifc) {
    if (count < (aifc ? kCommonSizeAIFC : kCommonSize)) LException::Throw(kBadSampleData);
    tSoundInfo& info = fSoundInfo;
    info.numChannels = SInt16(ReadBE16(bytes + 8));
    info.numFrames = SInt32(ReadBE32(bytes + 10));
    info.sampleSize = SInt16(ReadBE16(bytes + 14));
    info.sampleRate = ExtendedToHertz(bytes + 16);
    // 12-bit samples take one byte here, as the format's readers always did.
    info.bytesPerFrame = SInt32(info.numChannels) * (info.sampleSize >> 3);
    info.reserved = 1;
    if (!aifc) return;
    UInt32 compression = ReadBE32(bytes + 26);
    if (compression == 'sowt') fSwapped = true;
    else if (compression == 'twos') fSwapped = false;
    else LException::Throw(kUnsupportedCompression);
}

bool CAIFFFile::IsValidAIFFFile(const TFSSpec& spec, tSoundInfo& info, Int64& length) {
    info = tSoundInfo();
    length = 0;
    try {
        CAIFFFile file;
        file.Specify(spec);
        file.CBigFile::Open(fsRdPerm);
        Int64 forkLength = file.GetLength();
        if (forkLength < Int64(kFormHeaderSize)) return false;
        UInt8 header[kFormHeaderSize];
        file.Read(header, kFormHeaderSize, 0);
        UInt32 form = ReadBE32(header + 8);
        if (ReadBE32(header) != 'FORM' || Int64(ReadBE32(header + 4)) > forkLength - Int64(8)) return false;
        if (form != 'AIFF' && form != 'AIFC') return false;
        file.ParseSound();
        file.GetSoundInfo(&info);
        length = file.GetSoundDataLength();
        return true;
    } catch (...) {
        info = tSoundInfo();
        length = 0;
        return false;
    }
}
