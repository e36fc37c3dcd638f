// Delivers a source's frames in another sample type, converted on the fly.
#pragma once

#include "src/audio/samples/CSampleFunnel.h"
#include "src/audio/samples/CSoundPullSocket.h"

#include <memory>
#include <vector>

// Conversion is frame for frame, so positions and the length are the source's own.
class CSoundConverterInputSocket : public CSoundPullSocket {
public:
    CSoundConverterInputSocket(const TRackPtr<CSoundPullSocket>& source, const CSampleType& target,
                               const TRackPtr<CSampleFunnel::Filter>& filter, SInt32 framesPerRead);

    SInt32 Read(void* out, SInt32 frames, SInt32 position) override;
    SInt32 GetFrameCount() const override { return fSource->GetFrameCount(); }

private:
    // At least 1, so that a read can always make progress.
    SInt32 fFramesPerRead;
    TRackPtr<CSoundPullSocket> fSource;
    // Null when the source's frames can be passed through unchanged; Read tests this, and
    // fSourceBuffer then stays empty.
    std::unique_ptr<CSampleFunnel> fConverter;
    std::vector<UInt8> fSourceBuffer;
};
