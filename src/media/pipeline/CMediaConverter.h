// One video-disc item turned into the stream of its target: a Video CD's
// MPEG-1 system stream, a Super Video CD's or DVD's MPEG-2 program stream, or a
// DV file. The caller gives the sources and the preset, then runs DoPrepare,
// DoPass0, DoPass1 and DoPass2 (or the virtual pass 2, which the disc image
// builder reads on demand). Each pass is a set of stage threads joined by
// queue pairs; the calling thread waits in WaitForCompletion, serving events
// and progress. The first stage that fails ends the pass; its code is thrown
// on the calling thread. A cancel ends every stage and removes the pass's
// partial files.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/media/analysis/CMediaInformation.h"
#include "src/media/pipeline/CMediaMuxerNV_PCKClient.h"
#include "src/media/pipeline/MediaEncoderBufferType.h"
#include "src/media/streams/TMediaSettingsSystem.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBigFile;
class CFileInfo;
class CMediaConverterDataConsumer;
class CMediaConverterProgressHandler;
class CMediaConverterSupervisor;
class CMediaEncoderBufferQueues;
class CMediaReaderSceneIndex;
class CMediaThread;
class CMuxerInfoClient;
class CProgressIndicator;
class LXThreadController;

class CMediaConverter : public CMediaMuxerNV_PCKClient {
public:
    // A multiplexed source ended before its demultiplexing finished.
    static constexpr SInt32 kSourceEndedErr = -18770;
    static constexpr SInt32 kNoAudioEncoderErr = -1111;
    static constexpr short kMessagesID = 8101;
    static constexpr short kSourceEndedItem = 77;
    static constexpr SInt32 kPassCapacity = 32;

    enum VideoKind : SInt32 { kNoSource = 0, kMovie = 1, kMultiplexed = 2, kElementary = 3 };

    CMediaConverter();
    ~CMediaConverter() override;
    CMediaConverter(const CMediaConverter&) = delete;
    CMediaConverter& operator=(const CMediaConverter&) = delete;

    // --- What to convert
    // With a spec: describes the file; still: only its first frame is taken.
    virtual void SetVideoTFSSpec(const TFSSpec* spec, bool still = false);
    virtual void SetAudioTFSSpec(const TFSSpec* spec);
    virtual void SetFSSpecForDV(const TFSSpec& spec) { fDVOutput = spec; }
    virtual void SetMovieAsset(CMediaReaderSceneIndex* asset) { fMovieAsset = asset; }
    virtual void SetStartTime90000(SInt64 time) { fStartTime = time; }
    virtual void SetEndTime90000(SInt64 time) { fEndTime = time; }
    virtual SInt64 GetStartTime90000() const { return fStartTime; }
    virtual SInt64 GetEndTime90000() const { return fEndTime; }
    virtual void SetDoSystemHeader(bool doIt) { fDoSystemHeader = doIt; }
    virtual void SetDoISOEndCode(long count) { fISOEndCode = count; }
    virtual void SetSettings(const TMediaSettingsSystem& settings);
    virtual const TMediaSettingsSystem& GetSettings() const { return fSettings; }
    virtual void SetProgressIndicator(CProgressIndicator* indicator, long progressBase = 0);
    virtual void SetDataConsumer(CMediaConverterDataConsumer* consumer) { fDataConsumer = consumer; }
    virtual void SetMuxerInfoClient(CMuxerInfoClient* client) { fMuxerInfoClient = client; }
    virtual void SetNV_PCKInfoTFSSpec(const TFSSpec* spec);
    virtual void SetNV_PCKDataTFSSpec(const TFSSpec* spec);
    // Where pass 1 leaves its elementary files (default: beside the source).
    virtual void SetWorkFolder(const TFSSpec& folder) { fWorkFolder = folder; }
    virtual CMediaInformation& GetMediaInformation() { return *fMediaInformation; }

    // --- The passes
    virtual void DoPrepare();
    virtual SInt32 GetTimeForPass0() const { return fPassTimes[0]; }
    virtual SInt32 GetTimeForPass1() const { return fPassTimes[1]; }
    virtual SInt32 GetTimeForPass2() const { return fPassTimes[2]; }
    virtual void DoPass0();
    virtual void SetNumberOfVideoFrames(SInt32 count) { fVideoFrames = count; }
    virtual SInt32 GetNumberOfVideoFrames() const { return fVideoFrames; }
    virtual void DoPass1(long count, const unsigned char* endCodes, bool keepTemporary);
    virtual SInt64 GetMediaSize() const { return fMediaSize; }
    virtual TFSSpec GetPass2VideoSpec() const { return fPass2Video; }
    virtual TFSSpec GetPass2AudioSpec() const { return fPass2Audio; }
    virtual void DoPass2(long count, const unsigned char* endCodes);
    // Pass 2 on demand: the stages run while the caller reads the stream.
    virtual void StartVirtualPass2();
    virtual void ReadVirtualPass2(void* buffer, long length);
    virtual void EndVirtualPass2();

    // What the preparation decided.
    SInt32 GetVideoKind() const { return fVideoKind; }
    SInt32 GetAudioKind() const { return fAudioKind; }
    bool GetReEncodeVideo() const { return fReEncodeVideo; }
    bool GetReEncodeAudio() const { return fReEncodeAudio; }

    // --- As the multiplexer's navigation-pack client
    void PutNV_PCK_Info(const NV_PCK_Info& info) override;
    bool GetNV_PCK_Data(unsigned char* sector) override;

    // The final names of pass 1's elementary files.
    virtual TFSSpec GetTempVideoTFSSpec(const TFSSpec& source, const TMediaSettingsVideo& settings) const;
    virtual TFSSpec GetTempAudioTFSSpec(const TFSSpec& source, const TMediaSettingsAudio& settings) const;

    // --- The pass frame
    // The multiplexed file a pass demultiplexes, named when it ends too soon.
    virtual void SetDemuxedSourceSpec(const TFSSpec& spec) { fDemuxedSource = spec; }
    virtual CMediaConverterSupervisor* GetSupervisor() const { return fSupervisor; }
    virtual CMediaConverterProgressHandler* GetProgressHandler() const { return fProgressHandler.get(); }
    // A new controller and supervisor for a pass, and a progress relay on the
    // scale of the pass's estimate.
    virtual void OpenPass(SInt32 estimate);
    // Puts a constructed stage into the pass (before its queues are joined).
    virtual void AddStage(CMediaThread* stage);
    // Initialises and starts a stage whose queues are joined; a failed
    // initialisation is thrown.
    virtual void StartStage(CMediaThread* stage);
    // On the main thread, after every stage was started: 0, or throws the
    // pass's error.
    virtual long WaitForCompletion();
    // Ends the pass's threads and frees its queues; on every path out of a pass.
    virtual void Cleanup();

    // Bytes per picture of a pipeline picture type; -50 for another type.
    static SInt32 GetBytesPerYUVFrame(MediaEncoderBufferType type, long width, long height);
    // The name a file carries while a pass writes it: ".tmp" appended, to a
    // name cut and tagged with its path where the suffix would not fit.
    static TFSSpec MakeFileTemporary(const TFSSpec& spec);
    // The temporary file renamed to its final name; deleted when that fails.
    static void FinalizeTempFile(const TFSSpec& temporary, const TFSSpec& permanent);
    // The 54-byte AIFF header of a PCM file whose samples start at byte 54;
    // -1310 for a file longer than 2147483647 bytes.
    static void WriteAIFFHeader(CBigFile& file, long sampleRate, long channels);

protected:
    struct Queues {
        CMediaEncoderBufferQueues* video = nullptr;
        CMediaEncoderBufferQueues* audio = nullptr;
    };

    virtual void StartSourceQueues(const TFSSpec& videoSpec, const TFSSpec& audioSpec, Queues& out, bool handler);
    virtual CMediaEncoderBufferQueues* StartVideoDecoder(CMediaEncoderBufferQueues* source, bool withOutput,
                                                         SInt32* frameCounter);
    virtual CMediaEncoderBufferQueues* StartAudioDecoder(CMediaEncoderBufferQueues* source);
    virtual Queues StartEncoders(const Queues& in);

private:
    bool PassIsRunning() const;
    void ServeEvents();
    long PassError(long caught) const;
    void ClearAnalysis(std::unique_ptr<CFileInfo>& analysis);
    void StartMovieVideo(const TFSSpec& spec, CMediaEncoderBufferQueues*& queue);
    void StartMovieSound(const TFSSpec& spec, CMediaEncoderBufferQueues*& queue);
    CMediaEncoderBufferQueues* StartDemuxer(CMediaEncoderBufferQueues* packs, bool video, bool audio,
                                            CMediaEncoderBufferQueues** audioOut);
    void StartMuxer(SInt64 total, SInt64* counter, CMediaEncoderBufferQueues* output, const Queues& in,
                    long count, const unsigned char* endCodes, bool endCodesWanted);
    void StartDVExporter(const Queues& in);
    void ThrowIfNotPrepared() const;
    std::string WorkFolderFor(const TFSSpec& source) const;
    void DeletePartialFiles();
    void FinishLPCMFile();
    void CloseSideFiles();
    MediaEncoderBufferType PictureType() const;
    bool AttachHandler();

    // The pass frame.
    LXThreadController* fController = nullptr;
    CMediaConverterSupervisor* fSupervisor = nullptr;
    std::unique_ptr<CMediaConverterProgressHandler> fProgressHandler;
    CProgressIndicator* fProgress = nullptr;
    long fProgressBase = 0;
    SInt32 fShownProgress = -1;
    TFSSpec fDemuxedSource;

    // The item.
    std::unique_ptr<CFileInfo> fVideoAnalysis, fAudioAnalysis;
    bool fHasVideo = false, fHasAudio = false;
    TFSSpec fVideoSource, fAudioSource, fDVOutput, fWorkFolder;
    bool fVideoIsStill = false;
    TMediaSettingsSystem fSettings;
    CMediaConverterDataConsumer* fDataConsumer = nullptr;
    CMuxerInfoClient* fMuxerInfoClient = nullptr;
    CMediaReaderSceneIndex* fMovieAsset = nullptr;
    TFSSpec fPass2Video, fPass2Audio;
    TFSSpec fNavInfoSpec, fNavDataSpec;
    bool fHasNavInfo = false, fHasNavData = false;
    std::unique_ptr<CBigFile> fNavInfoFile, fNavDataFile;
    std::mutex fNavLock;
    SInt64 fMediaSize = 0;
    SInt64 fPass2Count = 0;
    SInt64 fStartTime = 0, fEndTime = 0;
    SInt32 fVideoFrames = -1;
    SInt32 fVideoKind = kNoSource, fAudioKind = kNoSource;
    bool fSameFile = false;
    bool fReEncodeVideo = true, fReEncodeAudio = true;
    bool fHandlerAttached = false;
    SInt32 fPassTimes[3] = {};
    SInt32 fCurrentPass = -1;
    bool fPrepared = false;
    bool fDoSystemHeader = true;
    long fISOEndCode = 0;
    std::unique_ptr<CMediaInformation> fMediaInformation;
    bool fAudioHeaderSkip = false;
    CMediaEncoderBufferQueues* fVirtualQueue = nullptr;
    bool fVirtualEnd = false;
    // The files this pass writes, removed when it fails.
    std::vector<TFSSpec> fPartialFiles;
};
