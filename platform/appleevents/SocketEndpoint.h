// The two ends of the Apple-event socket in an opened SocketFolder: the
// listening socket ("events", mode 0600, with "events.lock" held while it
// serves) and a client's connection to it; and the peer check that both ends
// make: the process at the other end runs under this process's user id.
#pragma once

#include "appleevents/SocketFolder.h"

class SocketEndpoint {
public:
    static constexpr const char* kSocketName = "events";
    static constexpr const char* kLockName = "events.lock";

    // A non-blocking listening socket in the folder. A socket left behind by
    // a copy that ended is replaced; one whose copy still runs (it holds the
    // lock) is answered with dupFNErr. `lockFd` keeps the lock while open.
    static OSErr Listen(const SocketFolder& folder, int& listenFd, int& lockFd, std::string& errorText);
    // A blocking connection to the socket in the folder; procNotFound when no
    // copy listens there.
    static OSErr Connect(const SocketFolder& folder, int& fd, std::string& errorText);
    // Whether the process at the other end of a connected socket has this
    // process's user id (root is no exception).
    static bool PeerIsSameUser(int fd);
};
