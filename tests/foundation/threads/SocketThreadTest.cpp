// Socket threads on the loopback: reads that end early, a connect that comes
// too late, a kill that reaches a thread waiting for its socket, and
// addresses read from text.
#include "ThreadTestSupport.h"

#include "src/foundation/threads/LXSocketThread.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

using namespace threadtest;

using SocketThread = ThreadFixture;

// A connection whose work is the test's lambda; remembers how it ended.
class TestConnection : public LXSocketIOThread {
public:
    // The descriptor belongs to the connection from here on, and the tests do not close it
    // themselves.
    TestConnection(int socket, std::function<void(TestConnection&)> work)
        : LXSocketIOThread(socket), fWork(std::move(work)) {}
    // Connects to the remote address by itself and leaves fWork empty, which is why
    // DoRunExceptionSafe checks it before the call.
    TestConnection(const LXSocketAddress& remote, const LXTimeStamp& deadline)
        : LXSocketIOThread(LXSocketAddress::sInvalid, remote, deadline) {}
    // The tests that resume a connection never delete it: it destroys itself when its thread ends,
    // and this flag is how they learn of it.
    ~TestConnection() override { sDone = true; }
    void DoRunExceptionSafe() override {
        if (fWork) fWork(*this);
    }
    // A connection that merely closed and one that failed are reported through different calls.
    // They are kept apart so that a test can tell which way an exception took.
    void CloseExceptionCaught(const LException& e) override { sClosed = e.GetErrorCode(); }
    void ErrorExceptionCaught(const LException& e) override { sError = e.GetErrorCode(); }

    // Static because they are read after the connection has been destroyed. All connections share
    // them, so each test calls Reset before it makes one.
    static inline std::atomic<bool> sDone{false};
    static inline std::atomic<SInt32> sClosed{0};
    static inline std::atomic<SInt32> sError{0};

private:
    std::function<void(TestConnection&)> fWork;
};

// A connected pair on the loopback: the accepted end and the peer's.
struct LoopbackPair {
    int accepted = -1, peer = -1;
    LoopbackPair() {
        int listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is zero, so the system picks a free one; getsockname reads it back into address
        // for the connect below.
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t size = sizeof address;
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
        listen(listener, 1);
        peer = socket(AF_INET, SOCK_STREAM, 0);
        // Works on a single thread because the system completes the connection in the listen
        // queue, before accept is called.
        connect(peer, reinterpret_cast<sockaddr*>(&address), sizeof address);
        accepted = accept(listener, nullptr, nullptr);
        close(listener);
    }
    // Closes the peer's end alone, since the accepted one has gone to a connection. A test that
    // closes the peer itself sets it to -1, so that a number reused meanwhile is not closed here.
    ~LoopbackPair() {
        if (peer >= 0) close(peer);
    }
};

void Reset() {
    TestConnection::sDone = false;
    TestConnection::sClosed = 0;
    TestConnection::sError = 0;
}

TEST_F(SocketThread, AReadEndsWithWhatCameBeforeThePeerClosed) {
    Reset();
    LoopbackPair pair;
    // 38 characters of text; the zeroes that fill the array are sent too, so exactly 40 bytes
    // arrive.
    char sent[40] = "forty bytes of a hundred asked for....";
    ASSERT_EQ(write(pair.peer, sent, sizeof sent), ssize_t(sizeof sent));
    close(pair.peer);
    pair.peer = -1;
    // Both start at values the test does not expect, so a lambda that never ran would fail the
    // checks.
    std::atomic<bool> result{true};
    std::atomic<long> received{-1};
    auto* connection = new TestConnection(pair.accepted, [&](TestConnection& c) {
        char buffer[100];
        long got = 0;
        result = c.Read(buffer, sizeof buffer, &got, LXTimeStamp::sForever);
        received = got;
    });
    // Asked before Resume, because afterwards the connection may finish and destroy itself at any
    // moment.
    EXPECT_EQ(connection->GetRemoteAddress().Family(), LXSocketAddress::kIPv4);
    connection->Resume();
    ASSERT_TRUE(WaitUntil([] { return TestConnection::sDone.load(); }));
    // The read reports failure since 100 bytes were wanted, yet still tells how many came.
    EXPECT_FALSE(result);
    EXPECT_EQ(received, 40);
}

// A session waiting on something else still learns that its client left,
// though the client's last bytes lie unread.
TEST_F(SocketThread, APeerThatWentAwayIsSeenWithoutReading) {
    Reset();
    LoopbackPair pair;
    // This connection is never resumed, so it does not destroy itself and the test has to own it.
    std::unique_ptr<TestConnection> connection(new TestConnection(pair.accepted, nullptr));
    EXPECT_FALSE(connection->PeerHasHungUp());
    ASSERT_EQ(write(pair.peer, "unread", 6), 6);
    EXPECT_FALSE(connection->PeerHasHungUp());
    close(pair.peer);
    pair.peer = -1;
    // The close needs a moment to arrive at the other end, hence the wait instead of a single
    // check.
    EXPECT_TRUE(WaitUntil([&] { return connection->PeerHasHungUp(); }));
}

TEST_F(SocketThread, ALateConnectEndsWithoutAnAlert) {
    Reset();
    // An address that answers nothing, and a deadline already passed.
    LXSocketAddress nowhere(0x0AFFFF01, 9);
    auto* connection = new TestConnection(nowhere, LXTimeStamp::sNever);
    connection->Resume();
    ASSERT_TRUE(WaitUntil([] { return TestConnection::sDone.load(); }));
    // A missed deadline has to arrive as a close and not as an error.
    EXPECT_EQ(TestConnection::sClosed, LXSocketThread::kConnectFailed);
    EXPECT_EQ(TestConnection::sError, 0);
}

TEST_F(SocketThread, AKillReachesAThreadWaitingForItsSocket) {
    Reset();
    LoopbackPair pair;
    std::atomic<bool> waiting{false};
    auto* connection = new TestConnection(pair.accepted, [&](TestConnection& c) {
        waiting = true;
        // The peer sends nothing and there is no deadline, so only the kill can end this wait.
        c.SelectLoop(true, false, LXTimeStamp::sForever);
    });
    // Taken before Resume. The thread is then looked up by number, which can be answered even when
    // the thread is gone, unlike a call through the connection.
    SInt32 id = connection->GetThread()->GetID();
    connection->Resume();
    ASSERT_TRUE(WaitUntil([&] { return waiting.load(); }));
    LXThread* thread = LXThread::FindThreadByID(id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Delete(0, true), noErr);
    // Checked without waiting: when Delete returns, the thread has already ended. The next line
    // shows that the kill still ran the connection's destructor.
    EXPECT_TRUE(Ended(id));
    EXPECT_TRUE(TestConnection::sDone);
}

// A listener whose bodies cannot read their peer: the accepted descriptor
// is put over an unconnected socket first. The number the failed body freed
// is taken again at once, as another thread might; the listener must leave
// it alone.
class UnreadablePeerListener : public LXSocketListenThread {
public:
    UnreadablePeerListener() : LXSocketListenThread(LXSocketAddress(0x7F000001, 0), nullptr) {}
    LXSocketIOThread* IncomingConnection(int socket) override {
        int unconnected = ::socket(AF_INET, SOCK_STREAM, 0);
        // dup2 closes the accepted connection and puts the unconnected socket under its number, so
        // the constructor below finds no peer to read. The spare number is closed, leaving just
        // the one the listener handed over.
        dup2(unconnected, socket);
        close(unconnected);
        fAccepted = socket;
        try {
            return new TestConnection(socket, nullptr);
        } catch (...) {
            fFreedStillOpen = fcntl(socket, F_GETFD) >= 0;
            // open returns the lowest free number, which is expected to be the one just freed. If
            // the listener now closed its socket once more, it would hit this file.
            fReused = open("/dev/null", O_RDONLY | O_CLOEXEC);
            throw;
        }
    }
    void ExceptionCaught(const LException& e) override {
        fCode = e.GetErrorCode();
        // Set after the code, because the test waits for this flag and then reads fCode.
        fFailed = true;
    }

    std::atomic<int> fAccepted{-1}, fReused{-1};
    std::atomic<bool> fFreedStillOpen{true}, fFailed{false};
    std::atomic<SInt32> fCode{0};
};

TEST_F(SocketThread, ABodyThatCannotReadItsPeerClosesTheAcceptedSocketOnce) {
    Reset();
    auto* listener = new UnreadablePeerListener;
    SInt32 id = listener->GetThread()->GetID();
    UInt16 port = listener->GetLocalAddress().Port();
    // The socket has to be listening before the thread starts to accept from it.
    listener->Listen();
    listener->Resume();
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([&] { return listener->fFailed.load(); }));
    EXPECT_EQ(listener->fCode, LXSocketThread::kSocketFailed);
    EXPECT_FALSE(listener->fFreedStillOpen) << "the failed body closed what it was given";
    ASSERT_EQ(listener->fReused, listener->fAccepted) << "the freed number was taken again";
    // The descriptor still answers, so the listener did not close the number a second time after
    // the constructor had done so.
    EXPECT_GE(fcntl(listener->fReused, F_GETFD), 0) << "the listener closed a descriptor that was no longer its";
    close(listener->fReused);
    close(client);
    LXThread* thread = LXThread::FindThreadByID(id);
    ASSERT_NE(thread, nullptr);
    // The listener would go on waiting for further connections, so the test ends its thread.
    EXPECT_EQ(thread->Delete(0, true), noErr);
    EXPECT_TRUE(Ended(id));
}

// A listener on a given loopback port whose connections close at once, the
// listening side first, so that they linger in TIME_WAIT on that port.
class ClosingListener : public LXSocketListenThread {
public:
    explicit ClosingListener(UInt16 port) : LXSocketListenThread(LXSocketAddress(0x7F000001, port), nullptr) {}
    // The connection's whole work is to shut down both directions, which makes this the side that
    // closes first.
    LXSocketIOThread* IncomingConnection(int socket) override {
        return new TestConnection(socket,
                                  [](TestConnection& connection) { shutdown(connection.GetSocket(), SHUT_RDWR); });
    }
};

TEST_F(SocketThread, AListenerBindsAPortWhereThoseOfTheLastOneLingerButNotOneListenedOn) {
    Reset();
    auto* first = new ClosingListener(0);
    const UInt16 port = first->GetLocalAddress().Port();
    SInt32 id = first->GetThread()->GetID();
    first->Listen();
    first->Resume();
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_TRUE(WaitUntil([] { return TestConnection::sDone.load(); }));
    char byte;
    // Zero means end of file. The client has not closed yet, so the other side must have gone
    // first, and the side that closes first is the one left in TIME_WAIT.
    EXPECT_EQ(read(client, &byte, 1), 0) << "the listening side closed first";
    close(client);
    LXThread* thread = LXThread::FindThreadByID(id);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(thread->Delete(0, true), noErr);
    // The first listener has to be gone before the port is tried again; otherwise the second bind
    // would be refused for the wrong reason.
    ASSERT_TRUE(Ended(id));

    std::unique_ptr<ClosingListener> second;
    ASSERT_NO_THROW(second = std::make_unique<ClosingListener>(port));
    // Only a port that is actually listened on must be refused, so the second listener has to
    // listen before the third is made.
    second->Listen();
    try {
        // The bind happens in the constructor, so the refusal is raised here and Listen is not
        // needed.
        ClosingListener third(port);
        ADD_FAILURE() << "a port another socket listens on was taken";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), LXSocketThread::kBindFailed);
    }
}

TEST_F(SocketThread, AddressesFromText) {
    struct Case {
        const char* text;
        UInt8 family;
        UInt32 address;
        UInt16 port;
    };
    for (const Case& c : std::vector<Case>{{"10.0.0.7:9385", 2, 0x0A000007, 9385},
                                           {"10.0.0.7", 2, 0x0A000007, 0},
                                           {"host:abc", 0, 0, 0},
                                           {"10.0.0.7:65536", 0, 0, 0},
                                           {"h\xC3\xB4st", 0, 0, 0},
                                           {"", 0, 0, 0}}) {
        LXSocketAddress address;
        // The deadline has already passed, so the result has to come from the text alone.
        address.GetHostByName(TCFString(c.text, kCFStringEncodingUTF8), true, LXTimeStamp::sNever, true);
        EXPECT_EQ(address.Family(), c.family) << c.text;
        EXPECT_EQ(address.Address(), c.address) << c.text;
        EXPECT_EQ(address.Port(), c.port) << c.text;
    }
    LXSocketAddress unresolved;
    unresolved.GetHostByName(TCFString("no-such-host"), false, LXTimeStamp::sNever, true);
    EXPECT_TRUE(unresolved == LXSocketAddress::sInvalid);

    char text[64];
    LXSocketAddress(0x0A000007, 9385).GetHostByAddr(true, LXTimeStamp::sNever, true).UTF8(sizeof text - 1, text);
    EXPECT_STREQ(text, "10.0.0.7:9385");
    // Port 0 stands for no port, so the colon and number are left out of the text.
    LXSocketAddress(0x0A000007, 0).GetHostByAddr(true, LXTimeStamp::sNever, true).UTF8(sizeof text - 1, text);
    EXPECT_STREQ(text, "10.0.0.7");
}

} // namespace
