#include "files/FSWriteLoop.h"

#include "files/FSPosixStatus.h"
#include "files/Files.h"

#include <cerrno>
#include <sys/types.h>
#include <unistd.h>

namespace {

// One loop for both forms: writeSome writes from the given byte on and answers
// what write or pwrite answered.
template <typename WriteSome>
OSErr WriteLoop(const void* buffer, size_t count, size_t& written, WriteSome writeSome) {
    auto* bytes = static_cast<const UInt8*>(buffer);
    written = 0;
    while (written < count) {
        ssize_t n = writeSome(bytes + written, count - written, written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return FSStatusFromErrno(errno);
        if (n == 0) return ioErr;
        written += size_t(n);
    }
    return noErr;
}

} // namespace

OSErr FSWriteFully(int fd, const void* buffer, size_t count, size_t& written) {
    return WriteLoop(buffer, count, written,
                     [fd](const UInt8* from, size_t size, size_t) { return write(fd, from, size); });
}

OSErr FSWriteFullyAt(int fd, const void* buffer, size_t count, UInt64 offset, size_t& written) {
    return WriteLoop(buffer, count, written, [fd, offset](const UInt8* from, size_t size, size_t done) {
        return pwrite(fd, from, size, off_t(offset + done));
    });
}
