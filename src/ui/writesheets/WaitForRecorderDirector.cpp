#include "src/ui/writesheets/WaitForRecorderDirector.h"

#include "src/foundation/core/LException.h"

namespace {
WaitForRecorderDirector::NetworkEndsWaitProc sNetworkEndsWait = nullptr;
}

void WaitForRecorderDirector::SetNetworkEndsWait(NetworkEndsWaitProc proc) { sNetworkEndsWait = proc; }
long WaitForRecorderDirector::RunWaitForRecorderDialog(bool, Kind, const TCFString&) { LException::Throw(paramErr); }
WaitForRecorderDirector::~WaitForRecorderDirector() = default;
void WaitForRecorderDirector::IWaitForRecorderDirector(bool, bool, Kind, const TCFString&, const TCFString&,
                                                       const TCFString&, const TCFString&) {
    LException::Throw(paramErr);
}
OSStatus WaitForRecorderDirector::ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) {
    return CNibDialogDirector::ProcessHICommand(command, callRef, event);
}
bool WaitForRecorderDirector::UpdateStatus(long) { LException::Throw(paramErr); }
void WaitForRecorderDirector::SpendTime(const EventRecord&) {}
void WaitForRecorderDirector::Dawdle(long* maxSleep) { CNibDialogDirector::Dawdle(maxSleep); }
void WaitForRecorderDirector::CheckTray() {}
void WaitForRecorderDirector::AdjustEjectButton() {}
void WaitForRecorderDirector::ShowStatus(short) {}
