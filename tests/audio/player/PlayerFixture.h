// The preview player on the memory output, with a virtual tick clock and a
// track whose every sector has samples of its own.
#pragma once

#include "base/Clock.h"
#include "carbon/processes/Components.h"
#include "sound/MemorySoundOutput.h"
#include "sound/Sound.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/disc/tracks/CDataAudio.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/threads/LXThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

constexpr long kSector = CCDSoundPlayer::kSectorBytes;

// The byte at offset b of sector s: never 0, so silence shows.
inline UInt8 PatternByte(long sector, long b) {
    return UInt8((sector * 131 + b) % 251 + 1);
}

inline std::vector<UInt8> PatternSectors(long first, long count) {
    std::vector<UInt8> bytes;
    for (long s = first; s < first + count; ++s)
        for (long b = 0; b < kSector; ++b)
            bytes.push_back(PatternByte(s, b));
    return bytes;
}

// Audio content of a given length whose sectors hold PatternByte; when it
// holds its pregap, its sector 0 is the first sector of the pause.
class PatternAudio : public CDataAudio {
public:
    PatternAudio(long sectors, bool holdsPregap) : fSectors(sectors), fHoldsPregap(holdsPregap) {}

    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    void SetOffsets(short, short) override {}
    long GetNumSectors() override { return fSectors; }
    void DoneWriting() override {}
    Boolean HasPregapData() override { return fHoldsPregap; }
    void SeekTo(long sector) override { fNext = sector; }
    short GetMarkers(short, unsigned long*) override { return 0; }
    void SetFadeIn(unsigned char) override {}
    void SetFadeOut(unsigned char) override {}
    void AdjustDABlocks(CDataAudio*) override {}
    OSErr ReadSectors(char* buffer, long count) override {
        for (long s = 0; s < count; ++s, ++fNext)
            for (long b = 0; b < kSector; ++b)
                buffer[s * kSector + b] = char(PatternByte(fNext, b));
        return noErr;
    }

private:
    long fSectors;
    bool fHoldsPregap;
    long fNext = 0;
};

// The player with a view of what only it and its threads see.
class ProbePlayer : public CTrackPlayer {
public:
    using CTrackPlayer::CTrackPlayer;
    ~ProbePlayer() override { StopPlaying(); }
    bool AllRead() const { return fAllRead.load(); }
    bool ChannelBusy() {
        SCStatus status{};
        SndChannelStatus(fChannel, short(sizeof status), &status);
        return status.scChannelBusy;
    }
};

class PlayerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        SetCurrentClock(&fClock);
        UseMemorySoundOutput(&fOutput);
    }
    void TearDown() override {
        fPlayer.reset();
        fTrack.reset();
        UseMemorySoundOutput(nullptr);
        SetCurrentClock(nullptr);
    }

    // A player on a new track of that many sectors.
    ProbePlayer& PlayerOn(long sectors, bool holdsPregap = false) {
        fPlayer.reset();
        fTrack.reset(CTrack::CreateTrack(CTrack::kCDDA, new PatternAudio(sectors, holdsPregap)));
        fPlayer = std::make_unique<ProbePlayer>(fTrack.get(), nullptr);
        return *fPlayer;
    }

    void AdvanceTicks(long ticks) { fClock.Advance((ticks * 1000000000LL + 59) / 60); }

    // Waits for what other threads do; a fault that never gets there fails
    // the test instead of hanging it.
    static bool Eventually(const std::function<bool()>& done) {
        for (int i = 0; i < 20000; ++i) {
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    VirtualClock fClock;
    MemorySoundOutput fOutput;
    std::unique_ptr<CTrack> fTrack;
    std::unique_ptr<ProbePlayer> fPlayer;
};
