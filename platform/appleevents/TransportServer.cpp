#include "appleevents/TransportServer.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/MessageReader.h"
#include "appleevents/MessageWriter.h"
#include "appleevents/SocketEndpoint.h"
#include "appleevents/TransportConnection.h"
#include "appleevents/TransportDispatch.h"
#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"

#include <glib-unix.h>
#include <glib.h>

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

struct TransportServer::Client {
    TransportServer* server;
    std::unique_ptr<TransportConnection> connection;
    pid_t pid = 0;
    guint inputSource = 0;
    guint outputSource = 0;
    // An error reply is on its way; the connection ends once it is out.
    bool closing = false;

    ~Client() {
        if (inputSource) g_source_remove(inputSource);
        if (outputSource) g_source_remove(outputSource);
    }
};

namespace {

pid_t PeerProcess(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 ? credentials.pid : 0;
}

// WaitNextEvent returns after an event was handled, so that the program's
// loop finishes its pass (chores, updates) as after any other event.
void EndWait() { carbon_internal::EndEventLoopWait(); }

tMessage EmptyReply(SInt32 returnID) {
    tMessage reply;
    reply.kind = MessageKind::reply;
    reply.returnID = returnID;
    return reply;
}

} // namespace

TransportServer::TransportServer() = default;

TransportServer::~TransportServer() { Stop(); }

OSErr TransportServer::StartDefault() { return Start(SocketFolder::DefaultPath()); }

OSErr TransportServer::Start(const std::string& folderPath) {
    Stop();
    fErrorText.clear();
    OSErr err = fFolder.Open(folderPath, true);
    if (err) {
        fErrorText = fFolder.ErrorText();
        return err;
    }
    if ((err = SocketEndpoint::Listen(fFolder, fListenFd, fLockFd, fErrorText)) != noErr) return err;
    fListenSource = g_unix_fd_add(fListenFd, G_IO_IN, reinterpret_cast<GUnixFDSourceFunc>(OnAcceptReady), this);
    return noErr;
}

void TransportServer::Stop() {
    fClients.clear();
    if (fListenSource) g_source_remove(fListenSource);
    fListenSource = 0;
    if (fListenFd >= 0) {
        // Still under the lock: the socket is ours to remove.
        unlinkat(fFolder.Descriptor(), SocketEndpoint::kSocketName, 0);
        close(fListenFd);
    }
    if (fLockFd >= 0) close(fLockFd);
    fListenFd = fLockFd = -1;
}

int TransportServer::OnAcceptReady(int, unsigned, void* server) {
    static_cast<TransportServer*>(server)->Accept();
    return G_SOURCE_CONTINUE;
}

void TransportServer::Accept() {
    while (true) {
        int fd = accept4(fListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return; // EAGAIN, or a client that left before it was taken
        // Another user's process, root included, is closed unheard.
        if (!SocketEndpoint::PeerIsSameUser(fd)) {
            close(fd);
            continue;
        }
        AddClient(fd);
    }
}

void TransportServer::AddClient(int fd) {
    auto client = std::make_unique<Client>();
    client->server = this;
    client->connection = std::make_unique<TransportConnection>(fd);
    client->pid = PeerProcess(fd);
    client->inputSource = g_unix_fd_add(fd, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                        reinterpret_cast<GUnixFDSourceFunc>(OnInputReady), client.get());
    Client* key = client.get();
    fClients.emplace(key, std::move(client));
}

namespace {
int gHolds = 0;
bool gWaiting = false;
} // namespace

void TransportServer::Hold(bool holding) {
    gHolds += holding ? 1 : -1;
    if (gHolds <= 0) {
        gHolds = 0;
        gWaiting = false;
    }
}

bool TransportServer::EventWaiting() { return gWaiting; }

int TransportServer::OnInputReady(int, unsigned, void* data) {
    if (gHolds > 0) {
        gWaiting = true;
        EndWait();
        return G_SOURCE_CONTINUE;
    }
    Client& client = *static_cast<Client*>(data);
    // Dropping the client removes this source as it returns.
    return client.server->ReadFrom(client) ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

int TransportServer::OnOutputReady(int, unsigned, void* data) {
    Client& client = *static_cast<Client*>(data);
    if (!client.connection->Flush()) {
        client.server->Drop(client);
        return G_SOURCE_REMOVE;
    }
    if (client.connection->HasOutput()) return G_SOURCE_CONTINUE;
    client.outputSource = 0;
    if (client.closing) client.server->Drop(client);
    return G_SOURCE_REMOVE;
}

// One message at most per call, so that every client gets its turn.
bool TransportServer::ReadFrom(Client& client) {
    if (client.closing) return true;
    switch (client.connection->Read()) {
    case TransportConnection::Input::pending:
        return true;
    case TransportConnection::Input::closed:
        // A client that stopped sending within a message may still read.
        if (client.connection->InMessage()) {
            AnswerFault(client, {errAECorruptData, "message truncated: the connection ended within it", 0});
            return false;
        }
        Drop(client);
        return false;
    case TransportConnection::Input::fault:
        AnswerFault(client, client.connection->Fault());
        return false;
    case TransportConnection::Input::message:
        HandleBody(client);
        return fClients.count(&client) != 0;
    }
    return true;
}

void TransportServer::HandleBody(Client& client) {
    tMessage message;
    tMessageFault fault;
    bool read = MessageReader::ReadBody(client.connection->Body().data(), client.connection->Body().size(), message, fault);
    client.connection->NextMessage();
    if (read && message.kind != MessageKind::event)
        read = false, fault = {errAECorruptData, "a reply where an event was expected", message.returnID};
    if (!read) return AnswerFault(client, fault);
    Answer(client, message);
}

void TransportServer::Answer(Client& client, const tMessage& message) {
    if ((SInt32(message.sendMode) & kAEReplyModeMask) == kAENoReply) {
        // Taken is all the client hears of an event that wants no reply.
        if (!SendMessage(client, EmptyReply(message.returnID))) return;
        TransportDispatch::Handle(message, client.pid, nullptr);
        EndWait();
        return;
    }
    tMessage reply;
    TransportDispatch::Handle(message, client.pid, &reply);
    EndWait();
    // The handler may have run a nested event loop in which the client left.
    if (fClients.count(&client) != 0) SendMessage(client, reply);
}

void TransportServer::AnswerFault(Client& client, const tMessageFault& fault) {
    client.closing = true;
    g_source_remove(client.inputSource);
    client.inputSource = 0;
    // Nothing more is read: what the client sends now is left unread.
    shutdown(client.connection->Descriptor(), SHUT_RD);
    SendMessage(client, MessageWriter::ErrorReply(fault.returnID, fault.code, fault.text));
}

bool TransportServer::SendMessage(Client& client, const tMessage& message) {
    std::vector<UInt8> bytes;
    if (!MessageWriter::Write(message, bytes))
        MessageWriter::Write(MessageWriter::ErrorReply(message.returnID, errAECorruptData, "the reply is too large to send"),
                             bytes);
    if (!client.connection->Send(bytes)) {
        Drop(client);
        return false;
    }
    return FinishSending(client);
}

bool TransportServer::FinishSending(Client& client) {
    if (client.connection->HasOutput()) {
        if (!client.outputSource)
            client.outputSource = g_unix_fd_add(client.connection->Descriptor(), G_IO_OUT,
                                                reinterpret_cast<GUnixFDSourceFunc>(OnOutputReady), &client);
        return true;
    }
    if (client.closing) {
        Drop(client);
        return false;
    }
    return true;
}

void TransportServer::Drop(Client& client) { fClients.erase(&client); }
