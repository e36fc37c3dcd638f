// The program's side of the Apple-event socket. Started, it listens in its
// SocketFolder; a source on GLib's default main context for the listening
// socket and one for each connection wake the event loop (WaitNextEvent
// iterates that context on the main thread), so every event is read, handed
// to the installed handlers (AEProcessEvent) and answered on the main thread.
//
// Only processes of this user are served. A client that sends what cannot be
// read gets an error reply and its connection closes; the others go on.
// Events whose handler suspends them are answered when the handler returns.
#pragma once

#include "appleevents/MessageFormat.h"
#include "appleevents/SocketFolder.h"

#include <map>
#include <memory>
#include <string>

class TransportConnection;

class TransportServer {
public:
    TransportServer();
    ~TransportServer();
    TransportServer(const TransportServer&) = delete;
    TransportServer& operator=(const TransportServer&) = delete;

    // Listens in the folder at `folderPath` (made when missing), or in the
    // default folder of SocketFolder. On failure ErrorText() says why.
    // Stopping removes the socket, so that clients find no copy at once.
    OSErr Start(const std::string& folderPath);
    OSErr StartDefault();
    void Stop();
    bool IsListening() const { return fListenFd >= 0; }
    const std::string& ErrorText() const { return fErrorText; }
    // The connections open now.
    size_t ConnectionCount() const { return fClients.size(); }

    // While held (a wait of the platform's own for the user, such as a menu
    // that is up, which the program's handlers must not run inside), what
    // clients send is left unread, and EventWaiting says that something
    // came, so that the wait can end and let go. Holds nest.
    static void Hold(bool holding);
    static bool EventWaiting();

private:
    struct Client;

    static int OnAcceptReady(int fd, unsigned condition, void* server);
    static int OnInputReady(int fd, unsigned condition, void* client);
    static int OnOutputReady(int fd, unsigned condition, void* client);

    void Accept();
    void AddClient(int fd);
    bool ReadFrom(Client& client);
    void HandleBody(Client& client);
    void Answer(Client& client, const tMessage& message);
    void AnswerFault(Client& client, const tMessageFault& fault);
    bool SendMessage(Client& client, const tMessage& message);
    bool FinishSending(Client& client);
    void Drop(Client& client);

    SocketFolder fFolder;
    int fListenFd = -1;
    int fLockFd = -1;
    unsigned fListenSource = 0;
    std::string fErrorText;
    std::map<Client*, std::unique_ptr<Client>> fClients;
};
