// The frame of every conversion pass: one thread controller per pass, the
// supervisor that owns the pass's queue pairs, the progress relay, and the
// main thread's wait that keeps events, progress and the workers' requests
// going until the stages have ended. The first stage that fails ends the
// pass; its code is thrown on the main thread.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <memory>

class CMediaConverterProgressHandler;
class CMediaConverterSupervisor;
class CMediaThread;
class CProgressIndicator;
class LXThreadController;

class CMediaConverter {
public:
    // A multiplexed source ended before its demultiplexing finished.
    static constexpr SInt32 kSourceEndedErr = -18770;
    static constexpr short kMessagesID = 8101;
    static constexpr short kSourceEndedItem = 77;
    static constexpr SInt32 kPassCapacity = 32;

    CMediaConverter();
    virtual ~CMediaConverter();
    CMediaConverter(const CMediaConverter&) = delete;
    CMediaConverter& operator=(const CMediaConverter&) = delete;

    virtual void SetProgressIndicator(CProgressIndicator* indicator, long progressBase = 0);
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

private:
    bool PassIsRunning() const;
    void ServeEvents();
    long PassError(long caught) const;

    LXThreadController* fController = nullptr;
    CMediaConverterSupervisor* fSupervisor = nullptr;
    std::unique_ptr<CMediaConverterProgressHandler> fProgressHandler;
    CProgressIndicator* fProgress = nullptr;
    long fProgressBase = 0;
    SInt32 fShownProgress = -1;
    TFSSpec fDemuxedSource;
};
