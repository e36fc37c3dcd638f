/*
 * Opens an MPEG audio stream, checks it frame by frame to its end, then serves 16-bit samples with
 * sample-exact seeking. Start steps over tags and an information frame, creates the decoder and
 * lets WalkFrames count samples and build the seek index. Reads then go through ReadDecoded, which
 * uses left-over samples first, decodes more with DecodeOne and brings in input with FeedOne.
 * mState gates these calls. mPending, the samples fed but not yet decoded, and mSamplePointer, the
 * position in the untrimmed sound, must be set anew whenever the stream is moved.
 */
#include "src/audio/mp3/TMP3_MPEGFileReader.h"

#include "base/Clock.h"
#include "kits/MP3DecoderKit.h"
#include "src/audio/mp3/TMP3_ID3v1Tag.h"
#include "src/audio/mp3/TMP3_ID3v3Tag.h"
#include "src/audio/mp3/TMP3_StringList.h"
#include "src/foundation/threads/LXThread.h"

#include <algorithm>
#include <cstring>

TMP3_StringList* TMP3_MPEGFileReader::sErrorList = nullptr;

namespace {

constexpr int kParamErr = -50;
constexpr int kMemFullErr = -108;
// Offsets are 32-bit: a larger file would be read through wrapped offsets.
constexpr long kLargestFile = 0x7FFFFFFF;
// A larger ID3v2 tag is stepped over without being parsed.
constexpr long kLargestParsedTag = 131072;
constexpr long kSyncSearchBytes = 16384;
constexpr long kTrailerBytes = 16384;
constexpr long kTrailerMinFrames = 50;
// How many recent frames WalkFrames remembers, and so how far back an index entry can start.
constexpr long kRingSize = 256;
constexpr long kWorkBufferBytes = 4096;
constexpr long kAncillaryBytes = 8192;
constexpr long kShortestCutFrame = 13;
constexpr long kTailPiece = 128;
// An MP3 stream inside a movie: the movie data box's first bytes hold the
// first sync.
constexpr long kSmallestMovieData = 1024;
constexpr long kMovieSyncSearchEnd = 71;
// Frames after which the decoder's synthesis window is back where it began.
constexpr long kDecoderTurnFrames = 8;
// Sample frames by which a Layer III decoder's output lags its input: the
// encoder's padding counts them, so they are trimmed with its delay.
constexpr long kDecoderDelay = 529;

}  // namespace

TMP3_MPEGFileReader::TMP3_MPEGFileReader(CBigFile* file, bool strongChecking, long initialBufferSize,
                                         long blockSize, long maxBlocks, bool flag)
    : mStrongChecking(strongChecking), mStream(file, initialBufferSize, blockSize, maxBlocks, flag),
      mInitialBufferSize(initialBufferSize) {}

// mTags holds the same two tag pointers without owning them, so each tag is deleted once, here,
// and pointers from GetTagInformation end with the reader.
TMP3_MPEGFileReader::~TMP3_MPEGFileReader() {
    delete mID3v1;
    delete mID3v2;
    if (mDecoder)
        mDecoder->Release();
}

// Fixed once Start has run, because WalkFrames spaces the index by this value and Seek divides by
// it. The lower limit of 1 also keeps that division from being by zero.
void TMP3_MPEGFileReader::SetIndexFrameQuant(int quantum) {
    if (mState == kCreated)
        mIndexQuantum = std::clamp(quantum, 1, 64);
}

long TMP3_MPEGFileReader::GetAudioFrameCount() const {
    return ReadyOrAtEnd() ? mTotalSamples : -1;
}

double TMP3_MPEGFileReader::GetDuration() const {
    return ReadyOrAtEnd() ? double(mTotalSamples) / mFrame.SampleRate() : -1;
}

double TMP3_MPEGFileReader::GetSampleRate() const {
    return ReadyOrAtEnd() ? mFrame.SampleRate() : 0;
}

SInt32 TMP3_MPEGFileReader::GetMPEGVersion() const {
    return ReadyOrAtEnd() ? mFrame.VersionCode() : 999;
}

SInt32 TMP3_MPEGFileReader::GetMPEGLayer() const {
    return ReadyOrAtEnd() ? mFrame.LayerCode() : 999;
}

SInt32 TMP3_MPEGFileReader::GetChannelMode() const {
    return ReadyOrAtEnd() ? mFrame.ChannelMode() : 999;
}

// The ID3v2 tag comes first when both were read; with only an ID3v1 tag, that one is index 0.
TMP3_TagInformation* TMP3_MPEGFileReader::GetTagInformation(int index) const {
    if (index < 0 || index >= int(mTags.size()))
        return nullptr;
    return mTags[size_t(index)];
}

// Looks for eleven set bits in a row from a byte start. Stopping at to - 2 keeps the second byte
// inside the range, so a range under two bytes finds nothing.
long TMP3_MPEGFileReader::ScanForMPEGFrameSync(long from, long to) const {
    const UInt8* bytes = mStream.DerefUChars(0);
    if (bytes == nullptr)
        return -1;
    for (long i = from; i <= to - 2; ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] >= 0xE0)
            return i;
    return -1;
}

int TMP3_MPEGFileReader::Start(bool layerIIIOnly) {
    if (mState != kCreated)
        return kWrongState;
    // Set before any work, so that every early return leaves the reader failed and Start cannot be
    // tried again. WalkFrames moves it to kReady once everything has passed.
    mState = kFailed;
    return StartChecked(layerIIIOnly);
}

int TMP3_MPEGFileReader::StartChecked(bool layerIIIOnly) {
    long length = mStream.GetFileLength();
    if (length > kLargestFile)
        return kParamErr;
    // The last 128 bytes are fetched here, but whether they are a tag is settled in TakeID3v1Tag,
    // which needs the audio start and the frame length.
    UInt8 last128[128];
    bool haveLast = false;
    if (length >= 128) {
        long n = mStream.ReadUncached(last128, length - 128, 128, false);
        if (n < 0)
            return int(n);
        haveLast = n == 128;
    }
    int status = ReadID3v2Tag(length);
    if (status == 0 && mQuickTimeSupport)
        EnterQuickTimeMovie(length);
    if (status == 0)
        status = FindFirstHeader();
    if (status == 0)
        status = CheckFirstFrame(layerIIIOnly);
    if (status != 0)
        return status;
    if ((status = SkipInformationFrame(layerIIIOnly)) != 0)
        return status;
    // Taken after the information frame is gone: index offsets, Rewind and Seek all count from the
    // first frame of music.
    mAudioStart = mStream.Tell();
    if ((status = CreateDecoder()) != 0)
        return status;
    TakeID3v1Tag(length, last128, haveLast);
    if (!mStrongChecking)
        return -1;
    return WalkFrames();
}

// Returns 0 both with and without a tag, leaving the stream behind any tag found; negative results
// are errors. A file shorter than ten bytes counts as truncated.
int TMP3_MPEGFileReader::ReadID3v2Tag(long fileLength) {
    long n = mStream.RequestData(TMP3_ID3v3Tag::kHeaderSize, false, false);
    if (n < 0)
        return int(n);
    if (n < TMP3_ID3v3Tag::kHeaderSize)
        return kTruncated;
    long size = TMP3_ID3v3Tag::CheckStartOfTag(mStream.DerefUChars(0));
    if (size < 0)
        return 0;
    if (size > fileLength)
        return kTruncated;
    if (size > kLargestParsedTag) {
        long at = mStream.Seek(size);
        return at < 0 ? int(at) : 0;
    }
    n = mStream.RequestData(size, true, false);
    if (n < 0)
        return int(n);
    if (n < size)
        return kTruncated;
    auto* tag = new TMP3_ID3v3Tag();
    if (tag->ParseTag(mStream.DerefUChars(0), int(size)) == 0) {
        mID3v2 = tag;
        mTags.push_back(tag);
    } else {
        delete tag;
    }
    // A tag that failed to parse is stepped over too, since its size came from a valid header.
    mStream.FlushData(size);
    return 0;
}

// Acts only if the stream opens with a "moov" box and not with a frame sync. It then steps from
// box to box to the first "mdat" of more than 1024 bytes, moves the stream to the sync in it and
// cuts off what follows that box. fileLength is lowered to the box's end for the caller's later
// checks. If anything does not fit, the stream is left as it was.
void TMP3_MPEGFileReader::EnterQuickTimeMovie(long& fileLength) {
    if (mStream.RequestData(8, false, false) < 8)
        return;
    const UInt8* first = mStream.DerefUChars(0);
    if ((first[0] == 0xFF && first[1] >= 0xE0) || std::memcmp(first + 4, "moov", 4) != 0)
        return;
    for (long at = 0; at + 8 <= 8 * mInitialBufferSize;) {
        UInt8 box[kMovieSyncSearchEnd + 2];
        if (mStream.ReadUncached(box, at, 8, false) != 8)
            return;
        long size = long(UInt32(box[0]) << 24 | UInt32(box[1]) << 16 | UInt32(box[2]) << 8 | box[3]);
        // A size below 8 would not get past the box's own header, and a size of 0 would loop
        // forever.
        if (size < 8 || at + size > fileLength)
            return;
        if (std::memcmp(box + 4, "mdat", 4) == 0 && size > kSmallestMovieData) {
            long got = mStream.ReadUncached(box, at, sizeof box, false);
            // Starts behind the 8-byte box header. The buffer has 73 bytes, so the last position,
            // 71, still has its second byte.
            for (long i = 8; i <= kMovieSyncSearchEnd && i + 1 < got; ++i) {
                if (box[i] == 0xFF && box[i + 1] >= 0xE0) {
                    mStream.Seek(at + i);
                    mStream.CutFromEOF(fileLength - (at + size));
                    fileLength = at + size;
                    return;
                }
            }
            return;
        }
        at += size;
    }
}

int TMP3_MPEGFileReader::FindFirstHeader() {
    long n = mStream.RequestData(4, false, false);
    if (n < 0)
        return int(n);
    if (n < 4)
        return kTruncated;
    int status = mFrame.Compute(TMP3_MPEGFrameDescriptor::ReadHeader(mStream.DerefUChars(0)));
    // Only a missing sync starts the search, and only when unknown headers are tolerated; any
    // other header error is final.
    if (status == 0 || !mTolerateUnknownHeaders || status != kNoFrameSync)
        return status;
    n = mStream.RequestData(kSyncSearchBytes, true, false);
    if (n < 0)
        return int(n);
    long sync = ScanForMPEGFrameSync(0, n);
    if (sync < 0)
        return kNoFrameSync;
    mStream.FlushData(sync);
    n = mStream.RequestData(4, false, false);
    if (n < 0)
        return int(n);
    if (n < 4)
        return kTruncated;
    return mFrame.Compute(TMP3_MPEGFrameDescriptor::ReadHeader(mStream.DerefUChars(0)));
}

// FindFirstHeader must have filled mFrame. The whole frame is brought into the buffer, where
// SkipInformationFrame then reads it.
int TMP3_MPEGFileReader::CheckFirstFrame(bool layerIIIOnly) {
    long length = mFrame.FrameLength();
    long n = mStream.RequestData(length, true, false);
    if (n < 0)
        return int(n);
    if (n < length)
        return kTruncated;
    if (!mFrame.CrossCheckCRC(mStream.DerefUChars(0), length))
        return kLostSync;
    if (layerIIIOnly && mFrame.LayerCode() != TMP3_MPEGFrameDescriptor::kLayerIII)
        return kNotLayerIII;
    return 0;
}

// An information frame holds no music: the stream starts after it and is
// described by its own first frame, whose channel mode may differ. The
// encoder's delay and padding it gives are trimmed from the decoded sound.
int TMP3_MPEGFileReader::SkipInformationFrame(bool layerIIIOnly) {
    const UInt8* first = mStream.DerefUChars(0);
    mXing = mFrame.IsXingFrame(first, mXingBytes, mXingSamples);
    if (!mXing) {
        // -1 marks both counts as unknown.
        mXingBytes = mXingSamples = -1;
        return 0;
    }
    long delay = 0;
    long padding = 0;
    if (mFrame.ReadEncoderGaps(first, delay, padding)) {
        // With a delay of 576 and a padding of 1000 this trims 576 + 529 = 1105 samples in front
        // and 1000 - 529 = 471 at the end. A padding below 529 makes the end trim negative, which
        // WalkFrames counts as 0.
        mLeadingTrim = delay + kDecoderDelay;
        mTrailingTrim = padding - kDecoderDelay;
    }
    mStream.FlushData(mFrame.FrameLength());
    int status = FindFirstHeader();
    return status != 0 ? status : CheckFirstFrame(layerIIIOnly);
}

// Sizes come from the first frame of music, so this must follow SkipInformationFrame. The overflow
// holds one decoded frame: 1152 stereo samples take 2304 shorts, at 4 bytes per sample frame.
int TMP3_MPEGFileReader::CreateDecoder() {
    mSamplesPerFrame = mFrame.SamplesPerFrame();
    mBytesPerSampleFrame = mFrame.Channels() * 2;
    mOverflow.assign(size_t(mSamplesPerFrame * mFrame.Channels()), 0);
    mWorkBuffer.assign(kWorkBufferBytes, 0);
    mAncillary.assign(kAncillaryBytes, 0);
    SSC status = MP3DecoderKit::CreateDecoder(mWorkBuffer.data(), kWorkBufferBytes, &mDecoder);
    if (!SSC_SUCCESS(status) || mDecoder == nullptr)
        return kNoDecoder;
    return 0;
}

void TMP3_MPEGFileReader::TakeID3v1Tag(long fileLength, const UInt8* last128, bool haveLast) {
    // The tag must lie wholly behind the first frame: with audio at 0 and a 417-byte frame, a file
    // needs 545 bytes.
    if (!haveLast || fileLength - mFrame.FrameLength() - mAudioStart <= 127)
        return;
    if (std::memcmp(last128, "TAG", 3) != 0)
        return;
    mID3v1 = new TMP3_ID3v1Tag(last128);
    mTags.push_back(mID3v1);
    // Without this cut WalkFrames would meet the tag where it expects a frame header.
    mStream.CutFromEOF(128);
}

// Visits every frame once without decoding, then returns to the audio start and makes the reader
// ready. Entry k of the index belongs to frame k * mIndexQuantum and names the earlier frame where
// decoding has to begin. Tolerated rubbish at the end is cut from the stream, so that FeedOne does
// not meet it later.
int TMP3_MPEGFileReader::WalkFrames() {
    UInt16 lengths[kRingSize] = {};
    SInt32 offsets[kRingSize] = {};
    long previousReference = 0;
    long i = 0;
    while (mStream.LeftTillEOF() > 0) {
        long n = mStream.RequestData(4, false, false);
        if (n < 0)
            return int(n);
        if (n < 4) {
            if (!mTolerateExtraPadBytes)
                return kTruncated;
            mStream.CutFromEOF(mStream.LeftTillEOF());
            break;
        }
        long length = mFrame.CrossCompute(TMP3_MPEGFrameDescriptor::ReadHeader(mStream.DerefUChars(0)));
        if (length < 0) {
            // Lost sync passes as a trailer only within the last 16384 bytes and after at least 50
            // good frames; elsewhere it is an error.
            bool trailer = mTolerateUnknownTrailers && mStream.LeftTillEOF() <= kTrailerBytes &&
                           i >= kTrailerMinFrames;
            if (length != kLostSync || !trailer)
                return int(length);
            mStream.CutFromEOF(mStream.LeftTillEOF());
            break;
        }
        n = mStream.RequestData(length, true, false);
        if (n < 0)
            return int(n);
        if (n < length) {
            if (!mTolerateCutOffTail || n < kShortestCutFrame)
                return kTruncated;
            // FeedTailAndEnd makes up these bytes with zeros, so the decoder still gets a frame of
            // full length.
            mMissingTail = length - n;
        }
        const UInt8* frame = mStream.DerefUChars(0);
        // A cut frame that lacks its side information has nothing to check.
        if (n >= mFrame.GetSkipPrefixSize() && !mFrame.CrossCheckCRC(frame, length))
            return kLostSync;
        lengths[i % kRingSize] = UInt16(length);
        offsets[i % kRingSize] = SInt32(mStream.Tell() - mAudioStart);
        // Decoding from where the previous frame's main data starts also
        // rebuilds the overlap and filter history this frame's samples rest
        // on, and starting on a whole turn of the decoder's synthesis window
        // rounds every sample as the straight read does: a seek gives the
        // very samples of a straight read.
        long reference = mFrame.CrossCalcReferenceFrameIndex(frame, lengths, kRingSize, i);
        if (i % mIndexQuantum == 0) {
            // References 37 and 35 give min 35, rounded down to a multiple of 8: decoding starts
            // at frame 32.
            long start = std::min(reference, previousReference) / kDecoderTurnFrames * kDecoderTurnFrames;
            // Older ring slots have been overwritten. At frame 300 the oldest one left is 45, as
            // slot 45 is next used by frame 301.
            start = std::max(start, i - (kRingSize - 1));
            mIndex.push_back({SInt32(start), offsets[start % kRingSize]});
        }
        previousReference = reference;
        mStream.FlushData(std::min(n, length));
        ++i;
    }
    mFrameCount = i;
    const long decoded = i * mSamplesPerFrame;
    mLeadingTrim = std::min(mLeadingTrim, decoded);
    // 100 frames of 1152 samples with trims of 1105 and 471 leave 115200 - 1576 = 113624.
    mTotalSamples = std::max(0L, decoded - mLeadingTrim - std::max(0L, mTrailingTrim));
    long at = mStream.Seek(mAudioStart);
    if (at < 0)
        return int(at);
    long size = mStream.LimitBuffer(mInitialBufferSize);
    if (size < 0)
        return int(size);
    // Must come before SkipLeadingTrim, because ReadDecoded refuses to decode in other states.
    mState = kReady;
    Restart();
    mSamplePointer = 0;
    return SkipLeadingTrim();
}

// Decodes the encoder's delay and drops it. mSamplePointer must be 0 before; it then stands at
// mLeadingTrim, which is sample 0 for callers.
int TMP3_MPEGFileReader::SkipLeadingTrim() {
    long read = ReadDecoded(nullptr, mLeadingTrim);
    return read < 0 ? int(read) : 0;
}

// Forgets samples and input state that belong to the old stream position; the decoder itself is
// reset in Reposition.
void TMP3_MPEGFileReader::Restart() {
    mPending = 0;
    mOverflowRead = mOverflowEnd = 0;
    mInputEnded = false;
}

// Lets other threads run during long reads: once a read has lasted two ticks, or four have passed
// since the last yield. The unsigned differences stay right when the tick count wraps.
void TMP3_MPEGFileReader::YieldNowAndThen(UInt32 readStart) {
    UInt32 now = TickCount();
    if (now - readStart >= 2 || now - mLastYield >= 4) {
        LXThreadYield();
        mLastYield = TickCount();
    }
}

// Decodes at most one frame, to out or to the overflow, and returns its sample count. The overflow
// must be empty when it is the goal, as its contents are replaced.
int TMP3_MPEGFileReader::DecodeOne(short* out, bool intoOverflow) {
    if (intoOverflow) {
        out = mOverflow.data();
        mOverflowRead = mOverflowEnd = 0;
    }
    long written = 0;
    long ancillaryBytes = long(mAncillary.size());
    SSC status = mDecoder->DecodeFrame(out, mSamplesPerFrame * mBytesPerSampleFrame, &written, mAncillary.data(),
                                       &ancillaryBytes);
    bool tolerated = status == SSC_E_MPGA_SYNCNEEDDATA || status == SSC_E_MPGA_SYNCEOF ||
                     status == SSC_W_MPGA_NOMAINDATA ||
                     (status == SSC_I_MPGA_SYNCSEARCHED && mPending <= 2 * mSamplesPerFrame);
    // A status with either of its top two bits set is a failure unless listed above. A sync search
    // is accepted only while no more than two frames are pending.
    if ((status >> 30) != 0 && !tolerated)
        return kDecoderFailed;
    // No input will come any more, so going on without output would keep ReadDecoded looping
    // forever. Before the end, no output just means that another frame has to be fed.
    if (written <= 0 && mInputEnded)
        return kDecoderFailed;
    // Never counts more than was fed.
    long samples = std::min(std::max(0L, written) / mBytesPerSampleFrame, mPending);
    mPending -= samples;
    if (intoOverflow)
        mOverflowEnd = samples;
    return int(samples);
}

// Hands one frame to the decoder and adds its samples to mPending. A last frame that was cut off
// is fed with the bytes it has.
int TMP3_MPEGFileReader::FeedOne() {
    long n = mStream.RequestData(4, false, false);
    if (n < 0)
        return int(n);
    if (n < 4)
        return kTruncated;
    long length = mFrame.CrossCompute(TMP3_MPEGFrameDescriptor::ReadHeader(mStream.DerefUChars(0)));
    if (length < 0)
        return int(length);
    n = mStream.RequestData(length, false, false);
    if (n < 0)
        return int(n);
    if (mDecoder->Fill(mStream.DerefUChars(0), n) != n)
        return kDecoderFailed;
    mStream.FlushData(n);
    mPending += mSamplesPerFrame;
    // Input is closed along with the last frame, so that ReadDecoded can tell the end from a
    // decoder that wants more.
    if (mStream.LeftTillEOF() <= 4)
        return FeedTailAndEnd();
    return 0;
}

// 300 missing bytes go in as 128, 128 and 44 zeros. The zeros must precede the end mark, as they
// complete the last frame.
int TMP3_MPEGFileReader::FeedTailAndEnd() {
    static const unsigned char zeros[kTailPiece] = {};
    for (long left = mMissingTail; left > 0;) {
        long piece = std::min(left, kTailPiece);
        if (mDecoder->Fill(zeros, piece) != piece)
            return kDecoderFailed;
        left -= piece;
    }
    mDecoder->SetInputEof();
    mInputEnded = true;
    return 0;
}

// Keeps the end trim out of the sound by stopping at mTotalSamples. The rest of the buffer is
// filled with silence, but the result counts real samples only. Outside kReady, ReadDecoded
// answers: silence and 0 at the end, otherwise kWrongState.
long TMP3_MPEGFileReader::ReadAudioFrames(short* out, long count) {
    if (mState != kReady)
        return ReadDecoded(out, count);
    const long wanted = std::max(0L, count);
    const long inside = std::min(wanted, mTotalSamples - GetAudioFramePointer());
    long delivered = ReadDecoded(out, inside);
    if (delivered < 0)
        return delivered;
    if (delivered < wanted) {
        if (out)
            std::memset(out + delivered * mFrame.Channels(), 0, size_t((wanted - delivered) * mBytesPerSampleFrame));
        mState = kAtEnd;
    }
    return delivered;
}

// Works on the untrimmed sound. A null out decodes and drops the samples, which is how Seek and
// SkipLeadingTrim move forward. Asked for 2000 samples with 1152 per frame, it decodes one frame
// straight into out and the next into the overflow, copies 848 from there and keeps 304 for the
// next call.
long TMP3_MPEGFileReader::ReadDecoded(short* out, long count) {
    if (mState == kAtEnd) {
        if (out && count > 0)
            std::memset(out, 0, size_t(count * mBytesPerSampleFrame));
        return 0;
    }
    if (mState != kReady)
        return kWrongState;
    const long channels = mFrame.Channels();
    const UInt32 readStart = TickCount();
    long wanted = std::max(0L, count);
    while (wanted > 0) {
        long buffered = mOverflowEnd - mOverflowRead;
        if (buffered > 0) {
            long take = std::min(buffered, wanted);
            if (out) {
                std::memcpy(out, mOverflow.data() + mOverflowRead * channels, size_t(take * mBytesPerSampleFrame));
                out += take * channels;
            }
            mOverflowRead += take;
            wanted -= take;
            if (mOverflowRead == mOverflowEnd)
                mOverflowRead = mOverflowEnd = 0;
        }
        // If samples are still wanted here, the overflow has been used up, so DecodeOne may
        // overwrite it.
        if (wanted > 0 && mPending > 0) {
            YieldNowAndThen(readStart);
            // Only when a whole frame fits may the decoder write to the caller's buffer; otherwise
            // it would run past its end.
            bool direct = out != nullptr && wanted >= mSamplesPerFrame;
            int samples = DecodeOne(out, !direct);
            if (samples < 0) {
                // After a decoder or feed error the position is unknown, so later reads get
                // kWrongState.
                mState = kFailed;
                return samples;
            }
            if (direct) {
                out += samples * channels;
                wanted -= samples;
            }
        }
        // Reached with samples in the overflow, this is passed over and the next round copies
        // them. Otherwise the sound is over or another frame is needed.
        if (mOverflowEnd == mOverflowRead) {
            if (mInputEnded && mPending == 0) {
                mState = kAtEnd;
                if (out)
                    std::memset(out, 0, size_t(wanted * mBytesPerSampleFrame));
                break;
            }
            if (wanted > 0 && !mInputEnded) {
                int status = FeedOne();
                if (status < 0) {
                    mState = kFailed;
                    return status;
                }
            }
        }
    }
    long delivered = std::max(0L, count) - wanted;
    mSamplePointer += delivered;
    return delivered;
}

int TMP3_MPEGFileReader::Seek(long target) {
    if (!ReadyOrAtEnd())
        return kWrongState;
    // From here target counts untrimmed samples, as mSamplePointer does.
    target = std::clamp(target, 0L, mTotalSamples) + mLeadingTrim;
    if (target == mSamplePointer)
        return 0;
    // A short way forward is decoded through; going back, or further than one index step, uses the
    // index.
    if (target < mSamplePointer || target > mSamplePointer + mIndexQuantum * mSamplesPerFrame) {
        // With 1152 samples per frame and an index step of 10, untrimmed target 21105 lies in
        // frame 18 and uses entry 1. If that entry starts at frame 8, the pointer becomes 9216 and
        // 11889 samples are dropped. The limit covers a target at the very end, which would fall
        // one frame past the last.
        long frame = std::min(target / mSamplesPerFrame, mFrameCount - 1);
        const m_frame& entry = mIndex[size_t(frame / mIndexQuantum)];
        int status = Reposition(mAudioStart + entry.offset);
        if (status != 0)
            return status;
        mSamplePointer = long(entry.referenceFrame) * mSamplesPerFrame;
    }
    long read = ReadDecoded(nullptr, target - mSamplePointer);
    return read < 0 ? int(read) : 0;
}

int TMP3_MPEGFileReader::Rewind() {
    if (!ReadyOrAtEnd())
        return kWrongState;
    int status = Reposition(mAudioStart);
    if (status != 0)
        return status;
    mSamplePointer = 0;
    return SkipLeadingTrim();
}

// Moves the stream and clears everything that rests on the old position. Setting kReady lets
// reading go on after the end was reached. The caller must set mSamplePointer to match the new
// position.
int TMP3_MPEGFileReader::Reposition(long position) {
    long at = mStream.Seek(position);
    if (at != position) {
        mState = kFailed;
        return at < 0 ? int(at) : kWrongState;
    }
    mDecoder->Reset();
    Restart();
    mState = kReady;
    return 0;
}
