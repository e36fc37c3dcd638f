// The one process-wide object of the network recording service: switches the
// serving side on and off as the preferences say, hands the server its
// password, decides whether a client may start, and carries the jobs that
// sessions queue to the main thread on every pass of the event loop.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/network/CSizzlevoireCommand.h"
#include "src/network/discovery/TCFResolvedServiceList.h"
#include "src/network/server/CSizzlevoireServer.h"

#include <memory>

class CProgressIndicator;
class CSizzlevoireSupervisor;
class CSizzlevoireSynchronizer;

class CSizzlevoireHub : public TCFResolvedServiceList::Callback,
                        public LPeriodical,
                        public CSizzlevoireServer::Verifier {
public:
    // Named values of the serving side beside the preferences the user
    // sets: the port (0 takes any free one) and the seconds one frame may
    // take before its session ends.
    static constexpr char kPortKey[] = "KavorAnywhere port";
    static constexpr char kTimeoutKey[] = "KavorAnywhere session timeout";
    static constexpr long kDefaultTimeout = 120;

    CSizzlevoireHub();
    ~CSizzlevoireHub() override;

    static CSizzlevoireHub& Get();
    // Once, when the first document is made.
    void Init();
    void SetSizzlevoireEnabledPref(bool on);
    void SetPasswordRequiredPref(bool required);
    void SetPasswordPref(const TCFString& password);
    bool IsServing() const { return fSupervisor != nullptr; }
    // The port the service listens on; 0 while it is off.
    UInt16 GetPort() const;

    bool Verify(const LXSocketAddress& client) override;
    void SpendTime(const EventRecord& event) override;
    void PollForCommands();
    void DoIncomingSizzlevoireCommand(const CSizzlevoireCommand& command);
    virtual void SetRecorder(UInt32 device);

    bool WaitInsideMediaDialog(bool own);
    // Set when the session of an upload died while its user waits for the
    // remote medium: the wait sheet gives up.
    void SetMediaWait(bool on) { fMediaWait = on; }
    CSizzlevoireCommand WaitInsideDoWrite(CProgressIndicator* progress);
    void ForcedDoWriteReset();
    CSizzlevoireSynchronizer* GetSynchronizer() const { return fSynchronizer.get(); }
    // Kills one session thread of the serving side.
    void EndSession(SInt32 thread);
    // Turns the service off for good; at quit.
    void Shutdown();

    // The recorders other machines publish; null until Init.
    const TCFResolvedServiceList* GetBrowsedList() const { return fBrowsed.get(); }
    int CountBrowsedServices() const { return fBrowsed ? fBrowsed->GetCount() : 0; }
    // One of this program's own: published by its registrar now, or
    // carrying this run's identifier (published before sharing was
    // switched off and on again).
    bool IsLocalService(const TCFResolvedServiceCache& service) const;
    void ReportError(int code) override;
    // A vanished service that is the current recorder: the program is told
    // that a network recorder went away.
    void RemoveService(const TCFResolvedServiceCache& service, int index) override;

private:
    void GivePassword();
    void Stop();

    std::unique_ptr<CSizzlevoireSynchronizer> fSynchronizer;
    std::unique_ptr<CSizzlevoireSupervisor> fSupervisor;
    std::unique_ptr<TCFResolvedServiceList> fBrowsed;
    bool fInited = false;
    bool fMediaWait = false;
};
