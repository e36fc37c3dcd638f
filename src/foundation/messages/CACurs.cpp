/*
 * Animates a busy cursor from a timer task. IACurs loads the frames into the object; StartSpinning
 * copies them into one shared state and primes the task, which steps through them or shows the
 * system's wait cursor; StopSpinning undoes both. Only one set is installed at a time, and the
 * state's lock guards it. Frames must be loaded before StartSpinning, or it falls back to a still
 * or system cursor.
 */
#include "src/foundation/messages/CACurs.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/UCarbon.h"

#include <atomic>
#include <mutex>

CACurs* gACurs = nullptr;
CursHandle gWatchCursor = nullptr;

namespace {

// Running back down adds all but the two end frames: 21 + 19 = 40, which just fills kMaxFrames.
constexpr short kMaxFramesBeforePingPong = 21;
constexpr long kFrameDelayMilliseconds = 50;
// Approximate: a tick is about 16.7 milliseconds, so a delay of 60 ticks becomes 960 milliseconds.
constexpr long kMillisecondsPerTick = 16;
// 'acur': frame count, 16 bits not read, then 4 bytes a frame.
constexpr Size kAcurHeaderSize = 4;
constexpr Size kAcurFrameSize = 4;

// The installed set, shared with the timer task.
struct SpinState {
    // Recursive because StartSpinning and the destructor call StopSpinning while they hold it.
    std::recursive_mutex lock;
    CACurs* installed = nullptr;
    CursHandle cursors[CACurs::kMaxFrames] = {};
    long delay = 0;
    short count = 0;
    short next = 0;
    TMTask task{};
    std::atomic<bool> inTask{false};
};

// Allocated once and not deleted, so it still exists for a timer task or a destructor that runs
// during program exit.
SpinState& State() {
    static SpinState* sState = new SpinState;
    return *sState;
}

std::atomic<bool> sWaitCursorShowing{false};

CursHandle LoadFrame(short cursorID) {
    CursHandle cursor = GetCursor(cursorID);
    if (!cursor) {
        OSErr err = ResError();
        LException::Throw(err ? err : resNotFound);
    }
    // The timer task dereferences the handle later, so the frame must be neither purged nor moved.
    HNoPurge(reinterpret_cast<Handle>(cursor));
    HLockHi(reinterpret_cast<Handle>(cursor));
    return cursor;
}

} // namespace

CACurs::~CACurs() {
    SpinState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    // Another set that is spinning is left alone.
    if (state.installed == this) StopSpinning();
}

void CACurs::IACurs(short acurID, bool pingPong) {
    State().task.tmAddr = &CACurs::TheTask;
    Handle acur = GetResource('acur', acurID);
    if (!acur) {
        OSErr err = ResError();
        LException::Throw(err ? err : resNotFound);
    }
    Size size = GetHandleSize(acur);
    short count = size >= 2 ? short(ReadBE16(*acur)) : 0;
    if (count < 0 || count > kMaxFramesBeforePingPong ||
        Size(kAcurHeaderSize + count * kAcurFrameSize) > size)
        LException::Throw(resNotFound);
    // The resource is dereferenced anew for each frame, as loading a cursor may move the unlocked
    // block.
    for (short i = 0; i < count; ++i)
        fCursors[i] = LoadFrame(short(ReadBE16(*acur + kAcurHeaderSize + i * kAcurFrameSize)));
    ReleaseResource(acur);
    // A single frame has nothing to animate and counts as none.
    if (count == 1) count = 0;
    if (pingPong) {
        short frames = count;
        // Four frames 0 1 2 3 gain 2 1, six in all; with two or none the loop adds nothing.
        for (short i = short(frames - 2); i >= 1; --i)
            fCursors[count++] = fCursors[i];
    }
    fFrameCount = count;
    fDelayMilliseconds = kFrameDelayMilliseconds;
}

void CACurs::StartSpinning(long delayTicks) {
    SpinState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    if (state.installed == this) return;
    if (state.installed) StopSpinning();
    // Nothing is installed on this path, so IsSpinning stays false.
    if (fFrameCount == 0) {
        if (UCarbon::RunningOnX())
            StartQDWaitCursor();
        else if (gWatchCursor)
            SetCursor(*gWatchCursor);
        return;
    }
    std::copy(fCursors, fCursors + kMaxFrames, state.cursors);
    state.delay = fDelayMilliseconds;
    state.count = fFrameCount;
    state.next = 0;
    state.task.tmAddr = &CACurs::TheTask;
    InsTime(&state.task);
    PrimeTime(&state.task, delayTicks * kMillisecondsPerTick);
    state.installed = this;
}

void CACurs::StopSpinning() {
    SpinState& state = State();
    {
        std::lock_guard<std::recursive_mutex> lock(state.lock);
        if (state.installed) {
            state.installed = nullptr;
            RmvTime(&state.task);
            InitCursor();
        }
    }
    // Outside the test above, since the wait cursor can be showing with no set installed.
    StopQDWaitCursor();
}

bool CACurs::IsSpinning() {
    SpinState& state = State();
    std::lock_guard<std::recursive_mutex> lock(state.lock);
    return state.installed != nullptr;
}

void CACurs::TheTask(TMTaskPtr task) {
    SpinState& state = State();
    if (state.inTask.exchange(true)) return;
    // A timer task must not wait: if the lock is taken, this run does nothing.
    std::unique_lock<std::recursive_mutex> lock(state.lock, std::try_to_lock);
    if (lock.owns_lock() && state.installed) {
        if (UCarbon::RunningOnX()) {
            // The task is not primed again here, so it runs once per start.
            StartQDWaitCursor();
        } else {
            if (state.next >= state.count) state.next = 0;
            SetCursor(*state.cursors[state.next++]);
            PrimeTime(task, state.delay);
        }
    }
    state.inTask = false;
}

void StartQDWaitCursor() {
    // The exchange returns the old value, so only the call that changes the flag reaches the
    // system.
    if (!sWaitCursorShowing.exchange(true)) QDDisplayWaitCursor(true);
}

void StopQDWaitCursor() {
    if (sWaitCursorShowing.exchange(false)) QDDisplayWaitCursor(false);
}

void StopSpinning() {
    CACurs::StopSpinning();
}
