// A sound output that keeps what it plays: every sample and every command a
// channel carries out, in order, with the thread it ran on. Channels opened
// while it is installed play into it on their own threads, as on a device.
// It can be held, like a device that has stalled: a buffer then waits before
// it plays until the output is released or its channel is told to be quiet.
#pragma once

#include "base/MacTypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

struct ComponentRecord;

class MemorySoundOutput {
public:
    struct Event {
        unsigned short cmd; // bufferCmd, callBackCmd, quietCmd, flushCmd, pauseCmd or resumeCmd
        short param1;
        long param2;
        long firstByte; // bufferCmd: where its samples begin in Samples()
        long bytes;     // bufferCmd: how many bytes it played
        std::thread::id thread;
    };

    // The samples in the order played, as the sound headers held them.
    std::vector<UInt8> Samples() const;
    std::vector<Event> Events() const;
    // How many buffers have played.
    long BuffersPlayed() const;
    // The output component of the last channel opened (null for the default).
    ComponentRecord* LastComponent() const;
    int ChannelsOpened() const;
    void Clear();

    void Hold();
    void Release();

    // Used by the channels. Play blocks while the output is held; it answers
    // false, having played nothing, when interrupted meanwhile.
    void ChannelOpened(ComponentRecord* component);
    bool Play(const UInt8* bytes, long count, const std::atomic<bool>& interrupted);
    void Record(unsigned short cmd, short param1, long param2);
    void Interrupt();

private:
    mutable std::mutex fLock;
    std::condition_variable fWake;
    std::vector<UInt8> fSamples;
    std::vector<Event> fEvents;
    long fBuffersPlayed = 0;
    ComponentRecord* fLastComponent = nullptr;
    int fChannelsOpened = 0;
    bool fHeld = false;
};

// Installs the output every new channel plays into; null goes back to the
// one the environment chooses.
void UseMemorySoundOutput(MemorySoundOutput* output);
