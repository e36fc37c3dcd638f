/*
 * Keeps a session thread and the main thread in step through one state guarded by fLock. It goes
 * from kIdle through kFirstHints, kDialog and kAccepted to kOver, or by way of kStopping when the
 * wait is given up. The session repeats VetHints until RunDialog has accepted the medium, then
 * waits in ExchangeHints until SetImageSize supplies the size.
 */
#include "src/network/client/CSizzlevoireExchanger.h"

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "src/ui/writesheets/WaitForRecorderDirector.h"

namespace {
constexpr int kDialogPollMilliseconds = 500;
constexpr SInt64 kKeepAliveMilliseconds = 2000;
constexpr int kWaitStepMilliseconds = 50;
constexpr SInt64 kStopMilliseconds = 2000;
} // namespace

CSizzlevoireExchanger::~CSizzlevoireExchanger() {
    // The session thread still uses this object, so the destructor asks it to stop and waits for
    // kOver, for at most 2000 ms. The lock is free during the sleeps so that the session can
    // answer.
    const LXTimeStamp limit = LXTimeStamp::FromNowMilliseconds(kStopMilliseconds);
    while (LXTimeStamp::CurrentTime() < limit) {
        {
            std::lock_guard<std::mutex> hold(fLock);
            if (fState == kIdle || fState == kOver) return;
            fState = kStopping;
        }
        LXThreadSleep(kWaitStepMilliseconds);
    }
}

bool CSizzlevoireExchanger::VetHints(const CSizzlevoireHints& serverHints) {
    CSizzlevoireClient::HintsExchanger::VetHints(serverHints); // keeps them as the latest
    std::unique_lock<std::mutex> hold(fLock);
    switch (fState) {
    case kIdle:
        fState = kFirstHints;
        return false;
    case kFirstHints:
    case kDialog:
        // Sleeping with the lock held would block the main thread for half a second at each poll.
        hold.unlock();
        LXThreadSleep(kDialogPollMilliseconds);
        return false;
    case kAccepted:
        return true;
    case kStopping:
        fState = kOver;
        hold.unlock();
        LException::Throw(CSizzlevoireIO::kSilentCode);
    default:
        return false;
    }
}

CSizzlevoireHints CSizzlevoireExchanger::ExchangeHints(const CSizzlevoireHints&, CSizzlevoireClient& client) {
    LXTimeStamp deadline = LXTimeStamp::FromNowMilliseconds(kKeepAliveMilliseconds);
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(fLock);
            if (fState == kStopping) {
                fState = kOver;
                LException::Throw(CSizzlevoireIO::kSilentCode);
            }
            // Size 0 means not measured yet. The total is set before the return because the client
            // announces it right after the hints.
            if (fImageSize != 0) {
                fState = kOver;
                client.SetTotal(fImageSize);
                return fJobHints;
            }
        }
        if (!(LXTimeStamp::CurrentTime() < deadline)) {
            // Sent without the lock, as it waits for a reply from the network.
            client.WriteNOP();
            deadline = LXTimeStamp::FromNowMilliseconds(kKeepAliveMilliseconds);
        }
        LXThreadSleep(kWaitStepMilliseconds);
    }
}

bool CSizzlevoireExchanger::RunDialog() {
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (fState != kFirstHints) return false;
        fState = kDialog;
    }
    CSizzlevoireHub::Get().SetMediaWait(false);
    long answer = -1;
    try {
        answer = WaitForRecorderDirector::RunWaitForRecorderDialog(false, WaitForRecorderDirector::kNetwork,
                                                                   TCFString());
    } catch (...) {
        answer = -1;
    }
    std::lock_guard<std::mutex> hold(fLock);
    // The state may have changed while the sheet ran unlocked, so an accepted answer counts only
    // if it is still kDialog.
    if (answer == 0 && fState == kDialog) {
        fState = kAccepted;
        return true;
    }
    // The session finds this state at its next call and ends too.
    fState = kStopping;
    LException::Throw(CSizzlevoireIO::kSilentCode);
}

void CSizzlevoireExchanger::SetImageSize(SInt64 size) {
    std::lock_guard<std::mutex> hold(fLock);
    fImageSize = size;
}

SInt32 CSizzlevoireExchanger::GetState() {
    std::lock_guard<std::mutex> hold(fLock);
    return fState;
}

void CSizzlevoireExchanger::SessionEnded() {
    std::lock_guard<std::mutex> hold(fLock);
    if (fState == kDialog) CSizzlevoireHub::Get().SetMediaWait(true);
}
