// Test doubles of the write pipeline: contents of synthetic sectors, a
// recorder that keeps what it is given as a disc image and reads it back, a
// progress pane that records its calls, and a fixture with the thread
// library, the application, the bundle's resources and a scripted user.
#pragma once

#include "carbon/dialogs/InteractionPolicy.h"
#include "resources/Resources.h"
#include "src/disc/chunks/CChunk.h"
#include "src/disc/chunks/CDiscChunks.h"
#include "src/disc/chunks/CDiscReader.h"
#include "src/disc/tracks/CTrackReader.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSharedQueue.h"
#include "src/framework/core/CApplication.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/foundation/threads/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>
#include "tests/support/TestPaths.h"

namespace pipetest {

// The byte at offset of sector number sector of a synthetic track.
inline char PatternByte(long track, long sector, long offset) {
    return char((track * 53 + sector * 131 + offset * 7 + 1) & 0xFF);
}

// A content of numbered sectors that reads like a file: the first chunk
// starts from the beginning, every further one goes on where the last ended.
// A read that covers the failing sector answers the failure.
class SyntheticContent : public CTrackData {
public:
    SyntheticContent(long sectors, short sectorSize, long track = 1)
        : fSectors(sectors), fSectorSize(sectorSize), fTrack(track) {}
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return fSectors; }
    short GetSectorSize() override { return fSectorSize; }
    void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override {
        name = TCFString("Synthetic");
        info = TCFString();
        if (extra) *extra = TCFString();
    }
    OSErr ReadFirstSectors(char* buffer, long count) override {
        fNext = 0;
        return ReadSectors(buffer, count);
    }
    OSErr ReadSectors(char* buffer, long count) override {
        long first = fNext;
        fNext += count;
        if (fDelay) LXThreadSleep(fDelay);
        for (long s = 0; s < count; ++s)
            for (long i = 0; i < fSectorSize; ++i)
                buffer[s * fSectorSize + i] = PatternByte(fTrack, first + s, i);
        ++fReads;
        if (fFailingSector >= first && fFailingSector < first + count) return fFailure;
        return noErr;
    }

    long fSectors;
    short fSectorSize;
    long fTrack;
    long fNext = 0;
    long fFailingSector = -1;
    OSErr fFailure = -36;
    int fDelay = 0; // milliseconds a read takes
    std::atomic<int> fReads{0};
};

// A data track whose sectors have the content's size.
inline CTrack* AddSyntheticTrack(CDisc& disc, long sectors, short sectorSize = 2048, long number = 1) {
    auto* track = new CXATrack(new SyntheticContent(sectors, sectorSize, number));
    disc.AddTrack(track, 32000);
    return track;
}

inline SyntheticContent* ContentOf(CTrack* track) { return static_cast<SyntheticContent*>(track->GetTrackData()); }

// The sectors a synthetic track holds, packed by its sector size.
inline std::string TrackBytes(long track, long sectors, short sectorSize) {
    std::string bytes(size_t(sectors) * size_t(sectorSize), '\0');
    for (long s = 0; s < sectors; ++s)
        for (long i = 0; i < sectorSize; ++i)
            bytes[size_t(s * sectorSize + i)] = PatternByte(track, s, i);
    return bytes;
}

// A recorder whose medium is a disc image in memory. It consumes the pool
// as the drives do: one stream of the whole disc from a disc reader when it
// writes the disc at once, else one track reader per track. Block 0 is the
// first sector of track 1: the pregap of a disc written at once lies before.
class ImageRecorder : public FakeRecorder {
public:
    static constexpr long kPregap = 150;

    short WriteDisc(CDisc* disc, unsigned char close, unsigned char discAtOnce, CProgressIndicator* progress) override {
        fWrites++;
        fClosed = close;
        fWroteAtOnce = discAtOnce;
        if (discAtOnce) {
            fOrigin = kPregap;
            long sectors = disc->CalcDiscSize(true, false) + kPregap;
            CDiscReader::CreateDiscReader(disc, progress, false);
            Consume(sectors, progress);
        } else {
            fOrigin = 0;
            for (short i = 1; i <= disc->GetNumTracks(); ++i) {
                long sectors = 0;
                CTrackReader::CreateTrackReader(disc->NthTrack(i), progress, true, &sectors);
                Consume(sectors, progress);
            }
        }
        return fResult;
    }

    // Takes count sectors off the full queue, chunk by chunk, as a drive
    // writes them; a chunk's error ends the write.
    void Consume(long count, CProgressIndicator* progress) {
        LXSharedQueue* full = CDiscChunks::cChunks->GetFullQueue();
        for (long done = 0; done < count;) {
            auto* chunk = static_cast<CChunk*>(full->Next(LXTimeStamp::sForever));
            short error = chunk->Error();
            long filled = chunk->Filled();
            short size = chunk->SectorSize();
            {
                std::lock_guard<std::mutex> lock(fLock);
                for (long s = 0; s < filled; ++s)
                    fSectors.emplace_back(chunk->Sectors() + s * size, size_t(size));
                fChunkSizes.push_back(filled);
            }
            done += filled;
            chunk->Clear();
            chunk->PopQueue();
            if (error) LException::Throw(error);
            if (progress) progress->UpdateProgress(filled);
        }
    }

    short ReadBlocks(long start, long count, char* buffer, short blockSize) override {
        std::lock_guard<std::mutex> lock(fLock);
        if (!fCanReadBack) return -50;
        for (long b = 0; b < count; ++b) {
            long address = start + b;
            fReads.push_back(address);
            long index = address + fOrigin;
            if (address == fUnreadableBlock || index < 0 || index >= long(fSectors.size())) return -36;
            const std::string& sector = fSectors[size_t(index)];
            std::memset(buffer + b * blockSize, 0, size_t(blockSize));
            std::memcpy(buffer + b * blockSize, sector.data(), std::min(sector.size(), size_t(blockSize)));
            if (address == fCorruptBlock) buffer[b * blockSize + fCorruptOffset] ^= 0x5A;
        }
        return 0;
    }

    short PrepareToVerify() override {
        fPreparedToVerify = true;
        return 0;
    }

    long ReadsOf(long address) {
        std::lock_guard<std::mutex> lock(fLock);
        return long(std::count(fReads.begin(), fReads.end(), address));
    }
    // The image from block first on, count sectors, packed.
    std::string Image(long first, long count) {
        std::lock_guard<std::mutex> lock(fLock);
        std::string bytes;
        for (long i = first + fOrigin; i < first + fOrigin + count && i < long(fSectors.size()); ++i)
            bytes += fSectors[size_t(i)];
        return bytes;
    }
    long SectorCount() {
        std::lock_guard<std::mutex> lock(fLock);
        return long(fSectors.size());
    }
    void SetDriveless(bool driveless) { fDriveless = driveless; }
    void SetCanRead(bool canRead) { fCanRead = canRead; }

    std::mutex fLock;
    std::vector<std::string> fSectors;
    std::vector<long> fChunkSizes;
    std::vector<long> fReads;
    long fOrigin = 0;
    long fCorruptBlock = -1000;
    long fCorruptOffset = 0;
    long fUnreadableBlock = -1000;
    bool fCanReadBack = true;
    short fResult = 0;
    int fWrites = 0;
    bool fClosed = false;
    bool fWroteAtOnce = false;
    bool fPreparedToVerify = false;
};

// A progress display that records what it is told (on the main thread, by
// the thread-safe relay); it cancels at the first cancel check when asked.
class RecordingPane : public CProgressIndicator {
public:
    void CheckCancelCondition() override {
        if (fCancel) LException::Throw(1);
    }
    void SetTotalToDo(long total) override { fTotals.push_back(total); }
    void UpdateProgress(long amount) override { fProgress += amount; }
    void SetTimer(long value) override { fTimers.push_back(value); }
    void SetString(const TCFString& text) override { fTexts.push_back(text); }

    std::atomic<bool> fCancel{false};
    std::vector<long> fTotals;
    std::vector<long> fTimers;
    std::vector<TCFString> fTexts;
    long fProgress = 0;
};

// Records every alert and note shown.
class AlertLog : public InteractionObserver {
public:
    void AlertAnswered(const AlertRequest& alert, SInt16) override {
        std::lock_guard<std::mutex> lock(fLock);
        fShown.push_back(alert);
    }
    std::vector<AlertRequest> Shown() {
        std::lock_guard<std::mutex> lock(fLock);
        return fShown;
    }
    bool AnyTextContains(const std::string& part) {
        for (const AlertRequest& alert : Shown())
            for (const std::string& text : alert.texts)
                if (text.find(part) != std::string::npos) return true;
        return false;
    }
    bool Showed(SInt16 alertID) {
        for (const AlertRequest& alert : Shown())
            if (alert.alertID == alertID) return true;
        return false;
    }

private:
    std::mutex fLock;
    std::vector<AlertRequest> fShown;
};

// A disc type of synthetic data tracks whose disc-written dialog answers
// from a script and keeps the messages it was given.
class PipelineDisc : public TestDisc {
public:
    long DoDiscWrittenDLOG(long option, const TCFString& message, bool offer) override {
        fDialogMessages.push_back(message);
        fDialogOffers.push_back(offer);
        fDialogOptions.push_back(option);
        long answer = fDialogAnswers.empty() ? 2 : fDialogAnswers.front();
        if (!fDialogAnswers.empty()) fDialogAnswers.erase(fDialogAnswers.begin());
        return answer;
    }
    std::vector<long> fDialogAnswers;
    std::vector<TCFString> fDialogMessages;
    std::vector<bool> fDialogOffers;
    std::vector<long> fDialogOptions;
};

// The thread library once per process, with the test thread as the main
// thread; per test: an application, the bundle's resources, a recorder,
// preferences and a scripted user whose alerts are logged.
class PipelineTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        gPrefs = &fPrefs;
        gRecorder = &fRecorder;
        fRecorder.fFree = 400000;
        fLiveThreads = threadtest::LiveThreads();
    }
    void TearDown() override {
        // Ended threads are joined at the main thread's next yield; one left
        // unjoined at exit counts as a leak under ThreadSanitizer.
        EXPECT_TRUE(NoThreadLeft()) << "threads left running";
        LXThreadYield();
        gRecorder = nullptr;
        gPrefs = nullptr;
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
    }

    bool NoThreadLeft() {
        return threadtest::WaitUntil([&] { return threadtest::LiveThreads() == fLiveThreads; });
    }

    CApplication fApplication;
    short fResources = -1;
    ScriptedPolicy fUser;
    AlertLog fAlerts;
    TestPrefs fPrefs;
    ImageRecorder fRecorder;
    SInt32 fLiveThreads = 0;
};

} // namespace pipetest
