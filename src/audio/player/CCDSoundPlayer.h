// Plays CD audio for preview. A reader thread fills four data buffers of up
// to 20 sectors from the sound source; the sound channel plays one sector at
// a time from four queued sound headers, and each header, when the channel
// reaches its callback, is filled with the next sector and queued again. The
// player pauses and resumes, moves by sector, steps, scans, plays through a
// chosen output and feeds level meters.
//
// Three agents share it: the main thread (commands and idle time), the
// reader thread and the channel's callback. A data buffer's ready flag is the
// hand-off between the last two: the reader fills only empty buffers and
// sets the flag last; the callback takes sectors only from ready buffers and
// clears the flag when it has taken the last one.
#pragma once

#include "base/MacTypes.h"
#include "sound/Sound.h"

#include <atomic>
#include <mutex>
#include <vector>

class CPlayerThread;
class CSoundData;
class CVUMeter;
struct ComponentRecord;

class CCDSoundPlayer {
public:
    static constexpr long kSectorBytes = 2352;
    static constexpr long kFramesPerSector = 588;
    static constexpr int kBufferCount = 4;
    static constexpr unsigned long kMaxBufferSectors = 20;

    // Positions count sectors; owns: the player deletes the source. A
    // subclass stops the player in its own destructor: the reader thread and
    // the channel's callback call virtual operations until then.
    CCDSoundPlayer(CSoundData* data, unsigned char owns, ComponentRecord* component);
    CCDSoundPlayer(const CCDSoundPlayer&) = delete;
    CCDSoundPlayer& operator=(const CCDSoundPlayer&) = delete;
    virtual ~CCDSoundPlayer();

    // Null for the default output.
    virtual void UseSoundOutComponent(ComponentRecord* component);
    virtual void SetSoundData(CSoundData* data, unsigned char owns);
    virtual CSoundData* GetSoundData() { return fData; }
    virtual void AddVUMeter(CVUMeter* meter);
    virtual void RemoveVUMeter(CVUMeter* meter);
    virtual void StartPlaying();
    virtual void StopPlaying();
    virtual Boolean IsPlaying();
    virtual Boolean DonePlaying();
    virtual void PausePlaying();
    virtual void ResumePlaying();
    virtual Boolean IsPaused() { return fPaused.load(); }
    virtual void SetFramePosition(long sector);
    virtual long GetFramePosition() { return fPosition.load(); }
    virtual long GetNumFrames();
    // Idle time of the main thread: meters, the end of a scan, the workers' turn.
    virtual void PlayerTime();
    // direction 1 is backward, anything else forward.
    virtual void Scan(short direction);
    virtual void Step(short direction);
    // Sectors per fill, 1..20; 0 means 20; more throws -50.
    virtual void SetBufferSize(unsigned long sectors);
    // One round of the reader thread.
    virtual void PlayerThreadTime();
    virtual void AllocateSoundStuff();
    virtual void ReleaseSoundStuff();
    virtual void CheckBuffer(int index);
    virtual void CheckAllBuffers();
    virtual Boolean AllBuffersAreReady();
    virtual Boolean OneBufferIsReady();
    virtual void FetchNextFrame(char* sectorArea);
    virtual void QueueFrameBuffer(short index);
    virtual void AccumulateVUMeterInfo(const char* sector);
    virtual void VUMeterTime();

    unsigned long GetBufferSize() const { return fBufferSize; }

    // Called by the reader thread as it ends.
    void PlayerThreadEnded(CPlayerThread* thread);

protected:
    struct tSoundBuffer {
        std::atomic<bool> ready{false};
        long firstSector = 0;
        long endSector = 0; // exclusive
        char data[kMaxBufferSectors * kSectorBytes];
    };

    static void SoundCallBackProc(SndChannelPtr channel, SndCommand* command);

    void ResetBuffers();
    void WaitForFirstBuffer();
    void WaitForChannelIdle();
    void WaitForThreadSuspended();
    void EndPlayerThread();

    CSoundData* fData = nullptr;
    bool fOwnsData = false;
    std::atomic<bool> fPlaying{false};
    std::atomic<bool> fPaused{false};
    std::atomic<bool> fAllRead{false};
    std::atomic<long> fPosition{0};
    long fFillPosition = 0;
    std::atomic<unsigned long> fBufferSize{kMaxBufferSectors};

    ExtSoundHeader* fHeaders[kBufferCount] = {};
    tSoundBuffer* fBuffers[kBufferCount] = {};
    SndChannelPtr fChannel = nullptr;
    SndCallBackUPP fCallBack = nullptr;
    ComponentRecord* fComponent = nullptr;
    std::atomic<CPlayerThread*> fThread{nullptr};
    // Starting queues the headers while the callbacks of the first ones may
    // already re-queue theirs: taking a sector and queuing it go together.
    std::mutex fQueueLock;

    std::vector<CVUMeter*> fMeters;
    std::mutex fMeterLock; // the meters' accumulated state, shared with the callback
    bool fMetersExist = false;
    bool fHaveNews = false;
    short fLeftPeak = 0;
    short fRightPeak = 0;
    short fLeftRun = 0;
    short fRightRun = 0;

    bool fMoved = false; // a step or scan move happened and is still remembered
    unsigned long fLastMoveTick = 0;
    unsigned long fScanStartTick = 0;
};
