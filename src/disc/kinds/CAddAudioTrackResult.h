// What became of a batch of audio files added to a disc: how many were tried
// and which were refused, and why.
#pragma once

#include "src/foundation/files/TFSSpec.h"

#include <vector>

class CAddAudioTrackResult {
public:
    enum : long { kNotSound = 1, kNoConverter = 2, kDiscFull = 3 };

    struct tReject {
        TFSSpec file;
        SInt32 reason;
    };

    void AddRejectedFile(const TFSSpec& file, long reason) { fRejects.push_back({file, SInt32(reason)}); }
    void AddAttempts(long n) { fAttempts += SInt32(n); }
    // False when nothing was refused.
    bool LastRejectedFile(TFSSpec& file, long& reason) const {
        if (fRejects.empty()) return false;
        file = fRejects.back().file;
        reason = fRejects.back().reason;
        return true;
    }
    long GetAttempts() const { return fAttempts; }
    const std::vector<tReject>& GetRejects() const { return fRejects; }

private:
    SInt32 fAttempts = 0;
    std::vector<tReject> fRejects;
};
