#include "resources/PosixForkBackend.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Larger files are not resource forks that the layout's offsets can address;
// they are refused before being read into memory.
constexpr off_t kMaxForkSize = off_t(64) << 20;

OSErr ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return fnfErr;
    case EACCES:
    case EPERM:
        return permErr;
    case EROFS:
        return vLckdErr;
    case ENOSPC:
    case EDQUOT:
        return dskFulErr;
    case EISDIR:
        return notAFileErr;
    case ENAMETOOLONG:
        return bdNamErr;
    case ENOMEM:
        return memFullErr;
    default:
        return ioErr;
    }
}

std::string Folder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string LeafName(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

OSErr WriteAll(int fd, const std::vector<UInt8>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? ErrorFromErrno(errno) : ioErr;
        done += std::size_t(n);
    }
    return noErr;
}

OSErr ReadAll(int fd, std::size_t size, std::vector<UInt8>& bytes) {
    bytes.resize(size);
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, bytes.data() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return ErrorFromErrno(errno);
        if (n == 0)
            break; // the file shrank while being read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return noErr;
}

// A temporary file beside the target, created exclusively (so the process's
// umask applies to its permissions). Its name starts with a dot so that it
// stays out of listings while it exists.
int CreateTemporary(const std::string& target, std::string& tempPath) {
    std::random_device seed;
    std::mt19937 random(seed());
    std::string stem = Folder(target) + "/." + LeafName(target) + ".";
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        tempPath = stem + suffix;
        int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

void SyncFolder(const std::string& path) {
    int fd = ::open(Folder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes the bytes to a new temporary file beside target and flushes them.
// On failure nothing is left behind.
OSErr WriteTemporary(const std::string& target, const std::vector<UInt8>& bytes, const struct stat* keepMode,
                     std::string& tempPath) {
    int fd = CreateTemporary(target, tempPath);
    if (fd < 0)
        return ErrorFromErrno(errno);
    OSErr err = WriteAll(fd, bytes);
    if (err == noErr && keepMode && ::fchmod(fd, keepMode->st_mode & 07777) != 0)
        err = ErrorFromErrno(errno);
    if (err == noErr && ::fsync(fd) != 0)
        err = ErrorFromErrno(errno);
    if (::close(fd) != 0 && err == noErr)
        err = ErrorFromErrno(errno);
    if (err != noErr)
        ::unlink(tempPath.c_str());
    return err;
}

// Moves the finished temporary file to a name that must not exist yet.
OSErr PlaceNew(const std::string& tempPath, const std::string& target) {
    if (::renameat2(AT_FDCWD, tempPath.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return noErr;
    int error = errno;
    if (error == EINVAL || error == ENOSYS) {
        // A file system without no-replace renames: a hard link fails the same way on an existing name.
        if (::link(tempPath.c_str(), target.c_str()) == 0) {
            ::unlink(tempPath.c_str());
            return noErr;
        }
        error = errno;
    }
    ::unlink(tempPath.c_str());
    return error == EEXIST ? dupFNErr : ErrorFromErrno(error);
}

} // namespace

OSErr PosixForkBackend::Open(const char* path, std::unique_ptr<PosixForkBackend>& backend) {
    if (!path || !*path)
        return paramErr;
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved))
        return ErrorFromErrno(errno);
    struct stat info;
    if (::stat(resolved, &info) != 0)
        return ErrorFromErrno(errno);
    if (S_ISDIR(info.st_mode))
        return notAFileErr;
    if (!S_ISREG(info.st_mode))
        return paramErr;
    backend.reset(new PosixForkBackend(resolved, std::string("file:") + resolved));
    return noErr;
}

OSErr PosixForkBackend::Create(const char* path, const std::vector<UInt8>& fork) {
    if (!path || !*path)
        return paramErr;
    struct stat info;
    if (::lstat(path, &info) == 0)
        return dupFNErr;
    std::string target = path;
    std::string tempPath;
    OSErr err = WriteTemporary(target, fork, nullptr, tempPath);
    if (err != noErr)
        return err;
    err = PlaceNew(tempPath, target);
    if (err == noErr)
        SyncFolder(target);
    return err;
}

OSErr PosixForkBackend::ReadFork(std::vector<UInt8>& bytes) {
    bytes.clear();
    int fd = ::open(fPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return ErrorFromErrno(errno);
    struct stat info;
    OSErr err = noErr;
    if (::fstat(fd, &info) != 0)
        err = ErrorFromErrno(errno);
    else if (!S_ISREG(info.st_mode))
        err = notAFileErr;
    else if (info.st_size > kMaxForkSize)
        err = mapReadErr;
    else
        err = ReadAll(fd, std::size_t(info.st_size), bytes);
    ::close(fd);
    return err;
}

OSErr PosixForkBackend::WriteFork(const std::vector<UInt8>& bytes) {
    struct stat info;
    bool exists = ::stat(fPath.c_str(), &info) == 0;
    std::string tempPath;
    OSErr err = WriteTemporary(fPath, bytes, exists ? &info : nullptr, tempPath);
    if (err != noErr)
        return err;
    if (::rename(tempPath.c_str(), fPath.c_str()) != 0) {
        err = ErrorFromErrno(errno);
        ::unlink(tempPath.c_str());
        return err;
    }
    SyncFolder(fPath);
    return noErr;
}

bool PosixForkBackend::CanWrite() const {
    return ::access(fPath.c_str(), W_OK) == 0 && ::access(Folder(fPath).c_str(), W_OK | X_OK) == 0;
}

std::string PosixForkBackend::Identity() const { return fIdentity; }
