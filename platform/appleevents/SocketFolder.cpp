/*
 * Opens a directory once, checks it through that descriptor, and hands out names that resolve
 * through the same descriptor. Open first drops a folder held before, and its failures pass
 * through Refuse, which closes the descriptor and keeps the reason. Paths from PathInside work
 * only after a successful Open and while this object still holds the folder.
 */
#include "appleevents/SocketFolder.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

SocketFolder::~SocketFolder() { Close(); }

std::string SocketFolder::DefaultPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') return std::string(runtime) + "/kavor";
    const char* temporary = std::getenv("TMPDIR");
    std::string base = temporary && temporary[0] == '/' ? temporary : "/tmp";
    return base + "/kavor-" + std::to_string(geteuid());
}

OSErr SocketFolder::Open(const std::string& path, bool create) {
    Close();
    fPath = path;
    fErrorText.clear();
    // EEXIST is no failure: whatever already bears the name must pass the same open and checks as
    // a new folder.
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return Refuse(errno == ENOENT ? fnfErr : permErr, "cannot make the folder " + path + ": " + std::strerror(errno));
    fFd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fFd < 0) {
        int error = errno;
        if (error == ENOENT) return Refuse(fnfErr, "no folder " + path);
        if (error == ELOOP || error == ENOTDIR) return Refuse(permErr, path + " is a link or not a folder; refused");
        return Refuse(permErr, "cannot open the folder " + path + ": " + std::strerror(error));
    }
    return CheckOpened();
}

OSErr SocketFolder::CheckOpened() {
    struct stat st {};
    if (fstat(fFd, &st) != 0) return Refuse(permErr, "cannot examine the folder " + fPath);
    if (!S_ISDIR(st.st_mode)) return Refuse(permErr, fPath + " is not a folder; refused");
    if (st.st_uid != geteuid()) return Refuse(permErr, fPath + " belongs to another user; refused");
    // One group or other bit is enough to refuse: 0750 & 077 leaves 050, while 0700 & 077 leaves
    // 0.
    if ((st.st_mode & 077) != 0) return Refuse(permErr, fPath + " is open to other users (not mode 0700); refused");
    return noErr;
}

std::string SocketFolder::PathInside(const char* name) const {
    // With descriptor 5, "events" gives /proc/self/fd/5/events, however long the folder's own path
    // is.
    return "/proc/self/fd/" + std::to_string(fFd) + "/" + name;
}

OSErr SocketFolder::Refuse(OSErr code, std::string text) {
    Close();
    fErrorText = std::move(text);
    return code;
}

void SocketFolder::Close() {
    if (fFd >= 0) close(fFd);
    fFd = -1;
}
