// CDisc: verification. Track 1 is read back from the disc chunk by chunk and
// compared with the sectors that a track reader produces again from the
// contents. The track's last sector is never compared.
#include "src/disc/CDisc.h"

#include "base/MacErrors.h"
#include "carbon/processes/Sound.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/recording/CRecorder.h"

#include <cstring>
#include <memory>

namespace {
constexpr short kVerifyStrings = 219;
constexpr short kUnreadableItem = 1;
constexpr short kMismatchItem = 2;
constexpr short kVerifiedItem = 3;
constexpr short kStoppedItem = 4;
constexpr short kStatusStrings = 204;
constexpr short kVerifyingItem = 13;
constexpr short kStopVerifyingAlert = 520;
constexpr int kMismatchAttempts = 5;

// Sets the flag for the scope and puts the previous value back.
class StFlag {
public:
    StFlag(std::atomic<bool>& flag) : fFlag(flag), fPrevious(flag.exchange(true)) {}
    ~StFlag() { fFlag = fPrevious; }
    StFlag(const StFlag&) = delete;
    StFlag& operator=(const StFlag&) = delete;

private:
    std::atomic<bool>& fFlag;
    bool fPrevious;
};

// The chunk the disc is read into; it goes back to the pool however
// verification ends.
class StOwnChunk {
public:
    explicit StOwnChunk(CDiscChunks* pool) {
        LXSharedQueue* empty = pool->GetEmptyQueue();
        fChunk = static_cast<CChunk*>(empty->Next(LXTimeStamp::sForever));
        fChunk->PushQueue(empty);
    }
    ~StOwnChunk() {
        fChunk->Clear();
        fChunk->PopQueue();
    }
    StOwnChunk(const StOwnChunk&) = delete;
    StOwnChunk& operator=(const StOwnChunk&) = delete;
    CChunk* Get() const { return fChunk; }

private:
    CChunk* fChunk;
};

// The offset of the first byte that differs; -1 when none does.
long FirstDifference(const char* a, const char* b, long length) {
    if (std::memcmp(a, b, size_t(length)) == 0) return -1;
    long i = 0;
    while (a[i] == b[i])
        ++i;
    return i;
}

void ReportFailure(short item) {
    CACurs::StopSpinning();
    UMessenger::PostMessage(kVerifyStrings, item);
}
} // namespace

short CDisc::Verify(tWriteOptions& options, long startAddress, long& answer) {
    StFlag verifying(fVerifying);
    if (!CanVerify()) return 0;
    std::unique_ptr<CThreadSafeProgressIndicator> indicator;
    short result = -1;
    try {
        CTrack* track = NthTrack(1);
        if (options.pane) {
            StXTaskLevel taskLevel;
            options.pane->SetTotalToDo(track->GetNumSectors() - 1);
            options.pane->SetString(TCFString(kStatusStrings, kVerifyingItem).PlugParams(track->GetTrackName()));
            indicator = std::make_unique<CThreadSafeProgressIndicator>(options.pane);
        }
        gRecorder->SelectBlockSize(track->GetSectorSize());
        gRecorder->PrepareToVerify();
        bool stoppedEarly = false;
        if (CompareTrack(track, startAddress, indicator.get(), stoppedEarly)) {
            result = 0;
            if (options.interactive) {
                TCFString message(kVerifyStrings, stoppedEarly ? kStoppedItem : kVerifiedItem);
                answer = DoDiscWrittenDLOG(options.afterWriteOption, message, false);
            }
        }
        gRecorder->SelectBlockSize(2048);
    } catch (const LException& e) {
        ErrorAlert(e);
        result = -1;
    }
    if (indicator) {
        StXTaskLevel taskLevel;
        indicator.reset();
    }
    return result;
}

// Every chunk the reader produces is compared, up to the track's last
// sector; a chunk that carries a read error of the contents cannot serve as
// the original and ends verification with that error.
bool CDisc::CompareTrack(CTrack* track, long startAddress, CProgressIndicator* progress, bool& stoppedEarly) {
    CDiscChunks* pool = CDiscChunks::cChunks;
    short blockSize = track->GetSectorSize();
    long total = track->GetNumSectors() - 1;
    // From here on the track belongs to the reader.
    auto* reader = new CTrackReader(track);
    StOwnChunk own(pool);
    reader->Resume();
    long position = 0;
    bool ok = true;
    while (ok && !stoppedEarly && position < total) {
        auto* chunk = static_cast<CChunk*>(pool->GetFullQueue()->Next(LXTimeStamp::sForever));
        short error = chunk->Error();
        long count = chunk->Filled();
        if (chunk->FirstSector() + chunk->Count() >= chunk->End()) --count;
        if (!error && count >= 1) {
            ok = VerifyChunk(chunk, own.Get(), startAddress + position, count, blockSize, progress);
            if (ok && fCancelVerification) stoppedEarly = AskToStop();
        }
        position += count;
        chunk->Clear();
        chunk->PopQueue();
        if (error) LException::Throw(error);
    }
    return ok;
}

// Alert 520: the first item stops verifying.
bool CDisc::AskToStop() {
    short item = UMessenger::PresentAlert(kStopVerifyingAlert, 1);
    fCancelVerification = false;
    return item == 1;
}

// Up to five reads of the blocks, in case a mismatch was a misread.
bool CDisc::VerifyChunk(CChunk* chunk, CChunk* own, long address, long count, short blockSize,
                        CProgressIndicator* progress) {
    long length = count * blockSize;
    for (int attempt = 1; attempt <= kMismatchAttempts; ++attempt) {
        if (!ReadBack(own, address, count, blockSize)) return false;
        if (attempt == 1 && progress) progress->UpdateProgress(count);
        long offset = FirstDifference(chunk->Sectors(), own->Sectors(), length);
        if (offset < 0) return true;
        if (attempt == kMismatchAttempts) {
            UMessenger::ParamText(TCFString(), TCFString::Int(offset % blockSize),
                                  TCFString::Int(address + offset / blockSize), TCFString());
            SysBeep(1);
            ReportFailure(kMismatchItem);
        }
    }
    return false;
}

// The whole run at once, once more on an error, then block by block to
// find the block that cannot be read.
bool CDisc::ReadBack(CChunk* own, long address, long count, short blockSize) {
    if (gRecorder->ReadBlocks(address, count, own->Sectors(), blockSize) == 0) return true;
    if (gRecorder->ReadBlocks(address, count, own->Sectors(), blockSize) == 0) return true;
    for (long i = 0; i < count; ++i) {
        if (gRecorder->ReadBlocks(address + i, 1, own->Sectors() + i * blockSize, blockSize) != 0) {
            UMessenger::ParamText(TCFString(), TCFString::Int(address + i), TCFString(), TCFString());
            ReportFailure(kUnreadableItem);
            return false;
        }
    }
    return true;
}
