#include "src/network/server/CSizzlevoireListener.h"

#include "src/foundation/threads/LXThreadSet.h"

#include "base/MacErrors.h"

#include <new>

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
    // A session that is made closes the socket when its making fails; one
    // that finds no memory never saw it.
    auto* session = new (std::nothrow) CSizzlevoireServer(socket, queue, fPassword, fGuestsAllowed, fRoles);
    if (!session) {
        Zap(socket);
        LException::Throw(memFullErr);
    }
    return session;
}

void CSizzlevoireListener::SetPassword(const std::string& password, bool guestsAllowed) {
    std::lock_guard<std::mutex> hold(fMutex);
    fPassword = password;
    fGuestsAllowed = guestsAllowed;
}

void CSizzlevoireListener::ExceptionCaught(const LException& e) { CloseExceptionCaught(e); }
