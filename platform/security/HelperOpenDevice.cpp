#include "security/HelperOpenDevice.h"

#include "base/MacTypes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/openat2.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// The character devices of the SCSI generic driver.
constexpr unsigned kScsiGenericMajor = 21;

// Opens without following a link on any part of the path; where the kernel
// cannot refuse links along the path, at least not the node itself.
int OpenNoLinks(const char* path, int flags) {
    open_how how{};
    how.flags = UInt64(flags);
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd = syscall(SYS_openat2, AT_FDCWD, path, &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS) return int(fd);
    return open(path, flags | O_NOFOLLOW);
}

bool IsDeviceNode(const struct stat& info) {
    return S_ISBLK(info.st_mode) || (S_ISCHR(info.st_mode) && major(info.st_rdev) == kScsiGenericMajor);
}

int Fail(int socket, int error) {
    HelperSendDescriptor(socket, -1, error ? error : EIO);
    return 1;
}

} // namespace

bool HelperSendDescriptor(int socket, int fd, int status) {
    status &= 0xFF;
    if (fd < 0 && status == 0) status = EIO;
    char data[2] = {0, char(status)};
    iovec part{data, sizeof data};
    msghdr message{};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    if (status == 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* rights = CMSG_FIRSTHDR(&message);
        rights->cmsg_level = SOL_SOCKET;
        rights->cmsg_type = SCM_RIGHTS;
        rights->cmsg_len = CMSG_LEN(sizeof(int));
        std::memcpy(CMSG_DATA(rights), &fd, sizeof fd);
    }
    ssize_t sent;
    do
        sent = sendmsg(socket, &message, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
    return sent == ssize_t(sizeof data);
}

int HelperOpenDevice(int argc, char* const* argv, int socket) {
    bool write = false;
    int index = 0;
    if (index < argc && std::strcmp(argv[index], "-w") == 0) {
        write = true;
        ++index;
    }
    if (argc - index != 1 || argv[index][0] != '/') return Fail(socket, EINVAL);
    // Not blocking: a drive without a medium still opens, and a FIFO put in
    // a device's place cannot hold the helper up.
    int fd = OpenNoLinks(argv[index], (write ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return Fail(socket, errno);
    struct stat info;
    if (fstat(fd, &info) != 0 || !IsDeviceNode(info)) {
        close(fd);
        return Fail(socket, EPERM);
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    bool sent = HelperSendDescriptor(socket, fd, 0);
    close(fd);
    return sent ? 0 : 1;
}
