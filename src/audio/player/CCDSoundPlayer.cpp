/*
 * Plays 16-bit stereo sectors from a CSoundData through a Sound Manager channel. A reader thread
 * fills the sound buffers ahead from fFillPosition, while the channel's callback copies one sector
 * at a time from fPosition into a sound header and queues it. The ready flag of a buffer says
 * whose turn it is: the reader writes only while it is clear, the channel reads only while it is
 * set. StopPlaying brings both sides to rest and has to run before the source, position or channel
 * changes. The channel's side also gathers peak levels, which PlayerTime passes to the meters.
 */
#include "src/audio/player/CCDSoundPlayer.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "src/audio/player/CPlayerThread.h"
#include "src/audio/player/CSoundData.h"
#include "src/audio/player/CVUMeter.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

namespace {

// Header and samples are one allocation, with room for a sector in the trailing sampleArea.
constexpr long kHeaderBytes = long(offsetof(ExtSoundHeader, sampleArea)) + CCDSoundPlayer::kSectorBytes;
constexpr UInt32 kRate44100 = 0xAC440000; // 44100.0 as 16.16
constexpr UInt8 kBaseFrequency = 60;
constexpr SInt32 kNilPointer = 'nilP';

// A tick is a sixtieth of a second, so steps are at least a sixth of a second apart and a scan
// turns fast after two seconds.
constexpr unsigned long kStepTicks = 10;      // a step closer to the last move is ignored
constexpr unsigned long kScanGapTicks = 20;   // a longer gap ends the scan
constexpr unsigned long kScanMoveTicks = 9;   // moves while playing are further apart than this
constexpr unsigned long kFastScanTicks = 120; // a scan held this long goes fast
constexpr long kPlayingMove = 65;
constexpr long kFastPlayingMove = 260;
// Moves while playing make up for the sectors heard in between.
constexpr long kHeardPerMove = 13;

// Waits in time, not ticks: the tick clock may be a virtual one that only
// moves when told. 300 ticks for the first buffer, 60 for the reader to rest.
constexpr SInt64 kFirstBufferWaitMilliseconds = 5000;
constexpr SInt64 kReaderRestWaitMilliseconds = 1000;

constexpr short kFullScaleRun = 5; // longer runs of full-scale samples clip
constexpr short kRunKeptOver = 6;  // a counter past this keeps its run

short Magnitude(SInt16 sample) {
    return sample < 0 ? short(-sample) : sample; // -32768 stays negative: no peak
}

SInt16 BigEndianSample(const char* bytes) {
    // The UInt8 casts keep a negative char from spreading its sign into the high byte.
    return SInt16(UInt16((UInt8(bytes[0]) << 8) | UInt8(bytes[1])));
}

// An ordinary sample ends a short run, but a count of seven or more stays until VUMeterTime zeroes
// it, so a clip in the middle of a sector is not lost.
void CountRun(short& run, SInt16 sample) {
    if (sample == 32767 || sample == -32768)
        ++run;
    else if (run <= kRunKeptOver)
        run = 0;
}

} // namespace

CCDSoundPlayer::CCDSoundPlayer(CSoundData* data, unsigned char owns, ComponentRecord* component)
    : fData(data), fOwnsData(owns != 0), fComponent(component) {
    try {
        AllocateSoundStuff();
    } catch (...) {
        // The destructor does not run when a constructor throws, so whatever was already made is
        // released here, and owned data with it.
        ReleaseSoundStuff();
        if (fOwnsData) delete fData;
        throw;
    }
}

CCDSoundPlayer::~CCDSoundPlayer() {
    // The reader and the channel have to be gone before the data they draw on is deleted.
    StopPlaying();
    ReleaseSoundStuff();
    if (fOwnsData) delete fData;
}

// ---- Sound resources

void CCDSoundPlayer::AllocateSoundStuff() {
    // Each piece goes into its field as soon as it exists, so that ReleaseSoundStuff can clear up
    // after a throw halfway.
    for (auto& header : fHeaders) {
        header = reinterpret_cast<ExtSoundHeader*>(NewPtrClear(kHeaderBytes));
        if (!header) LException::Throw(kNilPointer);
        header->samplePtr = reinterpret_cast<Ptr>(header->sampleArea);
        header->numChannels = 2;
        header->sampleRate = kRate44100;
        header->encode = extSH;
        header->baseFrequency = kBaseFrequency;
        header->numFrames = kFramesPerSector;
        header->sampleSize = 16;
    }
    for (auto& buffer : fBuffers) {
        buffer = new (std::nothrow) tSoundBuffer;
        if (!buffer) LException::Throw(kNilPointer);
    }
    fBufferSize = kMaxBufferSectors;
    fCallBack = NewSndCallBackUPP(SoundCallBackProc);
    OSErr err = fComponent ? SndNewChannel(&fChannel, kUseOptionalOutputDevice, long(fComponent), fCallBack)
                           : SndNewChannel(&fChannel, sampledSynth, 0, fCallBack);
    if (err != noErr) {
        fChannel = nullptr;
        LException::Throw(err);
    }
    // The reader comes last because it works on the buffers made above.
    fThread.store(new CPlayerThread(this));
}

// Each pointer is tested and then cleared, so this also works on a half-built set or when called
// twice.
void CCDSoundPlayer::ReleaseSoundStuff() {
    // The channel and the reader go first: they use the headers and buffers.
    if (fChannel) SndDisposeChannel(fChannel, false);
    fChannel = nullptr;
    if (fCallBack) DisposeSndCallBackUPP(fCallBack);
    fCallBack = nullptr;
    EndPlayerThread();
    for (auto& header : fHeaders) {
        if (header) DisposePtr(reinterpret_cast<Ptr>(header));
        header = nullptr;
    }
    for (auto& buffer : fBuffers) {
        delete buffer;
        buffer = nullptr;
    }
    for (CVUMeter* meter : fMeters)
        meter->ResetVUMeter();
}

// The thread may be ending by itself: under the critical lock it either has
// told us so already, or it is still registered and can be killed.
void CCDSoundPlayer::EndPlayerThread() {
    LXThread::EnterCritical();
    // Taking the pointer out also makes a later PlayerThreadEnded from this thread do nothing.
    CPlayerThread* thread = fThread.exchange(nullptr);
    if (!thread) {
        LXThread::ExitCritical();
        return;
    }
    thread->DetachPlayer();
    // Delete lets the critical lock go, whatever it answers.
    if (LXThread* running = thread->GetThread()) {
        running->Delete(1, true);
        return;
    }
    LXThread::ExitCritical();
}

// The channel is bound to its output device, so a change means building everything anew. The
// position is kept, but playing does not start again by itself.
void CCDSoundPlayer::UseSoundOutComponent(ComponentRecord* component) {
    if (component == fComponent) return;
    StopPlaying();
    ReleaseSoundStuff();
    fComponent = component;
    AllocateSoundStuff();
}

// Zero asks for the largest size. A new size counts from the next buffer the reader fills.
void CCDSoundPlayer::SetBufferSize(unsigned long sectors) {
    if (sectors > kMaxBufferSectors) LException::Throw(paramErr);
    fBufferSize = sectors == 0 ? kMaxBufferSectors : sectors;
}

// ---- Source and position

void CCDSoundPlayer::SetSoundData(CSoundData* data, unsigned char owns) {
    StopPlaying();
    // Setting the same data again must not delete it.
    if (fOwnsData && data != fData) delete fData;
    fData = data;
    fOwnsData = owns != 0;
    long length = GetNumFrames();
    if (fPosition.load() > length) fPosition.store(length);
}

long CCDSoundPlayer::GetNumFrames() {
    return fData ? fData->GetNumSectors() : 0;
}

void CCDSoundPlayer::SetFramePosition(long sector) {
    if (!fData) return;
    fAllRead.store(false);
    // This is true for a paused player as well, so after a jump it plays on from the new place.
    bool wasPlaying = fPlaying.load();
    StopPlaying();
    fPosition.store(std::min(sector, GetNumFrames()));
    if (wasPlaying) StartPlaying();
}

// ---- Playing

Boolean CCDSoundPlayer::IsPlaying() {
    return fPlaying.load() && !fPaused.load();
}

// Tells the natural end from a stop or a pause, both of which clear fAllRead.
Boolean CCDSoundPlayer::DonePlaying() {
    return fAllRead.load() && !fPlaying.load() && !fPaused.load() && fPosition.load() >= GetNumFrames();
}

void CCDSoundPlayer::StartPlaying() {
    if (!fData || !fChannel || IsPlaying()) return;
    if (fPaused.load()) {
        ResumePlaying();
        return;
    }
    if (fPosition.load() >= GetNumFrames()) return;
    try {
        // This has to be set before the reader is woken, since PlayerThreadTime suspends the
        // thread again when it finds the flag clear.
        fPlaying.store(true);
        fPaused.store(false);
        // Source, fill position and play position have to agree before the first read, because the
        // reader only goes forward from here.
        fData->SeekToSector(fPosition.load());
        fFillPosition = fPosition.load();
        ResetBuffers();
        if (!fThread.load()) fThread.store(new CPlayerThread(this));
        WaitForFirstBuffer();
        // Each header is queued once; from then on its own callback refills and queues it again.
        for (short i = 0; i < kBufferCount; ++i)
            QueueFrameBuffer(i);
    } catch (...) {
        fPlaying.store(false);
    }
}

// The reader is resumed again while we wait: a resume that reached it just
// before it suspended itself would otherwise be lost.
void CCDSoundPlayer::WaitForFirstBuffer() {
    LXTimeStamp deadline = LXTimeStamp::FromNowMilliseconds(kFirstBufferWaitMilliseconds);
    while (!OneBufferIsReady() && LXTimeStamp::CurrentTime() < deadline) {
        if (CPlayerThread* thread = fThread.load()) thread->Resume();
        LXThreadSleep(1);
    }
}

void CCDSoundPlayer::StopPlaying() {
    // Clearing the flag first keeps a late callback from queuing another sector and sends the
    // reader to its suspend.
    fPlaying.store(false);
    if (fChannel) {
        if (fPaused.load()) {
            SndCommand flush{flushCmd, 0, 0};
            SndDoImmediate(fChannel, &flush);
            // A paused channel has to be let go again so it can run out, since WaitForChannelIdle
            // has no deadline.
            ResumePlaying();
        } else {
            SndCommand quiet{quietCmd, 0, 0};
            SndCommand flush{flushCmd, 0, 0};
            SndDoImmediate(fChannel, &quiet);
            SndDoImmediate(fChannel, &flush);
        }
    }
    fAllRead.store(false);
    WaitForChannelIdle();
    WaitForThreadSuspended();
}

void CCDSoundPlayer::WaitForChannelIdle() {
    if (!fChannel) return;
    for (;;) {
        SCStatus status{};
        if (SndChannelStatus(fChannel, short(sizeof status), &status) != noErr || !status.scChannelBusy) return;
        LXThreadSleep(1);
    }
}

void CCDSoundPlayer::WaitForThreadSuspended() {
    LXTimeStamp deadline = LXTimeStamp::FromNowMilliseconds(kReaderRestWaitMilliseconds);
    for (;;) {
        // EndPlayerThread takes the thread away under this same lock, so it cannot vanish between
        // the load and the look at its state.
        LXThread::EnterCritical();
        CPlayerThread* thread = fThread.load();
        bool resting = !thread || !thread->GetThread() || thread->GetThread()->GetState() == LXThread::kSuspended;
        LXThread::ExitCritical();
        if (resting || !(LXTimeStamp::CurrentTime() < deadline)) return;
        LXThreadYield();
        LXThreadSleep(1);
    }
}

void CCDSoundPlayer::PausePlaying() {
    fAllRead.store(false);
    if (!fPlaying.load() || fPaused.load() || !fChannel) return;
    SndCommand pause{pauseCmd, 0, 0};
    SndDoImmediate(fChannel, &pause);
    // fPlaying stays true during a pause, so the reader keeps filling empty buffers.
    fPaused.store(true);
}

void CCDSoundPlayer::ResumePlaying() {
    if (!fPaused.load() || !fChannel) return;
    SndCommand resume{resumeCmd, 0, 0};
    SndDoImmediate(fChannel, &resume);
    fPaused.store(false);
}

// ---- Stepping and scanning

void CCDSoundPlayer::Step(short direction) {
    unsigned long now = TickCount();
    if (fMoved && now - fLastMoveTick < kStepTicks) return;
    // Direction 1 goes back one sector; any other value goes forward.
    SetFramePosition(GetFramePosition() + (direction == 1 ? -1 : 1));
    fMoved = true;
    fLastMoveTick = now;
}

// Meant to be called again and again while a scan is held. A move is made only when one is due,
// but the meters are served each time.
void CCDSoundPlayer::Scan(short direction) {
    unsigned long now = TickCount();
    bool newScan = !fMoved || now - fLastMoveTick > kScanGapTicks;
    if (newScan) fScanStartTick = now;
    unsigned long sinceMove = newScan ? 1 : now - fLastMoveTick;
    bool playing = fPlaying.load();
    bool due = newScan || sinceMove > kScanMoveTicks || (!playing && sinceMove > 0);
    if (due) {
        bool fast = now - fScanStartTick >= kFastScanTicks;
        bool backward = direction == 1;
        long move;
        if (playing) {
            long base = fast ? kFastPlayingMove : kPlayingMove;
            move = backward ? -(base + kHeardPerMove) : base - kHeardPerMove;
        } else {
            // Turns ticks into sectors, 75 to every 60, rounded, then speeds them up. Ten ticks
            // give 780 / 60 = 13 sectors, so 65 or, when fast, 260, the same as while playing. A
            // new scan counts as one tick and moves 5.
            long sectors = (long(sinceMove) * 75 + 30) / 60 * (fast ? 20 : 5);
            move = backward ? -sectors : sectors;
        }
        long target = GetFramePosition() + move;
        // Stopping first means that SetFramePosition finds nothing playing and does not start
        // again past either end.
        if (target < 0 || target > GetNumFrames()) StopPlaying();
        SetFramePosition(std::max(target, 0L));
        fMoved = true;
        fLastMoveTick = now;
    }
    PlayerTime();
}

void CCDSoundPlayer::PlayerTime() {
    VUMeterTime();
    if (fMoved && TickCount() - fLastMoveTick > kScanGapTicks) fMoved = false;
    LXThreadYield();
}

// ---- The reader thread

void CCDSoundPlayer::PlayerThreadTime() {
    LXThread* self = LXThread::GetCurrentThread();
    if (fPlaying.load()) {
        CheckAllBuffers();
        // With all buffers full the reader can rest longer; with one empty it comes back after a
        // millisecond.
        SInt64 pause = AllBuffersAreReady() ? 5 : 1;
        if (fPlaying.load()) {
            if (self) self->Sleep(LXTimeStamp::FromNowMilliseconds(pause));
            return;
        }
    }
    if (self) self->Suspend();
}

void CCDSoundPlayer::CheckAllBuffers() {
    for (int i = 0; i < kBufferCount && fPlaying.load(); ++i)
        CheckBuffer(i);
}

void CCDSoundPlayer::CheckBuffer(int index) {
    tSoundBuffer* buffer = fBuffers[index];
    if (!buffer || buffer->ready.load(std::memory_order_acquire)) return;
    // The last buffer of the source may be shorter than the rest.
    long count = std::min(long(fBufferSize.load()), GetNumFrames() - fFillPosition);
    if (count <= 0) {
        fAllRead.store(true);
        return;
    }
    fAllRead.store(false);
    try {
        fData->ReadSectors(buffer->data, static_cast<unsigned long>(count));
    } catch (const LException& failure) {
        if (failure.GetErrorCode() == 1) throw;
        // A sector that cannot be read leaves the buffer empty; playing runs
        // dry there. The exception gave the task level back as it went.
        return;
    } catch (...) {
        return;
    }
    buffer->firstSector = fFillPosition;
    buffer->endSector = fFillPosition + count;
    fFillPosition += count;
    // Set last, with release order, so that the channel's side sees the samples and sector range
    // complete once it sees the flag.
    buffer->ready.store(true, std::memory_order_release);
}

Boolean CCDSoundPlayer::AllBuffersAreReady() {
    for (tSoundBuffer* buffer : fBuffers)
        if (!buffer || !buffer->ready.load(std::memory_order_acquire)) return false;
    return true;
}

Boolean CCDSoundPlayer::OneBufferIsReady() {
    for (tSoundBuffer* buffer : fBuffers)
        if (buffer && buffer->ready.load(std::memory_order_acquire)) return true;
    return false;
}

void CCDSoundPlayer::ResetBuffers() {
    for (tSoundBuffer* buffer : fBuffers)
        if (buffer) buffer->ready.store(false, std::memory_order_release);
}

void CCDSoundPlayer::PlayerThreadEnded(CPlayerThread* thread) {
    CPlayerThread* expected = thread;
    // Clears the field only if it still holds this thread; a newer reader stays registered.
    fThread.compare_exchange_strong(expected, nullptr);
}

// ---- The channel's side

void CCDSoundPlayer::FetchNextFrame(char* sectorArea) {
    long position = fPosition.load();
    for (tSoundBuffer* buffer : fBuffers) {
        if (!buffer || !buffer->ready.load(std::memory_order_acquire)) continue;
        // Buffers are picked by the sectors they hold, not by their order. One holding 100 to 119
        // serves position 119 from offset 19 and is then given back.
        if (position < buffer->firstSector || position >= buffer->endSector) continue;
        std::memcpy(sectorArea, buffer->data + (position - buffer->firstSector) * kSectorBytes, kSectorBytes);
        fPosition.store(position + 1);
        if (position + 1 >= buffer->endSector) buffer->ready.store(false, std::memory_order_release);
        return;
    }
    // No buffer has the sector, either at the end or because the reader fell behind. Both play one
    // sector of silence and end playing.
    std::memset(sectorArea, 0, kSectorBytes);
    fPlaying.store(false);
}

void CCDSoundPlayer::QueueFrameBuffer(short index) {
    // StartPlaying and the channel's callback can both get here, and they share fPosition.
    std::lock_guard<std::mutex> lock(fQueueLock);
    if (!fPlaying.load()) return;
    ExtSoundHeader* header = fHeaders[index];
    char* area = reinterpret_cast<char*>(header->sampleArea);
    FetchNextFrame(area);
    AccumulateVUMeterInfo(area);
    SndCommand play{bufferCmd, 0, long(header)};
    OSErr err = SndDoCommand(fChannel, &play, false);
    if (err == noErr) {
        // Queued behind the sound, so it arrives when this header has been played and may be
        // filled again.
        SndCommand callBack{callBackCmd, index, long(this)};
        err = SndDoCommand(fChannel, &callBack, false);
    }
    if (err != noErr) LException::Throw(err);
}

// Runs on the channel's thread; nothing may escape into it.
void CCDSoundPlayer::SoundCallBackProc(SndChannelPtr, SndCommand* command) {
    auto* player = reinterpret_cast<CCDSoundPlayer*>(command->param2);
    try {
        player->QueueFrameBuffer(command->param1);
    } catch (...) {
        player->fPlaying.store(false);
    }
}

// ---- Level meters

void CCDSoundPlayer::AddVUMeter(CVUMeter* meter) {
    if (!meter || std::find(fMeters.begin(), fMeters.end(), meter) != fMeters.end()) return;
    fMeters.push_back(meter);
    // Only the flag needs the lock, because the channel's side does not touch the list itself.
    std::lock_guard<std::mutex> lock(fMeterLock);
    fMetersExist = true;
}

void CCDSoundPlayer::RemoveVUMeter(CVUMeter* meter) {
    fMeters.erase(std::remove(fMeters.begin(), fMeters.end(), meter), fMeters.end());
    std::lock_guard<std::mutex> lock(fMeterLock);
    fMetersExist = !fMeters.empty();
}

void CCDSoundPlayer::AccumulateVUMeterInfo(const char* sector) {
    std::lock_guard<std::mutex> lock(fMeterLock);
    if (!fMetersExist) return;
    for (long frame = 0; frame < kFramesPerSector; ++frame) {
        SInt16 left = BigEndianSample(sector + frame * 4);
        SInt16 right = BigEndianSample(sector + frame * 4 + 2);
        fLeftPeak = std::max(fLeftPeak, Magnitude(left));
        fRightPeak = std::max(fRightPeak, Magnitude(right));
        CountRun(fLeftRun, left);
        CountRun(fRightRun, right);
    }
    fHaveNews = true;
}

void CCDSoundPlayer::VUMeterTime() {
    short left, right;
    bool leftClipped, rightClipped;
    {
        std::lock_guard<std::mutex> lock(fMeterLock);
        // A level of -1 tells the meters that no sector has been queued since the last call.
        left = fHaveNews ? fLeftPeak : short(-1);
        right = fHaveNews ? fRightPeak : short(-1);
        leftClipped = fLeftRun > kFullScaleRun;
        rightClipped = fRightRun > kFullScaleRun;
        fLeftPeak = fRightPeak = fLeftRun = fRightRun = 0;
        fHaveNews = false;
    }
    // The meters are called after the lock is released, so slow drawing cannot hold up the
    // channel.
    for (CVUMeter* meter : fMeters)
        meter->UpdateVUMeter(left, right, leftClipped, rightClipped);
}
