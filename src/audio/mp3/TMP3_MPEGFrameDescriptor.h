// What the header of an MPEG audio stream's first frame says (version, layer,
// bit and sample rates, channel mode, frame length, samples per frame), and
// the checks of every later frame against it: its length, its CRC, the
// Layer III main-data back-pointer and the Xing frame of VBR encoders.
// MPEG-1, MPEG-2 and MPEG 2.5; no free format.
#pragma once

#include "base/MacTypes.h"

class TMP3_MPEGFrameDescriptor {
public:
    // The stream codes the reader turns into its messages.
    static constexpr int kNoFrameSync = -9385;
    static constexpr int kBadBitRate = -9384;
    static constexpr int kReservedField = -9383;
    static constexpr int kOtherStream = -9382;
    static constexpr int kLostSync = -9381;

    // Version codes as stored in the header.
    static constexpr SInt32 kMPEG25 = 0;
    static constexpr SInt32 kMPEG2 = 2;
    static constexpr SInt32 kMPEG1 = 3;
    // Layer codes as stored in the header.
    static constexpr SInt32 kLayerIII = 1;
    static constexpr SInt32 kLayerII = 2;
    static constexpr SInt32 kLayerI = 3;
    static constexpr SInt32 kSingleChannel = 3;

    int Compute(UInt32 header);
    int CrossCompute(UInt32 header) const;
    bool CrossCheckCRC(const UInt8* frame, long length) const;
    int GetSkipPrefixSize() const;
    int CrossGetMainDataBegin(const UInt8* frame) const;
    long CrossCalcReferenceFrameIndex(const UInt8* frame, const UInt16* lengths, long ringSize, long n) const;
    bool IsXingFrame(const UInt8* frame, long& byteCount, long& sampleCount) const;
    // The encoder's delay and padding in sample frames from the tag that
    // follows a Xing or Info header; false (and zeros) when there is none.
    bool ReadEncoderGaps(const UInt8* frame, long& delay, long& padding) const;

    double BitRate() const { return mBitRate; }
    double SampleRate() const { return mSampleRate; }
    UInt32 Header() const { return mHeader; }
    SInt32 VersionCode() const { return mVersion; }
    SInt32 LayerCode() const { return mLayer; }
    bool HasCRC() const { return mHasCRC; }
    bool Padding() const { return mPadding; }
    SInt32 ChannelMode() const { return mChannelMode; }
    SInt32 Emphasis() const { return mEmphasis; }
    SInt32 FrameLength() const { return mFrameLength; }
    SInt32 SamplesPerFrame() const { return mSamplesPerFrame; }
    SInt32 Channels() const { return mChannels; }
    SInt32 SideInfoSize() const { return mSideInfoSize; }

    static UInt32 ReadHeader(const UInt8* bytes);

private:
    enum : UInt8 { kXingFrames = 1, kXingBytes = 2, kXingTable = 4, kXingQuality = 8 };
    static constexpr long kEncoderGapsAt = 21;

    int SlotCoefficient() const;
    // Where a Xing or Info header starts in the frame, or -1.
    long XingTagOffset(const UInt8* frame) const;

    double mBitRate = 0;
    double mSampleRate = 0;
    UInt32 mHeader = 0;
    SInt32 mVersion = 0;
    SInt32 mLayer = 0;
    bool mHasCRC = false;
    bool mPadding = false;
    bool mPrivate = false;
    bool mIntensityStereo = false;
    bool mMidSideStereo = false;
    bool mCopyright = false;
    bool mHome = false;
    SInt32 mChannelMode = 0;
    SInt32 mModeExtension = 0;
    SInt32 mEmphasis = 0;
    SInt32 mFrameLength = 0;
    SInt32 mSamplesPerFrame = 0;
    SInt32 mChannels = 0;
    SInt32 mFrameSlots = 0;
    SInt32 mSlotSize = 0;
    SInt32 mSideInfoSize = 0;
    const double* mBitRateTable = nullptr;
};
