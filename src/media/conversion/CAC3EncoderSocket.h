// A sound push socket that encodes what is written into it as AC-3 frames of
// 1536 samples, written on to a data socket. Its frames are 64-bit floating
// point, one or two channels.
#pragma once

#include "codecs/CAC3EncoderWrapper.h"
#include "src/foundation/core/TRackPtr.h"
#include "src/media/pipeline/CMediaSoundPushSocket.h"

#include <vector>

class CAC3EncoderSocket : public CMediaSoundPushSocket {
public:
    static constexpr SInt32 kFrameSamples = 1536;
    static constexpr long kOutputBytes = 8192;

    // The target must be a byte socket (-50); -4960 without the codec.
    CAC3EncoderSocket(const TRackPtr<CDataPushSocket>& target, int sampleRate, int channels, int kbitRate, bool flag);
    ~CAC3EncoderSocket() override;

    // At the current write position only (-50 for another); null samples
    // are silence.
    void Write(const void* samples, SInt32 frames, SInt32 position) override;
    // Final: what is buffered is filled with silence and encoded.
    void Flush(bool final) override;

private:
    void EncodeFrame(const double* samples);

    CAC3EncoderWrapper fCodec;
    TRackPtr<CDataPushSocket> fTarget;
    int fChannelArgument, fKbitRate;
    bool fFlag;
    SInt32 fBuffered = 0;
    SInt32 fPosition = 0;
    std::vector<double> fBuffer;
};
