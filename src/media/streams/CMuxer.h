// Interleaves elementary streams into an MPEG-1 system stream or an MPEG-2
// program stream, one pack per disc sector. A 27 MHz clock advances by one
// sector's time per slot; each slot carries a data packet of the input whose
// decoding time is nearest, a navigation pack, an empty sector or nothing.
#pragma once

#include "src/media/streams/BitIO.h"
#include "src/media/streams/CMuxerInfoClient.h"
#include "src/media/streams/CSCR27m.h"
#include "src/media/streams/MPEGTypes.h"

#include <vector>

class CMuxerInput;
class CMuxerOutput;

enum MuxerFormat { muxerFormat_MPEG1 = 0, muxerFormat_MPEG2 = 1 };

class CMuxer {
public:
    // bytesPerSecond: the multiplex rate; sectorBytes: the size of the disc
    // sector that rate counts (2352 for a Video CD, 2048 for a DVD).
    CMuxer(long bytesPerSecond, long sectorBytes);
    virtual ~CMuxer() = default;

    virtual void SetMPEGFormat(MuxerFormat format) { fFormat = format; }
    virtual void AddInput(CMuxerInput* input) { fInputs.push_back(input); }
    virtual void SetOutput(CMuxerOutput* output) { fOutput = output; }
    virtual void SetInfoClient(CMuxerInfoClient* client) { fInfoClient = client; }
    virtual void SetDoSystemHeader(bool doIt) { fDoSystemHeader = doIt; }
    virtual void SetDoISOEndCode(long count) { fISOEndCodeCount = count; }
    virtual void SetWriteEmptySectors(bool write) { fWriteEmptySectors = write; }
    virtual void SetUseNavPacks(bool use) { fUseNavPacks = use; }
    virtual void AddSequenceEndCodes(long count, const unsigned char* ids);
    virtual void SetMaxSCRDistance(SInt64 distance) { fMaxSCRDistance = distance; }
    virtual long Prepare(SInt64 startTime, SInt64 firstDecodeTime);
    virtual long Mux();
    virtual void SetMaxOverrunsPerSecond(long count) { fMaxOverrunsPerSecond = count; }

    virtual long WriteEmptySector(long flags);
    virtual long WriteSystemHeaderSector(CMuxerInput** inputs, long count);
    virtual long WriteDataSector(CMuxerInput* input);
    virtual long WriteNavPack();
    virtual long WriteSequenceEndCodeSector(unsigned char streamID);
    virtual long WriteISOEndCodeSector();
    virtual void GeneratePackHeader(BitIO& io, long stuffing);
    virtual void GeneratePaddingPacket(BitIO& io, long size);
    virtual void Finalize();
    virtual void DoBufferOverrun();

    SInt64 GetSectorTime() const { return fSectorTime; }
    SInt64 GetSCRDelay90k() const { return fSCRDelay.Get90k(); }

private:
    struct Packet;
    bool IsMPEG1() const { return fFormat == muxerFormat_MPEG1; }
    long PackHeaderSize() const { return IsMPEG1() ? 12 : 14; }
    CMuxerInput* ChooseInput();
    long MuxLoop();
    void GatherPayload(CMuxerInput* input, Packet& packet);
    void WritePacketHeader(BitIO& io, CMuxerInput* input, const Packet& packet);
    long Emit(long bytes, long streamID, SInt64 dts, SInt64 pts, long duration, long flags);
    void Report(MuxerInfoType type, long bytes, long streamID, SInt64 dts, SInt64 pts, long duration, long flags);

    MuxerFormat fFormat = muxerFormat_MPEG1;
    std::vector<CMuxerInput*> fInputs;
    CMuxerOutput* fOutput = nullptr;
    CMuxerInfoClient* fInfoClient = nullptr;
    bool fWriteEmptySectors = true;
    bool fUseNavPacks = false;
    CSCR27m fSCR;
    CSCR27m fSCRDelay;
    SInt64 fSectorTime;
    CSCR27m fLastNavPack;
    SInt64 fNavGOPStart = 0;
    long fMaxOverrunsPerSecond = 0;
    CSCR27m fOverrunWindow;
    long fOverrunCount = 0;
    SInt64 fMaxSCRDistance = 30000;
    long fBytesPerSecond;
    std::vector<unsigned char> fSectorBuffer;
    std::vector<unsigned char> fPacketBuffer;
    long fBufferSize = 2048;
    bool fDoSystemHeader = true;
    long fISOEndCodeCount = 0;
    std::vector<unsigned char> fSequenceEndCodes;
    long fLastPictureType = 0;
};

// A 33-bit time stamp with its three marker bits (the caller writes the prefix).
void OutputTimeStamp(BitIO& io, SInt64 stamp);
