// Turns an MP3 file into 16-bit PCM sample frames with random access. Start
// finds the stream behind an ID3v2 tag, checks every frame once, counts
// them, builds a sparse seek index whose entries start at a frame that holds
// all the reservoir bytes of the indexed frame, and notes an ID3v1 tag at
// the end. Reads then decode frames on demand through the decoder kit. An
// information frame first is not sound, and the encoder's delay and padding
// that it records are cut off, so albums play without gaps.
#pragma once

#include "src/audio/mp3/TMP3_FileStream.h"
#include "src/audio/mp3/TMP3_MPEGFrameDescriptor.h"

#include <vector>

class CBigFile;
class IMpgaDecoder;
class TMP3_ID3v1Tag;
class TMP3_ID3v3Tag;
class TMP3_StringList;
class TMP3_TagInformation;

class TMP3_MPEGFileReader {
public:
    enum State : SInt32 { kCreated = 1, kReady = 2, kAtEnd = 3, kFailed = 4 };

    static constexpr int kNoFrameSync = -9385;
    static constexpr int kLostSync = -9381;
    static constexpr int kWrongState = -9380;
    static constexpr int kTruncated = -9379;
    static constexpr int kNoDecoder = -9378;
    static constexpr int kDecoderFailed = -9377;
    static constexpr int kNotLayerIII = -9376;
    static constexpr int kFirstCode = -9385;
    static constexpr int kLastCode = -9376;

    // The reader's error texts, item (code + 9386).
    static TMP3_StringList* sErrorList;

    // The last four go to the window.
    TMP3_MPEGFileReader(CBigFile* file, bool strongChecking, long initialBufferSize, long blockSize, long maxBlocks,
                        bool flag);
    virtual ~TMP3_MPEGFileReader();
    TMP3_MPEGFileReader(const TMP3_MPEGFileReader&) = delete;
    TMP3_MPEGFileReader& operator=(const TMP3_MPEGFileReader&) = delete;

    virtual SInt32 GetState() const { return mState; }
    virtual bool IsInStrongCheckingMode() const { return mStrongChecking; }
    virtual long GetIndexFrameQuant() const { return mIndexQuantum; }
    virtual void SetStrongCheckingMode(bool on) { mStrongChecking = on; }
    virtual void SetTolerateUnknownHeaders(bool on) { mTolerateUnknownHeaders = on; }
    virtual void SetTolerateUnknownTrailers(bool on) { mTolerateUnknownTrailers = on; }
    virtual void SetTolerateExtraPadbytes(bool on) { mTolerateExtraPadBytes = on; }
    virtual void SetTolerateCutoffTailbytes(bool on) { mTolerateCutOffTail = on; }
    virtual void SetHackedSupportForQTEncapsulation(bool on) { mQuickTimeSupport = on; }
    // Only before Start; clamped to 1..64.
    virtual void SetIndexFrameQuant(int quantum);
    // 0 or a negative code; layerIIIOnly refuses Layers I and II.
    virtual int Start(bool layerIIIOnly);
    // Sample frames delivered, or a negative code; out may be null to skip.
    virtual long ReadAudioFrames(short* out, long count);
    virtual int Rewind();
    virtual int Seek(long sampleFrame);
    virtual long GetAudioFramePointer() const { return mSamplePointer - mLeadingTrim; }
    virtual long GetAudioFrameCount() const;
    virtual double GetDuration() const;
    virtual double GetSampleRate() const;
    virtual long GetAudioFramesPerMPEGFrame() const { return mSamplesPerFrame; }
    virtual bool IsStereo() const { return mFrame.Channels() == 2; }
    virtual SInt32 GetMPEGVersion() const;
    virtual SInt32 GetMPEGLayer() const;
    virtual SInt32 GetChannelMode() const;
    virtual int GetTagInformationCount() const { return int(mTags.size()); }
    virtual TMP3_TagInformation* GetTagInformation(int index) const;

    // What the first frame's Xing header says; -1 when absent.
    bool HasXingFrame() const { return mXing; }
    long GetMPEGFrameCount() const { return mFrameCount; }

private:
    struct m_frame {
        SInt32 referenceFrame;
        SInt32 offset;
    };

    int StartChecked(bool layerIIIOnly);
    int ReadID3v2Tag(long fileLength);
    // Moves the window to the stream in a movie's data box and ends it with
    // the box; fileLength follows.
    void EnterQuickTimeMovie(long& fileLength);
    int FindFirstHeader();
    int CheckFirstFrame(bool layerIIIOnly);
    int SkipInformationFrame(bool layerIIIOnly);
    int CreateDecoder();
    void TakeID3v1Tag(long fileLength, const UInt8* last128, bool haveLast);
    int WalkFrames();
    long ScanForMPEGFrameSync(long from, long to) const;
    bool ReadyOrAtEnd() const { return mState == kReady || mState == kAtEnd; }

    // Reads of the decoder's whole output, before the encoder's delay and
    // padding are trimmed; the sample pointer counts in it.
    long ReadDecoded(short* out, long count);
    int SkipLeadingTrim();
    int DecodeOne(short* out, bool intoOverflow);
    int FeedOne();
    int FeedTailAndEnd();
    void Restart();
    // Moves the window, forgets the decoder's input; 0 or a negative code.
    int Reposition(long position);
    void YieldNowAndThen(UInt32 readStart);

    SInt32 mState = kCreated;
    long mPending = 0;
    long mSamplePointer = 0;
    bool mInputEnded = false;
    bool mStrongChecking;
    bool mTolerateUnknownHeaders = true;
    bool mTolerateUnknownTrailers = true;
    bool mTolerateExtraPadBytes = true;
    bool mTolerateCutOffTail = true;
    bool mQuickTimeSupport = false;
    bool mXing = false;
    long mXingSamples = -1;
    long mXingBytes = -1;
    std::vector<TMP3_TagInformation*> mTags;
    TMP3_ID3v1Tag* mID3v1 = nullptr;
    TMP3_ID3v3Tag* mID3v2 = nullptr;
    TMP3_MPEGFrameDescriptor mFrame;
    TMP3_FileStream mStream;
    long mInitialBufferSize;
    long mIndexQuantum = 8;
    std::vector<m_frame> mIndex;
    long mAudioStart = -1;
    long mFrameCount = 0;
    long mTotalSamples = 0;
    // Sample frames of decoded sound before and after the music.
    long mLeadingTrim = 0;
    long mTrailingTrim = 0;
    long mSamplesPerFrame = 0;
    long mBytesPerSampleFrame = 0;
    long mMissingTail = 0;
    std::vector<short> mOverflow;
    long mOverflowRead = 0;
    long mOverflowEnd = 0;
    IMpgaDecoder* mDecoder = nullptr;
    std::vector<UInt8> mWorkBuffer;
    std::vector<UInt8> mAncillary;
    UInt32 mLastYield = 0;
};
