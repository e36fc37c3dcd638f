/*
 * Sets up either end of a Unix-domain stream socket inside an already opened SocketFolder. Listen
 * takes an exclusive file lock before it touches the socket's name, so only the lock's holder
 * unlinks and rebinds it. Connect reaches the same name through the folder's descriptor and checks
 * the peer's user id before it hands the socket out. On success the caller owns the descriptors it
 * receives; on failure they are closed and read -1.
 */
#include "appleevents/SocketEndpoint.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr OSErr kProcNotFound = -600;

bool MakeAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The copy below takes size() + 1 bytes, so a path exactly as long as sun_path is refused too:
    // its terminating zero would not fit.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

OSErr TakeLock(const SocketFolder& folder, int& lockFd, std::string& errorText) {
    lockFd = openat(folder.Descriptor(), SocketEndpoint::kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (lockFd < 0) {
        errorText = std::string("cannot open the lock in ") + folder.Path() + ": " + std::strerror(errno);
        return permErr;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting for the other copy to end. The
    // kernel drops the lock with the last descriptor of this open file, so a copy that crashed
    // blocks nobody, although its lock file stays.
    if (flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        close(lockFd);
        lockFd = -1;
        errorText = "another copy already serves " + folder.Path();
        return dupFNErr;
    }
    return noErr;
}

OSErr BindAndListen(const SocketFolder& folder, int fd, std::string& errorText) {
    sockaddr_un address;
    if (!MakeAddress(folder.PathInside(SocketEndpoint::kSocketName), address)) return paramErr;
    // The lock is ours, so a socket file left here belongs to a copy that ended.
    if (unlinkat(folder.Descriptor(), SocketEndpoint::kSocketName, 0) != 0 && errno != ENOENT) {
        errorText = std::string("cannot replace the old socket: ") + std::strerror(errno);
        return permErr;
    }
    // The mode is narrowed between bind and listen: until listen runs, connections are refused, so
    // none is made under the mode that bind gave the file.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        fchmodat(folder.Descriptor(), SocketEndpoint::kSocketName, 0600, 0) != 0 || listen(fd, 16) != 0) {
        errorText = std::string("cannot listen in ") + folder.Path() + ": " + std::strerror(errno);
        return permErr;
    }
    return noErr;
}

} // namespace

OSErr SocketEndpoint::Listen(const SocketFolder& folder, int& listenFd, int& lockFd, std::string& errorText) {
    listenFd = -1;
    if (OSErr err = TakeLock(folder, lockFd, errorText)) return err;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    OSErr err = fd < 0 ? OSErr(permErr) : BindAndListen(folder, fd, errorText);
    if (err) {
        if (fd >= 0) close(fd);
        close(lockFd);
        lockFd = -1;
        return err;
    }
    listenFd = fd;
    return noErr;
}

OSErr SocketEndpoint::Connect(const SocketFolder& folder, int& fd, std::string& errorText) {
    sockaddr_un address;
    fd = -1;
    if (!MakeAddress(folder.PathInside(kSocketName), address)) return paramErr;
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return permErr;
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // Saved first, since close may overwrite errno.
        int error = errno;
        close(s);
        errorText = "no copy of Kavor is running (" + folder.Path() + "/" + kSocketName + ": " +
                    std::strerror(error) + ")";
        return kProcNotFound;
    }
    if (!PeerIsSameUser(s)) {
        close(s);
        errorText = "the socket in " + folder.Path() + " is served by another user; refused";
        return permErr;
    }
    fd = s;
    return noErr;
}

bool SocketEndpoint::PeerIsSameUser(int fd) {
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The kernel records these credentials when the peer calls connect or listen. A failed or
    // short answer counts as another user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) return false;
    return credentials.uid == geteuid();
}
