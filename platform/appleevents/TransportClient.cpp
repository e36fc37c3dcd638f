/*
 * Carries an Apple event to another process over a local socket and brings the reply back,
 * blocking until it is done. RemoteSend, once installed as AESend's transport, turns the event
 * into a message, opens a fresh connection and runs one Exchange on it; then it fills the caller's
 * reply or looks only for an error number. Exchange writes the whole message, then reads a length
 * prefix and a body of that length.
 */
#include "appleevents/TransportClient.h"

#include "appleevents/MessageDescs.h"
#include "appleevents/MessageReader.h"
#include "appleevents/MessageWriter.h"
#include "appleevents/SocketEndpoint.h"
#include "base/Endian.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr OSErr kConnectionInvalid = -609;
// What kAEDefaultTimeout stands for: about a minute.
constexpr SInt32 kDefaultTimeoutTicks = 3600;

long long NowMillis() {
    using namespace std::chrono;
    // The steady clock keeps a change of the system's time from stretching or cutting a wait.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int MillisOfTicks(SInt32 ticks) {
    // Tested before the negative values, which would turn "no limit" into the default; -1 is how
    // poll spells an endless wait.
    if (ticks == kNoTimeOut) return -1;
    if (ticks == kAEDefaultTimeout || ticks < 0) ticks = kDefaultTimeoutTicks;
    // A tick is a sixtieth of a second: 90 ticks give 1500 ms, and the default 3600 give 60000.
    return int((long long)ticks * 1000 / 60);
}

OSErr PrepareReply(AppleEvent* reply) {
    // A reply that already holds something is kept; a null one becomes an empty answer event, so
    // that FillReply has an event to fill.
    if (reply->descriptorType != typeNull) return noErr;
    AEAddressDesc nowhere;
    AEInitializeDesc(&nowhere);
    return AECreateAppleEvent(kCoreEventClass, kAEAnswer, &nowhere, 0, kAnyTransactionID, reply);
}

} // namespace

TransportClient::~TransportClient() { Close(); }

OSErr TransportClient::ConnectDefault() { return Connect(SocketFolder::DefaultPath()); }

OSErr TransportClient::Connect(const std::string& folderPath) {
    Close();
    // Needed only until the connection stands: its descriptor closes on return, while the socket
    // in fFd stays open.
    SocketFolder folder;
    if (OSErr err = folder.Open(folderPath, false)) {
        // No folder: nothing ever served this user here.
        return err == fnfErr ? Fail(-600, "no copy of Kavor is running (" + folder.ErrorText() + ")")
                             : Fail(err, folder.ErrorText());
    }
    if (OSErr err = SocketEndpoint::Connect(folder, fFd, fErrorText)) return err;
    return noErr;
}

void TransportClient::Close() {
    if (fFd >= 0) close(fFd);
    fFd = -1;
}

OSErr TransportClient::Exchange(const tMessage& event, tMessage& reply, int timeoutMillis) {
    if (fFd < 0) return Fail(kConnectionInvalid, "not connected");
    std::vector<UInt8> bytes;
    if (!MessageWriter::Write(event, bytes)) return Fail(errAECorruptData, "the event is too large to send");
    if (OSErr err = WriteAll(bytes)) return err;
    if (OSErr err = ReadReply(reply, timeoutMillis)) return err;
    // One exchange runs at a time, so a reply with another return id is refused rather than
    // skipped in the hope of a later one.
    if (reply.returnID != event.returnID) return Fail(errAECorruptData, "a reply to another event");
    return noErr;
}

OSErr TransportClient::WriteAll(const std::vector<UInt8>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which by default
        // ends the process. A send may take only part of the bytes, hence the loop.
        ssize_t put = send(fFd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0) return Fail(kConnectionInvalid, "the program closed the connection");
        sent += size_t(put);
    }
    return noErr;
}

OSErr TransportClient::ReadReply(tMessage& reply, int timeoutMillis) {
    // Fixed once, so prefix and body share one allowance: of 5000 ms, a prefix that takes 2000
    // leaves 3000 for the body.
    long long deadline = timeoutMillis < 0 ? -1 : NowMillis() + timeoutMillis;
    UInt8 prefix[kMessageLengthSize];
    if (OSErr err = ReadExactly(prefix, sizeof prefix, deadline)) return err;
    tMessageFault fault;
    // Checked before the vector is sized by it, so a refused length allocates nothing.
    if (!MessageReader::CheckBodyLength(ReadBE32(prefix), fault)) return Fail(fault.code, fault.text);
    std::vector<UInt8> body(ReadBE32(prefix));
    if (OSErr err = ReadExactly(body.data(), body.size(), deadline)) return err;
    if (!MessageReader::ReadBody(body.data(), body.size(), reply, fault)) return Fail(fault.code, fault.text);
    if (reply.kind != MessageKind::reply) return Fail(errAECorruptData, "an event where a reply was expected");
    return noErr;
}

OSErr TransportClient::ReadExactly(UInt8* into, size_t count, long long deadline) {
    size_t got = 0;
    while (got < count) {
        // Worked out afresh on each turn, so interruptions and small pieces do not extend the
        // deadline. Once it has passed, the wait is held at 0, because poll would take a negative
        // number as endless; bytes already there are still read.
        int wait = deadline < 0 ? -1 : int(std::max(0LL, deadline - NowMillis()));
        pollfd p{fFd, POLLIN, 0};
        int ready = poll(&p, 1, wait);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) return Fail(errAETimeout, "no reply came in time");
        ssize_t n = ready < 0 ? -1 : recv(fFd, into + got, count - got, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(kConnectionInvalid, "the program closed the connection before it replied");
        got += size_t(n);
    }
    return noErr;
}

OSErr TransportClient::Fail(OSErr code, std::string text) {
    fErrorText = std::move(text);
    return code;
}

OSErr TransportClient::RemoteSend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode,
                                  SInt32 timeOutInTicks) {
    AESendMode replyMode = sendMode & kAEReplyModeMask;
    // Refused before anything is sent: the connection lasts only as long as this call, so a later
    // reply could not arrive on it.
    if (replyMode == kAEQueueReply) return errAEUnknownSendMode;
    tMessage message, answer;
    OSErr err = MessageDescs::EventMessage(*event, sendMode, message);
    if (err) return err;
    TransportClient client;
    if ((err = client.ConnectDefault()) != noErr) return err;
    if ((err = client.Exchange(message, answer, MillisOfTicks(timeOutInTicks))) != noErr) return err;
    // Without an error number of exactly four bytes in the answer, the event counts as taken.
    if (replyMode == kAENoReply || !reply) {
        // The program answers a no-reply event only to say whether it took it.
        for (const tMessageItem& item : answer.parameters)
            if (item.key == keyErrorNumber && item.desc.data.size() == 4) return OSErr(SInt32(ReadBE32(item.desc.data.data())));
        return noErr;
    }
    if ((err = PrepareReply(reply)) != noErr) return err;
    return MessageDescs::FillReply(answer, reply);
}

void TransportClient::InstallRemoteSend() { AESetRemoteSendProc(RemoteSend); }
