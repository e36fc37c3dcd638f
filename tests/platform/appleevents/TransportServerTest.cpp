// The program's side of the socket, driven by clients on another thread while
// this thread runs the event loop: events reach the installed handlers and
// their replies come back; a client that sends what cannot be read gets an
// error reply and loses its connection while the next client is served; a
// second launch hands its paths over as one open-documents event.
#include "appleevents/AppleEvents.h"
#include "appleevents/MessageReader.h"
#include "appleevents/MessageWriter.h"
#include "appleevents/SecondLaunch.h"
#include "appleevents/SocketEndpoint.h"
#include "appleevents/TransportClient.h"
#include "appleevents/TransportServer.h"
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <filesystem>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Runs a real TransportServer on a socket in a temporary folder and talks to it from client
// threads. ServeWhile runs the client's work on its own thread while the test's thread calls
// WaitNextEvent, from which the server delivers events to the installed handlers. The handlers
// note what they got in sSeen, and the client leaves its reply in variables of the test, checked
// after the join. Waiting for the client without running the loop would hang, as its reply comes
// from there.
struct Seen {
    int events = 0;
    std::vector<std::string> urls;
};
// Shared by the handlers, which are plain functions, and the tests; SetUp clears it so that counts
// start at 0.
Seen sSeen;

OSErr AnswerClass(const AppleEvent*, AppleEvent* reply, SRefCon) {
    ++sSeen.events;
    OSType capp = 'capp';
    return AEPutParamPtr(reply, keyDirectObject, typeType, &capp, sizeof capp);
}

OSErr NoteDocuments(const AppleEvent* event, AppleEvent*, SRefCon) {
    // Counted before anything can fail, so a badly formed event still shows up as delivered.
    ++sSeen.events;
    AEDesc list;
    if (OSErr err = AEGetParamDesc(event, keyDirectObject, typeAEList, &list)) return err;
    long count = 0;
    AECountItems(&list, &count);
    // Apple Event lists count from 1, so the last index is `count` itself.
    for (long i = 1; i <= count; ++i) {
        char url[1024];
        AEKeyword key;
        DescType type;
        Size size = 0;
        // The URL comes without a terminator, and `size` reports its full length even when the
        // buffer cut it short. The length is therefore limited to the buffer before the string is
        // built.
        if (AEGetNthPtr(&list, i, typeFileURL, &key, &type, url, sizeof url, &size) == noErr)
            sSeen.urls.emplace_back(url, size_t(std::min<Size>(size, sizeof url)));
    }
    AEDisposeDesc(&list);
    return noErr;
}

tMessage GetClass(SInt32 returnID, UInt32 sendMode = kAEWaitReply | kAENeverInteract) {
    tMessage m;
    m.eventClass = kAECoreSuite;
    m.eventID = kAEGetData;
    m.returnID = returnID;
    m.sendMode = sendMode;
    return m;
}

// The result points into `m`, so it lasts no longer than the message; null means the key is
// absent.
const tMessageDesc* Param(const tMessage& m, OSType key) {
    for (const tMessageItem& item : m.parameters)
        if (item.key == key) return &item.desc;
    return nullptr;
}

SInt32 ErrorNumber(const tMessage& m) {
    const tMessageDesc* errn = Param(m, keyErrorNumber);
    // 0 covers a missing parameter and one that is not four bytes, so a test expecting a certain
    // error fails in both cases.
    return errn && errn->data.size() == 4 ? SInt32(ReadBE32(errn->data.data())) : 0;
}

class TransportServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AEResetManagerForTesting();
        sSeen = {};
        char pattern[] = "/tmp/kavor-server-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        fBase = pattern;
        fFolder = fBase + "/kavor";
        // Handlers go in after the reset, which would drop them, and before the server starts, so
        // that no event can arrive ahead of them.
        AEInstallEventHandler(kAECoreSuite, kAEGetData, AnswerClass, 0, false);
        AEInstallEventHandler(kCoreEventClass, kAEOpenDocuments, NoteDocuments, 0, false);
        ASSERT_EQ(fServer.Start(fFolder), noErr) << fServer.ErrorText();
    }
    void TearDown() override {
        // The server stops first, while its handlers and its folder still exist.
        fServer.Stop();
        AEResetManagerForTesting();
        std::filesystem::remove_all(fBase);
    }

    // Runs `work` on a client thread while this thread waits for events.
    template <typename Work> void ServeWhile(Work work) {
        std::atomic<bool> done{false};
        std::thread client([&] {
            work();
            // Set before the wake-up: the other way round, the loop could wake, find `done` still
            // false and go back to waiting.
            done = true;
            carbon_internal::EndEventLoopWait();
        });
        while (!done) {
            EventRecord event;
            // The wait is at most 30 ticks, half a second, so a wake-up that comes between two
            // waits costs only a short delay.
            WaitNextEvent(everyEvent, &event, 30, nullptr);
        }
        client.join();
    }

    OSErr Exchange(const tMessage& event, tMessage& reply) {
        TransportClient client;
        if (OSErr err = client.Connect(fFolder)) return err;
        return client.Exchange(event, reply, -1);
    }

    // Sends raw bytes and reads the reply, then whether the server closed.
    bool SendRaw(const std::vector<UInt8>& bytes, tMessage& reply, bool& closedAfter) {
        SocketFolder folder;
        int fd = -1;
        std::string text;
        if (folder.Open(fFolder, false) || SocketEndpoint::Connect(folder, fd, text)) return false;
        // The server may close before it has taken everything; MSG_NOSIGNAL turns the SIGPIPE that
        // would end the test program into a plain error.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Ends the sending side while replies can still be read. The truncated case needs this, or
        // the server would go on waiting for the missing bytes.
        shutdown(fd, SHUT_WR);
        std::vector<UInt8> in;
        UInt8 buffer[4096];
        ssize_t n;
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0) in.insert(in.end(), buffer, buffer + n);
        close(fd);
        closedAfter = n == 0 || n < 0;
        tMessageFault fault;
        // The length prefix must match the rest exactly, so a partial reply or a second message
        // behind the first counts as failure.
        return in.size() >= 4 && ReadBE32(in.data()) == in.size() - 4 &&
               MessageReader::ReadBody(in.data() + 4, in.size() - 4, reply, fault);
    }

    std::string fBase, fFolder;
    TransportServer fServer;
};

} // namespace

TEST_F(TransportServerTest, AnEventReachesItsHandlerAndTheReplyComesBack) {
    tMessage reply, unhandled, taken;
    // Starting at 1 keeps an exchange that never ran from passing for noErr.
    OSErr err = 1, err2 = 1, err3 = 1;
    ServeWhile([&] {
        err = Exchange(GetClass(7), reply);
        tMessage odd = GetClass(8);
        // No handler is installed for this ID. The exchange itself still succeeds, and the error
        // arrives as a parameter of the reply.
        odd.eventID = 'zzzz';
        err2 = Exchange(odd, unhandled);
        err3 = Exchange(GetClass(9, kAENoReply), taken);
    });
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(reply.returnID, 7);
    ASSERT_NE(Param(reply, keyDirectObject), nullptr);
    EXPECT_EQ(Param(reply, keyDirectObject)->type, typeType);
    EXPECT_EQ(Param(reply, keyDirectObject)->data, (std::vector<UInt8>{'c', 'a', 'p', 'p'}));
    ASSERT_EQ(err2, noErr);
    EXPECT_EQ(ErrorNumber(unhandled), errAEEventNotHandled);
    // Taken is all a no-reply event hears; its handler runs all the same.
    ASSERT_EQ(err3, noErr);
    EXPECT_TRUE(taken.parameters.empty());
    // Events 7 and 9 reached AnswerClass; event 8 had no handler to count it.
    EXPECT_EQ(sSeen.events, 2);
}

TEST_F(TransportServerTest, AnEventEndsTheEventLoopsWait) {
    std::atomic<OSErr> err{1};
    std::thread client([&] {
        tMessage reply;
        err = Exchange(GetClass(1), reply);
    });
    // Without the wake-up this waits for the test's time-out.
    EventRecord event;
    // UINT_MAX / 2 ticks is over a year, so returning at all shows that the event ended the wait.
    // The handler must have run within this one call, as the next line checks before the join.
    WaitNextEvent(everyEvent, &event, UINT_MAX / 2, nullptr);
    EXPECT_EQ(sSeen.events, 1);
    client.join();
    EXPECT_EQ(err, noErr);
}

TEST_F(TransportServerTest, ABrokenClientGetsAnErrorAndTheNextIsServed) {
    std::vector<UInt8> good;
    ASSERT_TRUE(MessageWriter::Write(GetClass(3), good));
    std::vector<UInt8> badVersion = good;
    // Four bytes of length and four of magic come first, so the version is at 8 and 9 and this
    // changes its low byte.
    badVersion[9] = 9;
    // A length prefix of 16,777,217 with no body behind it: the refusal has to come from the
    // length alone.
    std::vector<UInt8> oversized = {0x01, 0x00, 0x00, 0x01};
    std::vector<UInt8> truncated(good.begin(), good.end() - 2);
    // The prefix still promises the full body. GetClass has a 32-byte body, so 34 bytes remain
    // here and 34 - 4 + 2 gives 32, with 30 actually following.
    WriteBE32(truncated.data(), UInt32(truncated.size() - 4 + 2));
    struct Case {
        const char* name;
        std::vector<UInt8> bytes;
        SInt32 errn;
    };
    const Case cases[] = {{"wrong version", badVersion, kMessageVersionErr},
                          {"oversized", oversized, kMessageMalformedErr},
                          {"ended within the message", truncated, kMessageMalformedErr}};
    for (const Case& c : cases) {
        tMessage reply, next;
        bool read = false, closed = false;
        OSErr err = 1;
        ServeWhile([&] {
            read = SendRaw(c.bytes, reply, closed);
            // Sent to the same server straight after the bad bytes, to show that it gave up one
            // connection and not its service.
            err = Exchange(GetClass(4), next);
        });
        ASSERT_TRUE(read) << c.name;
        EXPECT_EQ(ErrorNumber(reply), c.errn) << c.name;
        EXPECT_TRUE(closed) << c.name;
        EXPECT_EQ(err, noErr) << c.name;
        EXPECT_NE(Param(next, keyDirectObject), nullptr) << c.name;
    }
}

TEST_F(TransportServerTest, ASecondLaunchHandsItsPathsOverAsOneOpenDocumentsEvent) {
    bool delivered = false;
    ServeWhile([&] { delivered = SecondLaunch::SendToRunningCopy({"/tmp/a b.txt", "notes/c.txt"}, fFolder); });
    // The handler runs after the copy said it took the event.
    EventRecord event;
    // With a wait of 0 each pass only handles what is ready, and the limit of 3 lets a lost event
    // fail the test instead of hanging it.
    for (int i = 0; i < 3 && sSeen.events == 0; ++i) WaitNextEvent(everyEvent, &event, 0, nullptr);
    EXPECT_TRUE(delivered);
    EXPECT_EQ(sSeen.events, 1);
    std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(sSeen.urls, (std::vector<std::string>{"file:///tmp/a%20b.txt", "file://" + cwd + "/notes/c.txt"}));

    // Stopping removes the socket file, and a later launch is told false because no copy took its
    // paths. TearDown stops the server again, so Stop has to bear a second call.
    fServer.Stop();
    EXPECT_FALSE(std::filesystem::exists(fFolder + "/events"));
    EXPECT_FALSE(SecondLaunch::SendToRunningCopy({"/tmp/x"}, fFolder));
}

// While a wait of the platform's own holds the events, one that comes is
// left unread and said to wait; let go, it is handled and answered.
TEST_F(TransportServerTest, AHeldEventWaitsUnreadUntilTheHoldEnds) {
    std::atomic<OSErr> err{1};
    TransportServer::Hold(true);
    std::thread client([&] {
        tMessage reply;
        err = Exchange(GetClass(3), reply);
    });
    // At most 400 waits of one tick, under seven seconds, for the client thread to connect and
    // send.
    for (int pass = 0; pass < 400 && !TransportServer::EventWaiting(); ++pass) {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 1, nullptr);
    }
    EXPECT_TRUE(TransportServer::EventWaiting());
    EXPECT_EQ(sSeen.events, 0);
    TransportServer::Hold(false);
    // The flag falls as soon as the hold ends, before the event is handled; the loop below does
    // the handling.
    EXPECT_FALSE(TransportServer::EventWaiting());
    for (int pass = 0; pass < 400 && sSeen.events == 0; ++pass) {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 1, nullptr);
    }
    // Joined after the loop has served the event, since the client is blocked until its reply is
    // sent.
    client.join();
    EXPECT_EQ(sSeen.events, 1);
    EXPECT_EQ(err, noErr);
}
