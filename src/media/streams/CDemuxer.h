// Splits an MPEG-1 system stream or an MPEG-2 program stream into its video
// stream and its first audio stream (MPEG audio, or AC-3 or LPCM in private
// stream 1). MPEG audio is lined up with the first displayed picture by
// dropping the frames before it, and may be padded with silence up to the
// video's length where the streams resynchronise.
#pragma once

#include "src/media/streams/MPEGToolRecords.h"
#include "src/media/streams/MPEGTypes.h"

#include <vector>

class CDemuxerControl;
class CDemuxerInput;
class CDemuxerOutput;

class CDemuxer {
public:
    CDemuxer(CDemuxerControl* control, CDemuxerInput* input, CDemuxerOutput* output);
    virtual ~CDemuxer() = default;

    virtual void AllowResync(bool allow) { fAllowResync = allow; }
    // Consumes the whole input: 0 at its end, else the failure's code
    // (-39 when the input ends inside a pack or packet, -18776 when a chunk
    // does not fit its block, or the output's code).
    virtual long Demux(bool unused = false);

protected:
    virtual long DoPack();
    virtual long DoSystemHeader();
    virtual long DoUnusedPacket();
    virtual long DoPacket(unsigned char streamID);
    virtual void FlushPackets(bool final);
    virtual void UpdateVideoBuffer();
    virtual void UpdateAudioBuffer();

private:
    long ReadPacket(long& length);
    long AppendVideo(const unsigned char* data, long count);
    long AppendAudio(const unsigned char* data, long count);
    long HandleVideo(const unsigned char* payload, long count, SInt64 dts);
    long HandleAudio(unsigned char streamID, const unsigned char* payload, long count);
    void FlushAll(bool final);
    void NoteFirstPTS(SInt64& first);
    void PadWithSilence(const MPEGTool_AudioFrameInfo& last);

    CDemuxerControl* fControl;
    CDemuxerInput* fInput;
    CDemuxerOutput* fOutput;
    std::vector<unsigned char> fPacket;
    std::vector<unsigned char> fVideo;
    long fVideoHeld = 0;
    std::vector<unsigned char> fAudio;
    long fAudioHeld = 0;
    long fAudioCarried = 0;
    bool fAllowResync = true;
    bool fResyncPending = false;
    double fVideoTime = 0, fAudioTime = 0, fAudioDrift = 0;
    SInt64 fFirstVideoPTS = 0, fFirstAudioPTS = 0;
    long fFirstTemporalReference = -1;
    SInt64 fLastPTS = 0;
    bool fDriftReported = false;
    long fAudioStreamID = -1, fAudioSubStreamID = -1;
    bool fAudioStarted = false;
    double fLastAudioFrameDuration = 0;
    MPEGTool_VideoFrameInfo fVideoInfo;
};

// Reads up to the next start code (0x00000100 to 0x000001FF) and answers it;
// 0 when a read fails.
unsigned long ScanToNextStartCode(CDemuxerInput* input);
