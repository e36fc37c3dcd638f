/*
 * Records playback in memory, with one mutex over all the state. Readers get copies, so they can
 * inspect them while channels go on playing. Play waits on a condition variable while the output
 * is held; Release and Interrupt wake it to look again.
 */
#include "sound/MemorySoundOutput.h"

#include "sound/Sound.h"

std::vector<UInt8> MemorySoundOutput::Samples() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fSamples;
}

std::vector<MemorySoundOutput::Event> MemorySoundOutput::Events() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fEvents;
}

long MemorySoundOutput::BuffersPlayed() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fBuffersPlayed;
}

ComponentRecord* MemorySoundOutput::LastComponent() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fLastComponent;
}

int MemorySoundOutput::ChannelsOpened() const {
    std::lock_guard<std::mutex> lock(fLock);
    return fChannelsOpened;
}

// Leaves the hold, the last component and the count of opened channels as they are.
void MemorySoundOutput::Clear() {
    std::lock_guard<std::mutex> lock(fLock);
    fSamples.clear();
    fEvents.clear();
    fBuffersPlayed = 0;
}

void MemorySoundOutput::Hold() {
    std::lock_guard<std::mutex> lock(fLock);
    fHeld = true;
}

void MemorySoundOutput::Release() {
    std::lock_guard<std::mutex> lock(fLock);
    fHeld = false;
    fWake.notify_all();
}

void MemorySoundOutput::ChannelOpened(ComponentRecord* component) {
    std::lock_guard<std::mutex> lock(fLock);
    fLastComponent = component;
    ++fChannelsOpened;
}

bool MemorySoundOutput::Play(const UInt8* bytes, long count, const std::atomic<bool>& interrupted) {
    std::unique_lock<std::mutex> lock(fLock);
    fWake.wait(lock, [&] { return !fHeld || interrupted.load(); });
    if (interrupted.load()) return false;
    // With 100 bytes kept already, a 50-byte buffer is recorded as starting at 100.
    long first = long(fSamples.size());
    fSamples.insert(fSamples.end(), bytes, bytes + count);
    fEvents.push_back(Event{bufferCmd, 0, 0, first, count, std::this_thread::get_id()});
    ++fBuffersPlayed;
    return true;
}

void MemorySoundOutput::Record(unsigned short cmd, short param1, long param2) {
    std::lock_guard<std::mutex> lock(fLock);
    fEvents.push_back(Event{cmd, param1, param2, 0, 0, std::this_thread::get_id()});
}

void MemorySoundOutput::Interrupt() {
    // The caller sets its interrupted flag before this. Taking the lock keeps the wake from
    // falling between a waiter's test of the flag and its sleep.
    std::lock_guard<std::mutex> lock(fLock);
    fWake.notify_all();
}
