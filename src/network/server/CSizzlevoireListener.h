// The listening thread of the serving side: accepts connections for ever and
// makes a session for each. At most two sessions run at once; a third
// connection gets a session without a queue, which refuses its client.
#pragma once

#include "src/foundation/threads/LXSocketThread.h"
#include "src/network/server/CSizzlevoireServer.h"

#include <mutex>
#include <string>

class LXThreadSet;

class CSizzlevoireListener : public LXSocketListenThread {
public:
    // More sessions than this already running and the next is refused.
    static constexpr SInt32 kSessionLimit = 1;

    CSizzlevoireListener(const LXSocketAddress& local, LXThreadSet* sessions,
                         CSizzlevoireServer::CommandQueue* queue, const CSizzlevoireServer::Roles& roles);

    LXSocketIOThread* IncomingConnection(int socket) override;
    // Sessions that start later use them. Until set nobody can authenticate.
    virtual void SetPassword(const std::string& password, bool guestsAllowed);
    // A failure to accept ends nothing but that connection.
    void ExceptionCaught(const LException& e) override;

private:
    LXThreadSet* fSessions;
    std::mutex fMutex;
    CSizzlevoireServer::CommandQueue* fQueue;
    std::string fPassword;
    bool fGuestsAllowed = false;
    CSizzlevoireServer::Roles fRoles;
};
