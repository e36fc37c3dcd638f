/*
 * Pulls bytes from the source, finds AC-3 frames in them and hands out their samples block by
 * block. Read empties the current block and calls LoadBuffer for the next; LoadBuffer goes to
 * FindFrame once the last frame's six blocks are decoded, and FindFrame tops up the input through
 * FillInput. A frame stays at the front of fInput until its sixth block is out, since the codec is
 * given the same bytes for each block.
 */
#include "src/media/conversion/CAC3DecoderSocket.h"

#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

constexpr SInt32 kMissingCodecErr = -4960;

CMediaSoundTraits DecoderTraits(int channels, long sampleRate) {
    CMediaSoundTraits traits;
    traits.sampleType = CMediaSoundTraits::kFloat64;
    traits.channels = std::max(channels, 1);
    traits.sampleRate = SInt32(sampleRate);
    return traits;
}

// The interleaved position of each decoder slot (left, centre, right, left
// surround, right surround), -1 for none, by coding mode.
constexpr int kPositions[8][5] = {
    {0, -1, 1, -1, -1}, {0, -1, -1, -1, -1}, {0, -1, 1, -1, -1}, {0, 1, 2, -1, -1},
    {0, -1, 1, 2, -1},  {0, 1, 2, 3, -1},    {0, -1, 1, 2, 3},   {0, 1, 2, 3, 4},
};

} // namespace

// Mode 7 with the LFE channel gives 5 + 1 = 6. A mode outside 0 to 7 adds no main channels, and
// DecoderTraits raises a total of 0 to 1.
int CAC3DecoderSocket::ModeToChanCount(bool lfe, int mode) {
    static constexpr int kCounts[8] = {2, 1, 2, 3, 3, 4, 4, 5};
    return (mode >= 0 && mode < 8 ? kCounts[mode] : 0) + (lfe ? 1 : 0);
}

// The caller's mode and LFE flag, with 48000 Hz, are provisional. The closing LoadBuffer decodes
// the first block, so the stream's own traits are set before the first Read, which then delivers
// that block. If no frame is found the provisional traits stay.
CAC3DecoderSocket::CAC3DecoderSocket(const TRackPtr<CDataPullSocket>& source, int mode, bool lfe, double first,
                                     double second, double third)
    : CMediaSoundPullSocket(DecoderTraits(ModeToChanCount(lfe, mode), 48000)), fSource(source), fMode(mode),
      fLfe(lfe ? 1 : 0), fParameters{first, second, third}, fInput(size_t(kInputBytes)) {
    if (!fSource || fSource->GetFrameSize() != 1) LException::Throw(-50);
    if (!fCodec.IsBound()) LException::Throw(kMissingCodecErr);
    const SInt32 length = fSource->GetFrameCount();
    fRemaining = length == kUnknownLength ? -1 : length;
    fCodec.Init();
    LoadBuffer();
}

void CAC3DecoderSocket::FillInput() {
    while (!fSourceEnded && fRemaining != 0 && fFill < kInputBytes) {
        // Even read sizes keep the byte pairs aligned from one read to the next. With 8191 bytes
        // held, the one free byte rounds down to 0 and the loop ends.
        SInt32 want = SInt32(kInputBytes - fFill) & ~1;
        if (fRemaining > 0) want = SInt32(std::min<SInt64>(want, fRemaining));
        if (want <= 0) break;
        unsigned char* at = fInput.data() + fFill;
        const SInt32 got = fSource->Read(at, want, kCurrentPosition);
        if (fFirstRead && got >= 2) {
            // Decided once, on the stream's first two bytes: 77 0B is the sync word 0B 77 with its
            // bytes exchanged.
            fSwapped = at[0] == 0x77 && at[1] == 0x0B;
            fFirstRead = false;
        }
        if (fSwapped)
            for (SInt32 i = 0; i + 1 < got; i += 2)
                std::swap(at[i], at[i + 1]);
        fFill += got;
        if (fRemaining > 0) fRemaining -= got;
        if (got < want) fSourceEnded = true;
    }
}

// Skips to the next synchronisation word with a whole frame behind it.
bool CAC3DecoderSocket::FindFrame() {
    for (;;) {
        // The search stops at the last byte held, which is kept because it may be the first half
        // of a sync word still being read.
        long at = 0;
        while (at + 1 < fFill && !(fInput[size_t(at)] == 0x0B && fInput[size_t(at) + 1] == 0x77))
            ++at;
        if (at > 0) {
            std::memmove(fInput.data(), fInput.data() + at, size_t(fFill - at));
            fFill -= at;
        }
        FillInput();
        if (fFill < 8) return false;
        long rate = 0, bitRate = 0, size = 0;
        int lfe = 0, mode = 0;
        long values[6] = {};
        // The sync pattern can also turn up inside other data, so the codec has to confirm the
        // header. Dropping a single byte gets past a false start without skipping a real frame
        // close behind it.
        if (fCodec.FrameInfo(fInput.data(), fFill, &rate, &bitRate, &lfe, &mode, &size, values) != 0 || size <= 0 ||
            size > kInputBytes) {
            // Not a frame after all: look further on.
            std::memmove(fInput.data(), fInput.data() + 1, size_t(fFill - 1));
            fFill -= 1;
            continue;
        }
        // A cut-off last frame is left out.
        if (size > fFill) return false;
        // The first frame sets the traits and the size of fDecoded. Read relies on both staying
        // fixed, so a later frame of another format is thrown out as an error.
        if (!fFormatKnown) {
            fSampleRate = rate, fBitRate = bitRate, fLfe = lfe, fMode = mode;
            std::memcpy(fChannelValues, values, sizeof values);
            SetTraits(DecoderTraits(ModeToChanCount(lfe != 0, mode), rate));
            fDecoded.assign(size_t(kBlockSamples) * size_t(GetTraits().channels), 0.0);
            fFormatKnown = true;
        } else if (rate != fSampleRate || bitRate != fBitRate || lfe != fLfe || mode != fMode) {
            LException::Throw(kFormatChangedErr);
        }
        fFrameSize = size;
        return true;
    }
}

void CAC3DecoderSocket::StartFrame() {
    fBlocksLeft = 6;
}

bool CAC3DecoderSocket::LoadBuffer() {
    if (fIndex < fCount) return true;
    if (fBlocksLeft == 0) {
        if (!FindFrame()) return false;
        StartFrame();
    }
    const int stride = GetTraits().channels;
    // Each pointer is a channel's first sample in the interleaved block. Mode 2 with LFE has a
    // stride of 3: left at 0, right at 1, LFE last at 2; unused slots stay null.
    double* outputs[6] = {};
    for (int slot = 0; slot < 5; ++slot) {
        const int position = kPositions[fMode & 7][slot];
        if (position >= 0 && position < stride) outputs[slot] = fDecoded.data() + position;
    }
    if (fLfe) outputs[5] = fDecoded.data() + (stride - 1);
    // The block number runs from 0 to 5 as fBlocksLeft falls from 6 to 1. LFE travels in bit 3 of
    // the mode argument, so mode 7 with it is passed as 15.
    const int block = 6 - fBlocksLeft;
    if (int16_t err = fCodec.Decode(0, fInput.data(), outputs, stride, fMode | fLfe << 3, block, fParameters[0],
                                    fParameters[1], fParameters[2]))
        LException::Throw(err);
    if (--fBlocksLeft == 0) {
        std::memmove(fInput.data(), fInput.data() + fFrameSize, size_t(fFill - fFrameSize));
        fFill -= fFrameSize;
    }
    fIndex = 0;
    fCount = kBlockSamples;
    return true;
}

SInt32 CAC3DecoderSocket::Read(void* samples, SInt32 frames, SInt32 position) {
    if (position != kCurrentPosition && position != fPosition) LException::Throw(-50);
    const size_t channels = size_t(GetTraits().channels);
    double* out = static_cast<double*>(samples);
    SInt32 done = 0;
    // A request may span blocks: 300 frames from a fresh block take 256, load the next one and
    // take 44 more.
    while (done < frames) {
        if (fIndex >= fCount && !LoadBuffer()) break;
        const SInt32 take = std::min(frames - done, fCount - fIndex);
        std::memcpy(out + size_t(done) * channels, fDecoded.data() + size_t(fIndex) * channels,
                    size_t(take) * channels * sizeof(double));
        fIndex += take;
        done += take;
    }
    fPosition += done;
    return done;
}
