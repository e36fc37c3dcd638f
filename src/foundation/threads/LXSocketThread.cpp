/*
 * Runs TCP sockets on threads of their own: a base that owns a socket and a control pair, a thread
 * for one connection, and a listener that starts the threads IncomingConnection makes for accepted
 * sockets. Waits for traffic go through SelectLoop, which watches the socket and the control pair
 * together, so SendControlRequest can reach a thread that is waiting. The sockets are
 * non-blocking, and an operation that finds nothing after all goes back to SelectLoop. Run calls
 * RunExceptionSafe and passes an LException to ExceptionCaught.
 */
#include "src/foundation/threads/LXSocketThread.h"

#include "base/MacErrors.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/threads/LXThreadSet.h"
#include "src/foundation/threads/StXIOMode.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kBacklog = 5;
constexpr intptr_t kCancelData = -1;
// A control request: the code, then a pointer-sized datum.
constexpr size_t kRequestSize = sizeof(SInt32) + sizeof(intptr_t);

void MakeNonBlocking(int fd) {
    // The present flags are read first, so that only O_NONBLOCK is added and the others survive.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) LException::Throw(LXSocketThread::kSocketFailed);
}

bool ReadLocalAddress(int fd, LXSocketAddress& out) {
    // Large enough for an address of any family, since a socket handed in need not be IPv4.
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || length == 0) return false;
    out = LXSocketAddress(reinterpret_cast<sockaddr*>(&address), length);
    return true;
}

} // namespace

LXSocketThread::LXSocketThread(const LXSocketAddress& local) : Runner(LXThread::Group::kFreeLevel) {
    fSocket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fSocket < 0) LException::Throw(kSocketFailed);
    try {
        // sInvalid means no particular local address: bind is skipped and the system picks one.
        if (local != LXSocketAddress::sInvalid) {
            sockaddr_in address;
            local.ToSystem(address);
            // The connections of an earlier listener on the port linger in
            // TIME_WAIT: they must not keep a new one from binding it. A port
            // another socket listens on is still refused.
            int reuse = 1;
            setsockopt(fSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
            if (bind(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                ThrowException(LException(kBindFailed));
        }
        // Asked of the system after bind, so that fLocal holds the real port when the caller asked
        // for port 0.
        if (!ReadLocalAddress(fSocket, fLocal)) LException::Throw(kSocketFailed);
        MakeControlPair();
        MakeNonBlocking(fSocket);
    } catch (...) {
        // No destructor runs for an object whose constructor throws, so what was opened is closed
        // here.
        Zap(fSocket);
        Zap(fControlRead);
        Zap(fControlWrite);
        throw;
    }
}

// The socket is closed once whatever fails, the thread's making included; a
// subclass that fails later closes it through this destructor.
LXSocketThread::LXSocketThread(int socket) try : Runner(LXThread::Group::kFreeLevel) {
    if (socket < 0) LException::Throw(paramErr);
    fSocket = socket;
    try {
        if (!ReadLocalAddress(fSocket, fLocal)) LException::Throw(kSocketFailed);
        MakeControlPair();
        MakeNonBlocking(fSocket);
    } catch (...) {
        // Dropped, not closed: the outer handler closes the same descriptor through the parameter,
        // and closing it twice could hit a number already given to another file.
        fSocket = -1;
        Zap(fControlRead);
        Zap(fControlWrite);
        throw;
    }
} catch (...) {
    // The exception goes on by itself after this handler, as the language requires of a
    // constructor's function try block.
    if (socket >= 0) close(socket);
}

void LXSocketThread::MakeControlPair() {
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) LException::Throw(kSocketFailed);
    // Both ends are stored before MakeNonBlocking can throw, so that the constructors' handlers
    // can close them.
    fControlWrite = pair[0];
    fControlRead = pair[1];
    // A full pipe must not stall the sender, nor an empty one the thread in SelectLoop.
    MakeNonBlocking(fControlWrite);
    MakeNonBlocking(fControlRead);
}

LXSocketThread::~LXSocketThread() {
    Zap(fSocket);
    Zap(fControlWrite);
    Zap(fControlRead);
}

void LXSocketThread::Zap(int& descriptor) {
    if (descriptor >= 0) close(descriptor);
    // With -1 stored, a second Zap does nothing instead of closing a number the system may have
    // reused.
    descriptor = -1;
}

// Packs code and datum without padding, 4 + 8 = 12 bytes where pointers have 8, and sends them in
// one write. SelectLoop unpacks them in the same order.
void LXSocketThread::SendControlRequest(SInt32 code, intptr_t data) {
    char request[kRequestSize];
    std::memcpy(request, &code, sizeof code);
    std::memcpy(request + sizeof code, &data, sizeof data);
    ssize_t written;
    do
        written = write(fControlWrite, request, sizeof request);
    while (written < 0 && errno == EINTR);
}

void LXSocketThread::CancelPendingIO() { SendControlRequest(kCancelCode, kCancelData); }

void LXSocketThread::ProcessControlRequest(SInt32, intptr_t) {}

void LXSocketThread::ThrowException(const LException& e) { throw LException(e); }

void LXSocketThread::CloseExceptionCaught(const LException&) {}

void LXSocketThread::ErrorExceptionCaught(const LException& e) {
    ErrorAlert(e);
    SetError(1);
}

// A connection that failed or broke goes to CloseExceptionCaught, which does nothing by default;
// other errors raise an alert and mark the thread with an error.
void LXSocketThread::ExceptionCaught(const LException& e) {
    if (e.GetErrorCode() == kConnectFailed || e.GetErrorCode() == kConnectionBroken)
        CloseExceptionCaught(e);
    else
        ErrorExceptionCaught(e);
}

void LXSocketThread::Run() {
    try {
        RunExceptionSafe();
    } catch (const LException& e) {
        // A kill arrives as the silent code, which no alert shows.
        ExceptionCaught(e);
    }
}

// Answers true once the socket is ready in a direction asked for, and false when time runs out or
// select fails. A control request is handled in between and the wait resumes; the time left is
// worked out again on each pass, so requests do not extend the deadline.
bool LXSocketThread::SelectLoop(bool read, bool write, const LXTimeStamp& deadline) {
    for (;;) {
        // An fd_set has room only for descriptors below FD_SETSIZE; FD_SET with a higher one would
        // write outside it.
        if (std::max(fSocket, fControlRead) >= FD_SETSIZE) LException::Throw(kDescriptorTooHigh);
        fd_set reads, writes;
        // select overwrites the sets with its findings, so they are filled afresh on each pass.
        FD_ZERO(&reads);
        FD_ZERO(&writes);
        FD_SET(fControlRead, &reads);
        if (read) FD_SET(fSocket, &reads);
        if (write) FD_SET(fSocket, &writes);
        timeval timeout = {0, 0};
        timeval* wait = &timeout;
        if (deadline.IsForever()) {
            wait = nullptr;
        } else if (!deadline.IsNever()) {
            // At least 1, because select refuses a negative timeout once the deadline has passed.
            // 2500000 microseconds left become 2 s and 500000 microseconds. Forever passes a null
            // pointer instead, and never keeps the zero timeout, which only polls.
            SInt64 micros = std::max<SInt64>(1, (deadline.Nanos() - LXTimeStamp::CurrentTime().Nanos()) / 1000);
            timeout.tv_sec = time_t(micros / 1000000);
            timeout.tv_usec = suseconds_t(micros % 1000000);
        }
        int ready;
        {
            StXIOMode io;
            do
                ready = select(std::max(fSocket, fControlRead) + 1, &reads, &writes, nullptr, wait);
            while (ready < 0 && errno == EINTR);
        }
        if (ready <= 0) return false;
        if (FD_ISSET(fControlRead, &reads)) {
            char request[kRequestSize];
            // Takes one request per pass; a further one stays in the stream and ends the next
            // select at once.
            if (::read(fControlRead, request, sizeof request) == ssize_t(sizeof request)) {
                SInt32 code;
                intptr_t data;
                std::memcpy(&code, request, sizeof code);
                std::memcpy(&data, request + sizeof code, sizeof data);
                // ProcessControlRequest runs on the thread that waits here, not on the sender's.
                if (!(code == kCancelCode && data == kCancelData)) ProcessControlRequest(code, data);
            }
        }
        if ((read && FD_ISSET(fSocket, &reads)) || (write && FD_ISSET(fSocket, &writes))) return true;
    }
}

// Answers the new descriptor, -2 when SelectLoop gave up, or -1 when accept failed. A client can
// vanish between select and accept; the non-blocking accept then reports EAGAIN and the wait
// starts again.
int LXSocketThread::AcceptLoop(const LXTimeStamp& deadline) {
    for (;;) {
        if (!SelectLoop(true, false, deadline)) return -2;
        int accepted;
        do
            accepted = accept4(fSocket, nullptr, nullptr, SOCK_CLOEXEC);
        while (accepted < 0 && errno == EINTR);
        if (accepted >= 0) return accepted;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return -1;
    }
}

void LXSocketThread::Listen() {
    if (listen(fSocket, kBacklog) != 0) LException::Throw(kSocketFailed);
}

LXSocketIOThread::LXSocketIOThread(const LXSocketAddress& local, const LXSocketAddress& remote,
                                   const LXTimeStamp& deadline)
    : LXSocketThread(local), fConnecting(true), fDeadline(deadline), fRemote(remote) {}

LXSocketIOThread::LXSocketIOThread(int socket)
    : LXSocketThread(socket), fConnecting(false), fDeadline(LXTimeStamp::sForever) {
    ReadPeer();
}

void LXSocketIOThread::ReadPeer() {
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (getpeername(fSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0 || length < 1 ||
        length > sizeof(sockaddr_storage))
        LException::Throw(kSocketFailed);
    fRemote = LXSocketAddress(reinterpret_cast<sockaddr*>(&address), length);
}

void LXSocketIOThread::Connect() {
    sockaddr_in address;
    fRemote.ToSystem(address);
    int result;
    do
        result = connect(fSocket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    while (result < 0 && errno == EINTR);
    if (result < 0 && errno != EINPROGRESS) ThrowException(LException(kConnectFailed));
    // On a non-blocking socket EINPROGRESS means the attempt goes on. The socket turns writable
    // when it has ended, well or badly, and SO_ERROR below tells which.
    if (result < 0 && !SelectLoop(false, true, fDeadline)) ThrowException(LException(kConnectFailed));
    int error = 0;
    socklen_t size = sizeof error;
    if (getsockopt(fSocket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
        ThrowException(LException(kConnectFailed));
    ReadPeer();
}

void LXSocketIOThread::RunExceptionSafe() {
    if (fConnecting) Connect();
    // Reached only when Connect returned; a failed one throws past DoRunExceptionSafe.
    fConnecting = false;
    DoRunExceptionSafe();
}

// Answers true only when all size bytes have come. Asked for 10, it goes on after 4 and ends when
// 6 more arrive; if the deadline passes or the peer stops sending after the 4, it answers false
// with *received at 4. A size of 0 or less leaves *received alone.
bool LXSocketIOThread::Read(void* buffer, long size, long* received, const LXTimeStamp& deadline) {
    if (size <= 0) return true;
    char* at = static_cast<char*>(buffer);
    long got = 0;
    ssize_t last = 0;
    for (;;) {
        if (!SelectLoop(true, false, deadline)) {
            if (received) *received = got;
            return false;
        }
        do
            last = ::read(fSocket, at + got, size_t(size - got));
        while (last < 0 && errno == EINTR);
        if (last > 0) got += last;
        if (last > 0 && got < size) continue;
        if (last < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        break;
    }
    if (received) *received = got;
    // A read of 0 bytes is the end of the stream, not an error, so it throws nothing.
    if (last == 0) return false;
    if (last < 0) ThrowException(LException(kConnectionBroken));
    return true;
}

bool LXSocketIOThread::Write(const void* data, long size, long* sent, const LXTimeStamp& deadline) {
    if (size <= 0) return true;
    const char* at = static_cast<const char*>(data);
    long done = 0;
    ssize_t last = 0;
    for (;;) {
        if (!SelectLoop(false, true, deadline)) {
            if (sent) *sent = done;
            return false;
        }
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; otherwise SIGPIPE
        // would by default end the process. A partial send moves done forward, and the rest
        // follows after another SelectLoop.
        do
            last = send(fSocket, at + done, size_t(size - done), MSG_NOSIGNAL);
        while (last < 0 && errno == EINTR);
        if (last > 0) done += last;
        if (last > 0 && done < size) continue;
        if (last < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        break;
    }
    if (sent) *sent = done;
    if (last < 0) ThrowException(LException(kConnectionBroken));
    return true;
}

bool LXSocketIOThread::PeerHasHungUp() const {
    // POLLRDHUP shows that the peer has stopped sending even while unread data remain. POLLHUP and
    // POLLERR are reported without being asked for, and the timeout of 0 below makes this a mere
    // look.
    pollfd watched = {fSocket, POLLRDHUP, 0};
    int result;
    do
        result = poll(&watched, 1, 0);
    while (result < 0 && errno == EINTR);
    return result > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void LXSocketIOThread::TearDown(bool sending, bool receiving) {
    int how = sending && receiving ? SHUT_RDWR : sending ? SHUT_WR : SHUT_RD;
    // shutdown ends the traffic but leaves the descriptor open; closing it stays with the
    // destructor.
    if (shutdown(fSocket, how) != 0) LException::Throw(kSocketFailed);
}

LXSocketListenThread::LXSocketListenThread(const LXSocketAddress& local, LXThreadSet* threads)
    : LXSocketThread(local), fThreads(threads) {}

void LXSocketListenThread::RunExceptionSafe() {
    Listen();
    for (;;) {
        int accepted = AcceptLoop(LXTimeStamp::sForever);
        if (accepted < 0) continue;
        // The socket is IncomingConnection's from here: a body that fails to
        // be made has closed it already, and the number may be someone
        // else's by now.
        LXSocketIOThread* body = nullptr;
        try {
            body = IncomingConnection(accepted);
        } catch (const LException& e) {
            // An LException costs only this one connection, while anything else ends the
            // listening.
            ExceptionCaught(e);
            continue;
        } catch (...) {
            break;
        }
        if (!body) continue;
        // Entered before Resume, so that the set knows the thread before it can run and finish.
        if (fThreads && body->GetThread()) fThreads->AddThreadID(body->GetThread()->GetID());
        body->Resume();
    }
}
