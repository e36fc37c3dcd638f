// Writes an AIFF file (AIFF-C for float samples) whose length is not known in
// advance: samples go to a temporary file in the target folder, and the
// finished file is renamed over the target.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

class AIFFStreamWriter {
public:
    AIFFStreamWriter(OSType format, SInt16 channels, SInt16 bits, UInt32 rate);
    ~AIFFStreamWriter();
    AIFFStreamWriter(const AIFFStreamWriter&) = delete;
    AIFFStreamWriter& operator=(const AIFFStreamWriter&) = delete;

    OSErr Begin(const std::string& folder);
    // Samples in the host's byte order, interleaved.
    OSErr WriteHostSamples(const void* samples, UInt32 frames);
    OSErr Finish(const std::string& target);
    void Abandon();

private:
    std::vector<UInt8> Header() const;
    OSErr WriteAll(const void* data, size_t size);

    OSType fFormat;
    SInt16 fChannels;
    SInt16 fBits;
    UInt32 fRate;
    UInt64 fFrames = 0;
    int fFile = -1;
    std::string fTempPath;
    std::vector<UInt8> fSwapped;
};
