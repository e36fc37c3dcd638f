/*
 * Decodes the header of an MPEG audio frame and measures later frames against it. Compute has to
 * succeed first: it stores the bit-rate row, slot size and side-information size that the const
 * methods work from. CrossCompute then turns a later header into a length in bytes or a negative
 * code. The Xing methods look inside a frame up to the stored frame length, so the caller has to
 * supply that many bytes.
 */
#include "src/audio/mp3/TMP3_MPEGFrameDescriptor.h"

#include "src/audio/mp3/TMP3_CRC16.h"

#include <cstring>
#include <initializer_list>

namespace {

// kbit/s by bit-rate index 1 to 14 (index 0 is unused here).
constexpr double kBitRates[5][15] = {
    {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448}, // MPEG-1 Layer I
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},    // MPEG-1 Layer II
    {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},     // MPEG-1 Layer III
    {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},    // MPEG-2/2.5 Layer I
    {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},         // MPEG-2/2.5 Layers II, III
};

constexpr double kSampleRates[3][3] = {
    {44100, 48000, 32000}, // MPEG-1
    {22050, 24000, 16000}, // MPEG-2
    {11025, 12000, 8000},  // MPEG 2.5
};

// The bits a later header must share with the first: sync, version, layer,
// protection, sample-rate index and channel mode.
constexpr UInt32 kStreamMask = 0xFFFF0CC0;

// Eleven set bits make a sync, not twelve, because MPEG 2.5 clears the twelfth.
bool HasSync(UInt32 header) { return (header & 0xFFE00000) == 0xFFE00000; }

UInt32 Big32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

} // namespace

UInt32 TMP3_MPEGFrameDescriptor::ReadHeader(const UInt8* bytes) { return Big32(bytes); }

int TMP3_MPEGFrameDescriptor::Compute(UInt32 header) {
    mHeader = header;
    if (!HasSync(header)) return kNoFrameSync;
    mVersion = SInt32((header >> 19) & 3);
    if (mVersion == 1) return kReservedField;
    mLayer = SInt32((header >> 17) & 3);
    if (mLayer == 0) return kReservedField;
    mHasCRC = ((header >> 16) & 1) == 0;

    UInt32 bitRateIndex = (header >> 12) & 0xF;
    if (bitRateIndex == 0) return kReservedField;
    if (bitRateIndex == 15) return kBadBitRate;
    int table = mVersion == kMPEG1 ? 3 - mLayer : (mLayer == kLayerI ? 3 : 4);
    mBitRateTable = kBitRates[table];
    mBitRate = mBitRateTable[bitRateIndex] * 1000.0;

    UInt32 rateIndex = (header >> 10) & 3;
    if (rateIndex == 3) return kReservedField;
    int rateRow = mVersion == kMPEG1 ? 0 : (mVersion == kMPEG2 ? 1 : 2);
    mSampleRate = kSampleRates[rateRow][rateIndex];

    mPadding = (header >> 9) & 1;
    mPrivate = (header >> 8) & 1;
    mChannelMode = SInt32((header >> 6) & 3);

    // Layer II ties the rate to the channels: below 96 kbit/s only mono passes, above 192 only two
    // channels, and 64 is open to both.
    if (mLayer == kLayerII && mBitRate != 64000) {
        bool single = mChannelMode == kSingleChannel;
        if ((mBitRate < 96000 && !single) || (mBitRate > 192000 && single)) return kBadBitRate;
    }
    if (mLayer == kLayerIII) {
        mIntensityStereo = (header >> 4) & 1;
        mMidSideStereo = (header >> 5) & 1;
    } else {
        mModeExtension = SInt32((header >> 4) & 3);
    }
    mCopyright = (header >> 3) & 1;
    mHome = (header >> 2) & 1;
    mEmphasis = SInt32(header & 3);

    if (mLayer == kLayerI) {
        mSamplesPerFrame = 384;
        mSlotSize = 4;
    } else if (mLayer == kLayerII || mVersion == kMPEG1) {
        mSamplesPerFrame = 1152;
        mSlotSize = 1;
    } else {
        mSamplesPerFrame = 576;
        mSlotSize = 1;
    }
    // The fraction is dropped, and a padding slot makes up for it in some frames. MPEG-1 Layer III
    // at 128 kbit/s and 44100 Hz gives 144 * 128000 / 44100 = 417.96, so 417 bytes, or 418 with
    // padding.
    mFrameSlots = SInt32(SlotCoefficient() * mBitRate / mSampleRate);
    mFrameLength = mSlotSize * (mFrameSlots + (mPadding ? 1 : 0));
    mChannels = mChannelMode == kSingleChannel ? 1 : 2;
    if (mLayer != kLayerIII)
        mSideInfoSize = 0;
    else if (mVersion == kMPEG1)
        mSideInfoSize = mChannels == 1 ? 17 : 32;
    else
        mSideInfoSize = mChannels == 1 ? 9 : 17;
    return 0;
}

// Samples per frame divided by 8 bits and by the slot size: 1152 / 8 = 144, 576 / 8 = 72 and, with
// four-byte slots, 384 / 32 = 12.
int TMP3_MPEGFrameDescriptor::SlotCoefficient() const {
    if (mLayer == kLayerI) return 12;
    if (mLayer == kLayerII || mVersion == kMPEG1) return 144;
    return 72;
}

int TMP3_MPEGFrameDescriptor::CrossCompute(UInt32 header) const {
    if ((header & kStreamMask) != (mHeader & kStreamMask)) return HasSync(header) ? kOtherStream : kLostSync;
    SInt32 padding = SInt32((header >> 9) & 1);
    UInt32 index = (header >> 12) & 0xF;
    if (index == ((mHeader >> 12) & 0xF)) return mSlotSize * (mFrameSlots + padding);
    // Variable bit rate exists in Layer III only; a free-format or bad index
    // in a later header is no frame of this stream either.
    if (mLayer != kLayerIII || index == 0 || index == 15) return kOtherStream;
    // This has to round as Compute does. Index 11 in MPEG-1 Layer III is 192 kbit/s, which at
    // 44100 Hz gives 626 bytes before padding.
    SInt32 slots = SInt32(SlotCoefficient() * mBitRateTable[index] * 1000.0 / mSampleRate);
    return mSlotSize * (slots + padding);
}

// The sum covers the last two header bytes and the side information, and leaves out the stored CRC
// at bytes 4 and 5. True can also mean that there was nothing to check.
bool TMP3_MPEGFrameDescriptor::CrossCheckCRC(const UInt8* frame, long /*length*/) const {
    if (!mHasCRC || mLayer != kLayerIII) return true;
    TMP3_CRC16 crc;
    crc.Add(frame + 2, 2);
    crc.Add(frame + 6, size_t(mSideInfoSize));
    return crc.GetCRC() == UInt16(frame[4] << 8 | frame[5]);
}

int TMP3_MPEGFrameDescriptor::GetSkipPrefixSize() const { return 4 + (mHasCRC ? 2 : 0) + mSideInfoSize; }

int TMP3_MPEGFrameDescriptor::CrossGetMainDataBegin(const UInt8* frame) const {
    if (mLayer != kLayerIII) return 0;
    const UInt8* side = frame + 4 + (mHasCRC ? 2 : 0);
    // The back-pointer has 9 bits in MPEG-1, so up to 511 bytes, and 8 bits otherwise, so up to
    // 255.
    if (mVersion == kMPEG1) return (side[0] << 1) | (side[1] >> 7);
    return side[0];
}

// Walks back from frame n until the frames before it hold the bytes its back-pointer asks for;
// each gives its length less header, CRC and side information. With 500 bytes wanted, a prefix of
// 36 and lengths of 417, frame n-1 leaves 119 and n-2 leaves -262, so the answer is n-2. The walk
// ends at frame 0, or where the ring of lengths would come round to n's own slot.
long TMP3_MPEGFrameDescriptor::CrossCalcReferenceFrameIndex(const UInt8* frame, const UInt16* lengths,
                                                           long ringSize, long n) const {
    long back = CrossGetMainDataBegin(frame);
    if (back == 0 || n == 0) return n;
    long prefix = GetSkipPrefixSize();
    long start = n % ringSize;
    long k = n - 1;
    while (k > 0) {
        if (k % ringSize == start) break;
        back = back + prefix - lengths[k % ringSize];
        k = k - 1;
        if (back <= 0) return k + 1;
    }
    return k;
}

bool TMP3_MPEGFrameDescriptor::IsXingFrame(const UInt8* frame, long& byteCount, long& sampleCount) const {
    byteCount = -1;
    sampleCount = -1;
    long at = XingTagOffset(frame);
    if (at < 0) return false;
    UInt8 flags = frame[at + 7];
    at += 8;
    if (flags & kXingFrames) {
        if (at + 4 > mFrameLength) return false;
        sampleCount = long(Big32(frame + at)) * mSamplesPerFrame;
        at += 4;
    }
    if (flags & kXingBytes) {
        if (at + 4 > mFrameLength) return false;
        byteCount = long(Big32(frame + at));
    }
    return true;
}

// Encoders mark a constant-rate stream's information frame "Info" and a
// variable-rate one's "Xing"; both hold no music. In a stream with CRCs
// some encoders still place the tag where it would be without one.
long TMP3_MPEGFrameDescriptor::XingTagOffset(const UInt8* frame) const {
    if (mLayer != kLayerIII) return -1;
    const long prefix = GetSkipPrefixSize();
    for (long at : {prefix, mHasCRC ? prefix - 2 : -1}) {
        if (at < 0 || at + 8 > mFrameLength) continue;
        const UInt8* tag = frame + at;
        if (std::memcmp(tag, "Xing", 4) == 0 || std::memcmp(tag, "Info", 4) == 0) return at;
    }
    return -1;
}

bool TMP3_MPEGFrameDescriptor::ReadEncoderGaps(const UInt8* frame, long& delay, long& padding) const {
    delay = padding = 0;
    long at = XingTagOffset(frame);
    if (at < 0) return false;
    UInt8 flags = frame[at + 7];
    at += 8;
    if (flags & kXingFrames) at += 4;
    if (flags & kXingBytes) at += 4;
    if (flags & kXingTable) at += 100;
    if (flags & kXingQuality) at += 4;
    // The encoder's own tag: its name in nine characters, then settings,
    // then the samples it put before and after the music, 12 bits each.
    if (at + kEncoderGapsAt + 3 > mFrameLength) return false;
    for (int i = 0; i < 4; ++i)
        if (frame[at + i] < 0x20 || frame[at + i] > 0x7E) return false;
    const UInt8* gaps = frame + at + kEncoderGapsAt;
    // Two 12-bit numbers share three bytes: 0x24 0x04 0x50 gives a delay of 0x240 = 576 and a
    // padding of 0x450 = 1104.
    delay = long(gaps[0]) << 4 | gaps[1] >> 4;
    padding = long(gaps[1] & 0x0F) << 8 | gaps[2];
    return true;
}
