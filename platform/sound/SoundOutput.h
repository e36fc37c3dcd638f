// Where a channel's samples go: the sound server or a memory output. Only
// the channel's own thread calls Play, Record and Flush; Interrupt may come
// from any thread.
#pragma once

#include "base/MacTypes.h"

#include <atomic>
#include <memory>

struct ComponentRecord;

struct SoundFormat {
    int channels = 2;
    int bits = 16;
    UInt32 rate = 44100;
    bool operator==(const SoundFormat&) const = default;
};

class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    // Plays big-endian samples, blocking as a device does while it has no
    // room; false when interrupted before they played.
    virtual bool Play(const UInt8* bytes, long count, const SoundFormat& format,
                      const std::atomic<bool>& interrupted) = 0;
    // A command the channel carried out (other than playing).
    virtual void Record(unsigned short, short, long) {}
    // Drops what the device still holds.
    virtual void Flush() {}
    // Breaks a Play that waits.
    virtual void Interrupt() {}
    // Whether the samples would be heard: false when no sound server answers.
    virtual bool Reachable() { return true; }
};

// The output for a new channel: the installed memory output, the memory
// output that KAVOR_SOUND_OUTPUT=memory asks for, else the sound server.
std::unique_ptr<SoundOutput> MakeSoundOutput(ComponentRecord* component);
std::unique_ptr<SoundOutput> MakePulseSoundOutput();
