// The serving side while the service is on: the listener on its port, the
// set of running sessions and the queue through which sessions hand their
// jobs to the main thread. Deleting it ends every session and the listener.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/threads/LXSocketAddress.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/network/server/CSizzlevoireRegistrar.h"
#include "src/network/server/CSizzlevoireServer.h"

#include <string>

class CSizzlevoireListener;

class CSizzlevoireSupervisor {
public:
    static constexpr UInt16 kDefaultPort = 9385;
    static constexpr SInt32 kSessionCapacity = 32;

    // Every IPv4 address of the machine at the port.
    static LXSocketAddress BindTo(UInt16 port);

    // Starts the listener; a port that cannot be bound throws -42885. On the
    // main thread.
    CSizzlevoireSupervisor(const LXSocketAddress& bindTo, const CSizzlevoireServer::Roles& roles);
    ~CSizzlevoireSupervisor();
    CSizzlevoireSupervisor(const CSizzlevoireSupervisor&) = delete;
    CSizzlevoireSupervisor& operator=(const CSizzlevoireSupervisor&) = delete;

    // This run's identifier, in decimal; never 0.
    static TCFString GetAppID();
    // The published text record: the single item "AppID".
    static TCFString GetProtocolInfo();
    // How a session names its client until the user information arrives
    // ("^0" is the client's address); read on the main thread.
    static TCFString GetClientDescription();

    // The next queued command, or the empty one when none comes by the
    // deadline.
    CSizzlevoireCommand PollCommand(const LXTimeStamp& deadline);
    // Null once the listener's thread is gone.
    CSizzlevoireListener* GetListener() const;
    void SetPassword(const std::string& password, bool guestsAllowed);
    // The port the listener took (the one asked for unless that was 0).
    UInt16 GetPort() const { return fPort; }
    LXThreadSet& GetSessions() { return fSessions; }
    // Keeps the published services in step with the local recorders.
    void Idle();
    const CSizzlevoireRegistrar& GetRegistrar() const { return fRegistrar; }

private:
    CSizzlevoireServer::CommandQueue fQueue;
    LXThreadSet fSessions{kSessionCapacity};
    LXThreadSet fListenerSet{1};
    SInt32 fListenerID = 0;
    UInt16 fPort = 0;
    CSizzlevoireRegistrar fRegistrar{0};
};
