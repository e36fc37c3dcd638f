// A sound pull socket that reads an AC-3 stream from a data socket and
// delivers its samples, 64-bit floating point, in the stream's own rate and
// channels (taken from its first frame). A stream stored with its 16-bit
// words swapped is read as well.
#pragma once

#include "codecs/CAC3DecoderWrapper.h"
#include "src/foundation/core/TRackPtr.h"
#include "src/media/pipeline/CMediaSoundPullSocket.h"

#include <vector>

class CAC3DecoderSocket : public CMediaSoundPullSocket {
public:
    static constexpr long kInputBytes = 8192;
    static constexpr SInt32 kBlockSamples = 256;
    static constexpr SInt32 kFormatChangedErr = -1111;

    // The source must be a byte socket (-50); -4960 without the codec.
    CAC3DecoderSocket(const TRackPtr<CDataPullSocket>& source, int mode, bool lfe, double first, double second,
                      double third);

    // At the current read position only (-50 for another); fewer frames
    // than asked at the stream's end.
    SInt32 Read(void* samples, SInt32 frames, SInt32 position) override;
    SInt32 GetFrameCount() const override { return kUnknownLength; }
    // Decodes the next block when the last one is used up; false at the end.
    bool LoadBuffer();
    static int ModeToChanCount(bool lfe, int mode);

private:
    void FillInput();
    bool FindFrame();
    void StartFrame();

    CAC3DecoderWrapper fCodec;
    TRackPtr<CDataPullSocket> fSource;
    SInt64 fRemaining;
    int fMode, fLfe = 0;
    long fSampleRate = 0, fBitRate = 0;
    long fChannelValues[6] = {};
    double fParameters[3];
    bool fSwapped = false, fFirstRead = true, fSourceEnded = false, fFormatKnown = false;
    std::vector<unsigned char> fInput;
    long fFill = 0, fFrameSize = 0;
    int fBlocksLeft = 0;
    std::vector<double> fDecoded;
    SInt32 fIndex = 0, fCount = 0;
    SInt32 fPosition = 0;
};
