// Told what the demultiplexer learns about the streams it splits.
#pragma once

#include "src/media/streams/MPEGToolRecords.h"

class CDemuxerControl {
public:
    virtual ~CDemuxerControl() = default;
    virtual void SetDemuxerAudioDrift(long) {}
    virtual void SetIsMPEG2() {}
    virtual void NewVideoFrameInfo(MPEGTool_VideoFrameInfo*) {}
    virtual void NewAudioFrameInfo(MPEGTool_AudioFrameInfo*) {}
    virtual void NewSystemInfo(MPEGTool_SystemInfo*) {}
};
