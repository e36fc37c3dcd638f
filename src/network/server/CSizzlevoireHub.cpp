/*
 * Runs the serving side of network recording from the main thread's event loop. The synchronizer
 * lives as long as the hub, while the supervisor exists only while sharing is on, so a null
 * fSupervisor is the test for "off" throughout. Each pass pumps discovery, lets the supervisor
 * idle and takes one queued command, which goes to the synchronizer if it is a burn and to the
 * current recorder if it concerns the tray. Session threads reach the application through Verify,
 * which crosses to the main thread.
 */
#include "src/network/server/CSizzlevoireHub.h"

#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/network/client/CSizzlevoireRecorder.h"
#include "src/network/protocol/CSizzlevoireIO.h"
#include "src/network/protocol/USizzlevoireText.h"
#include "discovery/DNSSD.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/server/CSizzlevoireHost.h"
#include "src/network/server/CSizzlevoireRegistrar.h"
#include "src/network/server/CSizzlevoireSupervisor.h"
#include "src/network/server/CSizzlevoireSynchronizer.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/DeviceNotifications.h"

namespace {

constexpr short kErrorTexts = 8121;
constexpr short kStartFailedItem = 34;

// The stored value counts only when the lookup reports success; otherwise the fallback is
// returned, whatever the call left in value.
long NamedNumber(const char* key, long fallback) {
    long value = fallback;
    return CPreferences::RestoreNamedSInt32(value, TCFString(key)) ? value : fallback;
}

} // namespace

CSizzlevoireHost* CSizzlevoireHost::sHost = nullptr;

CSizzlevoireHub::CSizzlevoireHub() : fSynchronizer(std::make_unique<CSizzlevoireSynchronizer>(*this)) {}

CSizzlevoireHub::~CSizzlevoireHub() { Shutdown(); }

CSizzlevoireHub& CSizzlevoireHub::Get() {
    // Made on first use and kept to the end of the process: its sessions
    // are ended by Shutdown, not by the order of static destructors.
    static CSizzlevoireHub* sHub = new CSizzlevoireHub;
    return *sHub;
}

void CSizzlevoireHub::Init() {
    // The flag is never cleared, so Init does nothing after a Shutdown either.
    if (fInited) return;
    fInited = true;
    // Browsing for the other machines' recorders runs whether or not this
    // one shares its own; without a daemon it waits for one.
    fBrowsed = std::make_unique<TCFResolvedServiceList>(TCFString(CSizzlevoireRegistrar::kServiceType), this);
    if (gPrefs && gPrefs->GetSizzlevoireEnabled()) SetSizzlevoireEnabledPref(true);
    StartRepeating();
}

UInt16 CSizzlevoireHub::GetPort() const { return fSupervisor ? fSupervisor->GetPort() : 0; }

void CSizzlevoireHub::SetSizzlevoireEnabledPref(bool on) {
    if (!on) return Stop();
    // A running service is left alone: a changed port or time-out takes effect only after sharing
    // is switched off and on again.
    if (fSupervisor) return;
    CSizzlevoireIO::SetTimeout(NamedNumber(kTimeoutKey, kDefaultTimeout));
    long port = NamedNumber(kPortKey, CSizzlevoireSupervisor::kDefaultPort);
    // Checked before the cast to UInt16, which would wrap: 65536 would turn into 0 and bind to any
    // free port.
    if (port < 0 || port > 65535) port = CSizzlevoireSupervisor::kDefaultPort;
    CSizzlevoireServer::Roles roles;
    // The synchronizer fills three roles by plain pointer, so it has to outlive the supervisor.
    // Its place before fSupervisor among the members sees to that.
    roles.provider = fSynchronizer.get();
    roles.verifier = this;
    roles.validator = fSynchronizer.get();
    roles.store = fSynchronizer.get();
    try {
        fSupervisor = std::make_unique<CSizzlevoireSupervisor>(CSizzlevoireSupervisor::BindTo(UInt16(port)), roles);
        GivePassword();
    } catch (const LException& e) {
        // Dropped first, so that IsServing reads false while the alert is up. The user learns the
        // real error code here; the caller gets only the silent one.
        fSupervisor.reset();
        TCFString text(kErrorTexts, kStartFailedItem);
        ErrorAlert(e.GetErrorCode(), &text);
        LException::Throw(CSizzlevoireIO::kSilentCode);
    }
}

void CSizzlevoireHub::Stop() {
    // Also runs when the service is already off; the reset of the supervisor is then a no-op.
    fSynchronizer->ForcedDoWriteReset();
    fSupervisor.reset();
}

// The destructor comes here too, so this may run twice. The browsing list calls back into the hub
// and is therefore released while the hub is still whole.
void CSizzlevoireHub::Shutdown() {
    StopRepeating();
    Stop();
    fBrowsed.reset();
}

// A password is asked for exactly when guests are refused.
void CSizzlevoireHub::GivePassword() {
    if (!fSupervisor) return;
    // Without preferences no password is required and guests are let in.
    bool required = gPrefs && gPrefs->GetSizzlevoireRequiresPassword();
    std::string password = required ? USizzlevoireText::ToUTF8(gPrefs->GetSizzlevoirePassword()) : std::string();
    fSupervisor->SetPassword(password, !required);
}

// The argument is ignored because GivePassword reads the preference itself, so the new setting
// must be stored before this call.
void CSizzlevoireHub::SetPasswordRequiredPref(bool) { GivePassword(); }

// Uses the argument, not the stored preference, so it works before the new password is saved.
// While no password is required nothing is passed on; GivePassword fetches it when that changes.
void CSizzlevoireHub::SetPasswordPref(const TCFString& password) {
    if (fSupervisor && gPrefs && gPrefs->GetSizzlevoireRequiresPassword())
        fSupervisor->SetPassword(USizzlevoireText::ToUTF8(password), false);
}

bool CSizzlevoireHub::Verify(const LXSocketAddress&) {
    // The host may be used on the main thread only, so the question is asked there and the calling
    // thread waits for the answer. With no host installed the client is turned down.
    return RunOnMainThread([] {
               return CSizzlevoireHost::sHost && CSizzlevoireHost::sHost->OKToAcceptConnection() ? 1 : 0;
           }) != 0;
}

void CSizzlevoireHub::SpendTime(const EventRecord&) {
    DNSSDPump();
    if (fSupervisor) fSupervisor->Idle();
    PollForCommands();
}

bool CSizzlevoireHub::IsLocalService(const TCFResolvedServiceCache& service) const {
    if (fSupervisor && fSupervisor->GetRegistrar().IsLocalService(service)) return true;
    CDNSSDParser text(service.GetProtocolInfo());
    return text.FindValue(TCFString("AppID"), TCFString()) == CSizzlevoireSupervisor::GetAppID();
}

// Browsing goes on after an error: the daemon may come back.
void CSizzlevoireHub::ReportError(int) {}

void CSizzlevoireHub::RemoveService(const TCFResolvedServiceCache& service, int) {
    // The cast gives null both for a local recorder and for no recorder at all, and then the news
    // is ignored. The recorder object itself is not deleted here.
    auto* remote = dynamic_cast<CSizzlevoireRecorder*>(gRecorder);
    if (remote && remote->GetRemoteAddress().SameRecorder(CSizzlevoireRegistrar::CacheToAddress(service)))
        SendNotificationToKavor(true);
}

void CSizzlevoireHub::PollForCommands() {
    if (!fSupervisor) return;
    // One command at most is taken per pass; further ones stay queued for the next.
    CSizzlevoireCommand command = fSupervisor->PollCommand(LXTimeStamp::sNever);
    if (!command.IsEmpty()) DoIncomingSizzlevoireCommand(command);
}

void CSizzlevoireHub::DoIncomingSizzlevoireCommand(const CSizzlevoireCommand& command) {
    switch (command.GetCommand()) {
    case CSizzlevoireCommand::kBurn:
        // The synchronizer takes over the whole burn, its result included, so nothing is reported
        // here.
        fSynchronizer->BurnRequestReceived(command);
        return;
    case CSizzlevoireCommand::kEject:
    case CSizzlevoireCommand::kCloseTray: {
        // The recorder is switched first, since the calls below go to whatever gRecorder then is.
        SetRecorder(command.GetRecorder());
        const auto& result = command.GetResultPtr();
        if (gRecorder) {
            if (command.GetCommand() == CSizzlevoireCommand::kEject)
                gRecorder->Eject();
            else
                gRecorder->CloseTray();
        }
        // A command may carry no result object. The state tells whether there was a recorder to
        // call, not how the tray behaved.
        if (result) {
            result->SetState(gRecorder ? CSizzlevoireCommandResult::kSucceeded : CSizzlevoireCommandResult::kFailed);
            result->SetProgress(gRecorder ? 1.0 : 0.0);
        }
        return;
    }
    default:
        return;
    }
}

// A number that names no recorder leaves the current one as it is.
void CSizzlevoireHub::SetRecorder(UInt32 device) {
    // Zero stands for no device, and a recorder already current is kept, which spares a rebuild
    // and a needless RecorderChanged.
    if (device == 0 || (gRecorder && gRecorder->GetDeviceRef() == DeviceRef(device))) return;
    CRecorder* recorder = nullptr;
    try {
        recorder = URecorder::CreateRecorder(DeviceRef(device), nullptr);
    } catch (const LException&) {
        recorder = nullptr;
    }
    // The new recorder is made before the old one is deleted, so a failure leaves gRecorder
    // usable.
    if (!recorder) return;
    delete gRecorder;
    gRecorder = recorder;
    // Told last, when gRecorder already points to the new object; pointers to the old one are dead
    // by now.
    if (CSizzlevoireHost::sHost) CSizzlevoireHost::sHost->RecorderChanged();
}

bool CSizzlevoireHub::WaitInsideMediaDialog(bool own) {
    // For an upload of this machine's own, true means that the wait sheet gives up. With the
    // service off the other case yields true as well, there being no session left to wait for.
    if (own) return fMediaWait;
    return fSupervisor ? fSynchronizer->WaitInsideMediaDialog() : true;
}

CSizzlevoireCommand CSizzlevoireHub::WaitInsideDoWrite(CProgressIndicator* progress) {
    // Without a supervisor no session can supply a command, so the write is ended by the silent
    // code instead of waiting.
    if (!fSupervisor) LException::Throw(CSizzlevoireIO::kSilentCode);
    return fSynchronizer->WaitInsideDoWrite(progress);
}

void CSizzlevoireHub::ForcedDoWriteReset() { fSynchronizer->ForcedDoWriteReset(); }

void CSizzlevoireHub::EndSession(SInt32 thread) {
    if (fSupervisor) fSupervisor->GetSessions().DeleteThread(thread, CSizzlevoireIO::kSilentCode, false);
}
