/*
 * Runs two kinds of child process. authopen starts the helper with its standard output tied to one
 * end of a socket pair, then recv_fd reads the other end until a status arrives, with the
 * descriptor attached if the status is 0. ExecuteCmd runs a tool directly and returns its wait
 * status. Both wait for their child before returning.
 */
#include "src/recording/devices/AuthOpen.h"

#include "base/MacTypes.h"
#include "security/PrivilegedHelperExec.h"

#include <cerrno>
#include <fcntl.h>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReadOnly = 0;
constexpr int kReadWrite = 2;
// Counted without the path: argv has 99 entries once 98 arguments are in, and the next one is
// refused.
constexpr int kMaxArguments = 98;
constexpr int kTooManyArguments = -50;
constexpr int kDataSize = 4096;

// Received descriptors are already open in this process, so a path that rejects a message must
// close them here or they leak. The count comes from the payload length, since one part can hold
// several.
void CloseReceived(msghdr& message) {
    for (cmsghdr* part = CMSG_FIRSTHDR(&message); part; part = CMSG_NXTHDR(&message, part)) {
        if (part->cmsg_level != SOL_SOCKET || part->cmsg_type != SCM_RIGHTS) continue;
        size_t count = (part->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(part) + i * sizeof(int), sizeof fd);
            close(fd);
        }
    }
}

void WaitFor(pid_t child) {
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

int recv_fd(int socket) {
    for (;;) {
        char data[kDataSize];
        iovec part{data, sizeof data};
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        ssize_t received;
        do
            received = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
        while (received < 0 && errno == EINTR);
        if (received < 0) return -1;
        if (received == 0) {
            errno = ECONNRESET;
            return -1;
        }
        void* zero = std::memchr(data, 0, size_t(received));
        if (!zero) {
            // Text before the status; a descriptor with it is not the answer.
            CloseReceived(message);
            continue;
        }
        char* end = static_cast<char*>(zero);
        // The 0 must be the last byte but one: in a 4-byte message it sits at offset 2 and the
        // status at 3.
        if (end - data != received - 2) {
            CloseReceived(message);
            return -1;
        }
        int status = UInt8(end[1]);
        if (status != 0) {
            CloseReceived(message);
            return -status;
        }
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        // Alignment padding in the control buffer can leave room for a second descriptor, so the
        // exact length is checked besides the truncation flag.
        if ((message.msg_flags & MSG_CTRUNC) || !rights || rights->cmsg_level != SOL_SOCKET ||
            rights->cmsg_type != SCM_RIGHTS || rights->cmsg_len != CMSG_LEN(sizeof(int))) {
            CloseReceived(message);
            errno = EIO;
            return -1;
        }
        int fd;
        std::memcpy(&fd, CMSG_DATA(rights), sizeof fd);
        return fd;
    }
}

int authopen(const char* path, int flags) {
    if (flags != kReadOnly && flags != kReadWrite) return -1;
    std::vector<std::string> arguments{"open-device"};
    if (flags == kReadWrite) arguments.push_back("-w");
    arguments.push_back(path);
    PrivilegedHelperExec helper;
    if (!helper.Prepare(arguments)) {
        errno = EPERM;
        return -1;
    }
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        errno = EPERM;
        return -1;
    }
    pid_t child = fork();
    if (child < 0) {
        int error = errno;
        close(ends[0]);
        close(ends[1]);
        errno = error;
        return -1;
    }
    if (child == 0) {
        // dup2 clears close-on-exec on the copy the helper keeps.
        if (ends[1] != STDOUT_FILENO && dup2(ends[1], STDOUT_FILENO) != STDOUT_FILENO) _exit(1);
        // With no dup2 the flag is still set, and exec would close the helper's output.
        if (ends[1] == STDOUT_FILENO) fcntl(STDOUT_FILENO, F_SETFD, 0);
        helper.Exec();
        _exit(1);
    }
    // The parent drops its copy of the helper's end first; otherwise recv_fd would never see end
    // of file if the helper died silently.
    int result = close(ends[1]) != 0 ? -1 : recv_fd(ends[0]);
    // Saved because close and waitpid may overwrite it. The socket is closed before the wait, so
    // that a helper still writing gets an error rather than blocking both processes.
    int error = errno;
    close(ends[0]);
    WaitFor(child);
    errno = error;
    return result;
}

int ExecuteCmd(char* path, char** arguments) {
    if (!path) return 1;
    std::vector<char*> argv{path};
    for (char** a = arguments; a && *a; ++a) {
        // Dropping arguments would run the tool with another meaning.
        if (int(argv.size()) > kMaxArguments) return kTooManyArguments;
        argv.push_back(*a);
    }
    argv.push_back(nullptr);
    struct sigaction ignore{}, savedInterrupt{}, savedQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &savedInterrupt);
    sigaction(SIGQUIT, &ignore, &savedQuit);
    // The argument vector is complete before this point, because a vfork child borrows the
    // parent's memory until it execs or exits.
    pid_t child = vfork();
    if (child == 0) {
        // The tool gets the usual dispositions back.
        sigaction(SIGINT, &savedInterrupt, nullptr);
        sigaction(SIGQUIT, &savedQuit, nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    // Stays 127 when vfork fails. A child whose execv fails exits with 127, which as a wait status
    // is 127 × 256 = 32512.
    int status = 127;
    if (child > 0) {
        pid_t waited;
        do
            waited = waitpid(child, &status, 0);
        while (waited < 0 && errno == EINTR);
        if (waited < 0) status = -1;
    }
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigaction(SIGQUIT, &savedQuit, nullptr);
    return status;
}
