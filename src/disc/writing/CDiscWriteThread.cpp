#include "src/disc/writing/CDiscWriteThread.h"

#include "base/MacMemory.h"
#include "src/disc/CDisc.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/chunks/StCanFailAllocation.h"
#include "src/disc/chunks/UCacheSupport.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/CThreadController.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/foundation/system/CPreferences.h"
#include "src/framework/core/CApplication.h"
#include "src/images/CDiskCache.h"
#include "src/recording/CRecorder.h"

#include <memory>
#include <new>

namespace {
constexpr long kReserveBlockSize = 256000;
constexpr short kDiscMessages = 202;
constexpr short kErasingItem = 48;
// Segment and largest item of the hard-disk cache; an audio disc written at
// once reads faster and takes the larger ones.
constexpr long kSegmentSize = 32768;
constexpr long kMaxItemSize = 16384;
constexpr long kAudioSegmentSize = 65536;
constexpr long kAudioMaxItemSize = 32768;

// Sets a flag for the scope and puts the previous value back.
class StFlag {
public:
    explicit StFlag(bool& flag) : fFlag(flag), fPrevious(flag) { fFlag = true; }
    ~StFlag() { fFlag = fPrevious; }
    StFlag(const StFlag&) = delete;
    StFlag& operator=(const StFlag&) = delete;

private:
    bool& fFlag;
    bool fPrevious;
};

// Memory kept free while the caches are allocated, so that the rest of the
// write still finds some.
class StReserve {
public:
    StReserve() : fFirst(NewHandleCanFail(kReserveBlockSize)), fSecond(NewHandleCanFail(kReserveBlockSize)) {}
    ~StReserve() { Release(); }
    StReserve(const StReserve&) = delete;
    StReserve& operator=(const StReserve&) = delete;
    void Release() {
        _TCLForgetHandle(&fFirst);
        _TCLForgetHandle(&fSecond);
    }

private:
    Handle fFirst;
    Handle fSecond;
};

// The write's crew; killed with its threads when the write is left early.
class StWriteController {
public:
    StWriteController() : fController(new (std::nothrow) CThreadController(LXThread::Group::kFreeLevel)) {
        if (!fController) LException::Throw(-1);
        fController->SetDeleteSelf(false);
        fController->MakeDefaultController();
    }
    ~StWriteController() {
        if (fController) fController->DeleteSelf();
    }
    StWriteController(const StWriteController&) = delete;
    StWriteController& operator=(const StWriteController&) = delete;
    CThreadController* Get() const { return fController; }

private:
    CThreadController* fController;
};
} // namespace

CDiscWriteThread* CDiscWriteThread::cWriter = nullptr;
bool CDiscWriteThread::cIsImporting = false;
bool CDiscWriteThread::cIsEncoding = false;

short CDiscWriteThread::WriteDisc(CDisc* disc, tWriteOptions& options) {
    PrepareContents(disc, options);
    StCanFailAllocation canFail;
    // Declared in this order so that the pool goes before the cache.
    std::unique_ptr<CDiskCache> cache;
    std::unique_ptr<CDiscChunks> pool;
    {
        StReserve reserve;
        cache.reset(CreateHardDiskCache(disc));
        pool.reset(CDiscChunks::CreateDiscChunks(disc));
    }
    return RunWriter(disc, options);
}

void CDiscWriteThread::PrepareContents(CDisc* disc, tWriteOptions& options) {
    {
        StFlag importing(cIsImporting);
        disc->ImportMedia(options.pane);
    }
    StFlag encoding(cIsEncoding);
    disc->EncodeAndBuild(options.pane);
}

// The controller's kill code is the write's result: 0 when every thread
// ended well, else the first error that ended the write.
short CDiscWriteThread::RunWriter(CDisc* disc, tWriteOptions& options) {
    StWriteController controller;
    auto* writer = new CDiscWriteThread(disc, options);
    writer->Resume();
    KeepAliveWhileWriting(controller.Get(), options.pane);
    return short(controller.Get()->GetKillCode());
}

// The main thread serves the threads' requests and the events; while the
// RAM cache fills it does not sleep between passes.
void CDiscWriteThread::KeepAliveWhileWriting(CThreadController* controller, CProgressIndicator* pane) {
    while (controller->GetState() == LXThreadController::kActive && controller->GetCount() > 0) {
        bool erasing;
        {
            StXCritical critical;
            erasing = cWriter && cWriter->IsErasing();
        }
        if (erasing && pane) pane->UpdateProgress(0);
        LXThreadYield();
        gSleepTime = UCacheSupport::IsCaching() ? 0 : 1;
        if (gApplication) gApplication->Process1Event();
        // A program that is ending stops the write, also one that began
        // after the cancel went out and cleared it.
        if (gApplication && gApplication->IsTerminating() && gRecorder) gRecorder->CancelBurn();
    }
}

CDiscWriteThread::CDiscWriteThread(CDisc* disc, tWriteOptions& options)
    : CThread(LXThread::Group::kFreeLevel, nullptr, true, false), fDisc(disc), fOptions(&options) {
    StXCritical critical;
    cWriter = this;
}

CDiscWriteThread::~CDiscWriteThread() {
    StXCritical critical;
    if (cWriter == this) cWriter = nullptr;
}

void CDiscWriteThread::RunExceptionSafe() {
    if (fOptions->eraseFirst && gRecorder->DiscIsRewritable()) EraseFirst();
    SetError(fDisc->WriteDisc(*fOptions));
}

// A disc the recorder would not erase is not written either; the recorder
// has told the user why.
void CDiscWriteThread::EraseFirst() {
    fErasing = true;
    if (CProgressIndicator* pane = fOptions->pane) {
        StXTaskLevel taskLevel;
        pane->SetTotalToDo(-1);
        pane->SetIndString(kDiscMessages, kErasingItem);
    }
    if (gRecorder->Blank(fOptions->eraseKind, 0) != 0) LException::Throw(1);
    fErasing = false;
}

bool DiscRequiresHardDiscCache(CDisc* disc) {
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        if (disc->NthTrack(i)->GetTrackData()->RequiresHardDiskCache()) return true;
    return false;
}

// A drive that survives an empty buffer needs no copy of the slow items.
CDiskCache* CreateHardDiskCache(CDisc* disc) {
    CDiskCache::cDiskCache = nullptr;
    if (!DiscRequiresHardDiscCache(disc)) return nullptr;
    if (gRecorder->HasBurnProof() && gPrefs && gPrefs->GetEnableBurnProof()) return nullptr;
    bool large = disc->IsAudioDisc() && CRecorder::cPreferDAO;
    short volume = gPrefs ? gPrefs->GetDiskCacheVolume() : 0;
    return new CDiskCache(volume, large ? kAudioSegmentSize : kSegmentSize, large ? kAudioMaxItemSize : kMaxItemSize);
}
