// The last stage of a pass: it multiplexes the video and audio queues into a
// system or program stream as the preset says, and folds the multiplexer's
// sector reports into one record per video object unit for the DVD authoring.
#pragma once

#include "src/media/analysis/NV_PCK_Info.h"
#include "src/media/pipeline/CMediaMuxer.h"
#include "src/media/streams/CMuxerInfoClient.h"
#include "src/media/streams/TMediaSettingsSystem.h"

#include <memory>

class CMuxer;
class CMuxerInput;
class CMediaMuxerDataStream;
class CMediaMuxerOutput;

class CMediaMuxerMulti : public CMediaMuxer, public CMuxerInfoClient {
public:
    static constexpr long kVideoStreamCapacity = 300000;
    static constexpr long kAudioStreamCapacity = 40000;
    static constexpr long kMaxOverrunsPerSecond = 100;

    // total: the bytes expected, for progress; progress: a counter of the
    // bytes written, kept by this stage (may be null).
    CMediaMuxerMulti(const TMediaSettingsSystem* settings, SInt64 total, SInt64* progress);
    ~CMediaMuxerMulti() override;

    virtual void AddSequenceEndCodes(long count, const unsigned char* ids);
    virtual void SetDoSystemHeader(bool doIt) { fDoSystemHeader = doIt; }
    virtual void SetDoISOEndCode(long count) { fISOEndCodeOverride = count; }

    OSStatus Initialize() override;
    OSStatus EncodeSelf() override;
    void Finalize() override;

    void AddMuxerInfo(MuxerInfoType type, long bytes, long streamID, SInt64 scr, SInt64 scrExtension, SInt64 dts,
                      SInt64 pts, long duration, long flags) override;
    bool GetNV_PCK_Data(unsigned char* sector) override;
    // Hands the unit being built to the client when it has a time, and
    // starts afresh.
    virtual void CheckCurrentNV_PCK();

private:
    CMuxerInput* MakeAudioInput();
    void StartUnit(SInt64 scr, SInt64 scrExtension);
    void NoteTimes(long flags, SInt64 pts, long duration);

    TMediaSettingsSystem fSettings;
    std::unique_ptr<CMuxer> fMuxer;
    std::unique_ptr<CMediaMuxerDataStream> fVideoStream;
    std::unique_ptr<CMediaMuxerDataStream> fAudioStream;
    std::unique_ptr<CMuxerInput> fVideoInput;
    std::unique_ptr<CMuxerInput> fAudioInput;
    std::unique_ptr<CMediaMuxerOutput> fOutput;
    SInt64 fTotal;
    SInt64* fProgressCounter;
    SInt32 fSectorCounter = 0;
    NV_PCK_Info fCurrentUnit{};
    MuxerInfoType fLastInfoType = MuxerInfoType(0);
    bool fDoSystemHeader = true;
    long fISOEndCodeOverride = 0;
    long fSequenceEndCodeCount = 0;
    unsigned char fSequenceEndCodes[4] = {};
};
