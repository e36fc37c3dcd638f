// The shared result of one command of the network recording service: a
// counted object, deleted when its last pointer goes. The session reads it
// for STATUS while the main thread writes it; each field is one atomic value.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/CRack.h"

#include <atomic>

class CSizzlevoireCommandResult : public CRack {
public:
    enum : SInt32 { kInProgress = 1, kFailed = 2, kSucceeded = 3 };

    CSizzlevoireCommandResult() = default;
    CSizzlevoireCommandResult(const CSizzlevoireCommandResult& other)
        : CRack(other), fState(other.GetState()), fProgress(other.GetProgress()) {}

    TRackPtr<CRack> Dup() const override { return TRackPtr<CRack>(new CSizzlevoireCommandResult(*this)); }

    SInt32 GetState() const { return fState.load(); }
    double GetProgress() const { return fProgress.load(); }
    void SetState(SInt32 state) { fState = state; }
    void SetProgress(double progress) { fProgress = progress; }

private:
    std::atomic<SInt32> fState{kInProgress};
    std::atomic<double> fProgress{0.0};
};
