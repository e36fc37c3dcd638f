// One stage of a conversion pass: a thread of the thread library at the free
// level, made suspended. Its body never lets a failure out: the work's code,
// a thrown code or a library callback's code becomes the thread's error, which
// the pass's controller turns into the end of the whole pass.
#pragma once

#include "src/foundation/threads/LXThread.h"

#include <string>

class CMediaThread : public LXThread::Runner {
public:
    static constexpr SInt32 kOtherFailure = -9999;
    static constexpr SInt32 kDefaultPriority = 50;

    CMediaThread();
    ~CMediaThread() override = default;

    void Run() override;
    virtual OSStatus Initialize() { return 0; }
    virtual void Start() { Resume(); }
    // Called once after the work and once more after a failure.
    virtual void Finalize() {}
    virtual OSStatus DoWork() = 0;
    // Keeps the first nonzero code; answers the adjusted one.
    virtual SInt32 UpdateCallbackError(SInt32 code);
    // The kept code, a positive one as -1.
    virtual SInt32 GetAdjustedCallbackError() const;

    void SetThreadName(const std::string& name) { fThreadName = name.substr(0, 255); }
    const std::string& GetThreadName() const { return fThreadName; }
    void SetPriorityLevel(SInt32 level) { fPriorityLevel = level; }
    SInt32 GetPriorityLevel() const { return fPriorityLevel; }
    SInt32 GetThreadID() const { return fThread->GetID(); }

private:
    void ApplyPriorityLevel();
    void FinalizeQuietly();

    SInt32 fCallbackError = 0;
    std::string fThreadName;
    SInt32 fPriorityLevel = kDefaultPriority;
};
