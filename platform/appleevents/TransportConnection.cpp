/*
 * Cuts an incoming byte stream into length-prefixed messages and buffers the replies going out.
 * Read resumes where the last call stopped, first in the prefix, then in the body. Once it has
 * answered `message`, it answers with the same body until NextMessage is called. Send appends to
 * the output and Flush drains it; what the socket does not take waits for a later Flush. The
 * object owns the descriptor and closes it at the end.
 */
#include "appleevents/TransportConnection.h"

#include "appleevents/MessageReader.h"
#include "base/Endian.h"

#include <algorithm>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The body grows as its bytes arrive: a length alone reserves nothing.
constexpr size_t kReadChunk = 64 * 1024;

} // namespace

TransportConnection::TransportConnection(int fd) : fFd(fd) {}

TransportConnection::~TransportConnection() {
    if (fFd >= 0) close(fFd);
}

TransportConnection::Input TransportConnection::Read() {
    if (fLengthRead < kMessageLengthSize) {
        Input input = ReadLength();
        if (input != Input::message) return input;
    }
    return ReadBody();
}

TransportConnection::Input TransportConnection::ReadLength() {
    ssize_t got = ReadSome(fLength + fLengthRead, kMessageLengthSize - fLengthRead);
    if (got == 0) return Input::closed;
    if (got < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? Input::pending : Input::closed;
    fLengthRead += size_t(got);
    if (fLengthRead < kMessageLengthSize) return Input::pending;
    UInt32 length = ReadBE32(fLength);
    if (!MessageReader::CheckBodyLength(length, fFault)) return Input::fault;
    fBodySize = length;
    return Input::message;
}

TransportConnection::Input TransportConnection::ReadBody() {
    while (fBody.size() < fBodySize) {
        size_t had = fBody.size();
        size_t want = std::min(kReadChunk, fBodySize - had);
        // Grown for the read, then cut back to what came, so the size counts received bytes only:
        // with 100 held and 40 read, it ends at 140.
        fBody.resize(had + want);
        ssize_t got = ReadSome(fBody.data() + had, want);
        // Saved before the resize, which may change errno.
        int error = errno;
        fBody.resize(had + size_t(std::max<ssize_t>(got, 0)));
        if (got == 0) return Input::closed;
        if (got < 0) return error == EAGAIN || error == EWOULDBLOCK || error == EINTR ? Input::pending : Input::closed;
    }
    return Input::message;
}

// Without flags, recv blocks unless the descriptor itself is non-blocking, so the constructor must
// be given one that is.
ssize_t TransportConnection::ReadSome(UInt8* into, size_t count) { return recv(fFd, into, count, 0); }

void TransportConnection::NextMessage() {
    fLengthRead = 0;
    fBodySize = 0;
    fBody.clear();
    // clear alone keeps the capacity, and an idle connection would go on holding its last
    // message's memory.
    fBody.shrink_to_fit();
}

bool TransportConnection::Send(const std::vector<UInt8>& bytes) {
    if (!HasOutput()) {
        fOutput.clear();
        fSent = 0;
    }
    fOutput.insert(fOutput.end(), bytes.begin(), bytes.end());
    return Flush();
}

bool TransportConnection::Flush() {
    while (HasOutput()) {
        ssize_t put = send(fFd, fOutput.data() + fSent, fOutput.size() - fSent, MSG_NOSIGNAL | MSG_DONTWAIT);
        // A full socket is no failure: the answer is true and HasOutput() stays true.
        if (put < 0) return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        fSent += size_t(put);
    }
    fOutput.clear();
    fSent = 0;
    return true;
}
