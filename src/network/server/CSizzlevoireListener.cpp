#include "src/network/server/CSizzlevoireListener.h"

#include "src/foundation/threads/LXThreadSet.h"

CSizzlevoireListener::CSizzlevoireListener(const LXSocketAddress& local, LXThreadSet* sessions,
                                           CSizzlevoireServer::CommandQueue* queue,
                                           const CSizzlevoireServer::Roles& roles)
    : LXSocketListenThread(local, sessions), fSessions(sessions), fQueue(queue), fRoles(roles) {
    // Listening before the thread runs: once sharing reads as on, a client
    // that connects is queued, not refused.
    Listen();
}

LXSocketIOThread* CSizzlevoireListener::IncomingConnection(int socket) {
    std::lock_guard<std::mutex> hold(fMutex);
    CSizzlevoireServer::CommandQueue* queue = fSessions->GetCount() > kSessionLimit ? nullptr : fQueue;
    return new CSizzlevoireServer(socket, queue, fPassword, fGuestsAllowed, fRoles);
}

void CSizzlevoireListener::SetPassword(const std::string& password, bool guestsAllowed) {
    std::lock_guard<std::mutex> hold(fMutex);
    fPassword = password;
    fGuestsAllowed = guestsAllowed;
}

void CSizzlevoireListener::ExceptionCaught(const LException& e) { CloseExceptionCaught(e); }
