// The sound of a movie as 16-bit big-endian PCM of the target's rate and
// channel count, exported one second at a time on the main thread. A span
// without sound becomes silence of its length.
#pragma once

#include "quicktime/Components.h"
#include "src/media/conversion/CQTProducer.h"

#include <vector>

class CQTPCMProducer : public CQTProducer {
public:
    static constexpr SInt32 kAssertErr = 'asrt';

    CQTPCMProducer();
    ~CQTPCMProducer() override;

    void SetSampleRate(long rate) { fSampleRate = rate; }
    void SetNumberOfChannels(long channels) { fChannels = channels; }
    long GetSampleRate() const { return fSampleRate; }
    long GetNumberOfChannels() const { return fChannels; }

    OSStatus Initialize() override;
    OSStatus Produce() override;
    void Finalize() override;
    // On the main thread: the span exported into the handle.
    OSStatus ProduceOneFrame(Handle handle, SInt64 start, SInt64 duration);

private:
    long fSampleRate = 44100;
    long fChannels = 2;
    ComponentInstance fExporter = nullptr;
    Handle fDescription = nullptr;
    std::vector<UInt8> fSilence;
};
