// A client's side of the Apple-event socket: one connection to the copy of
// the program that serves this user's folder, one message out and its reply
// back at a time. Calls block the calling thread.
#pragma once

#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFormat.h"

#include <string>

class TransportClient {
public:
    TransportClient() = default;
    ~TransportClient();
    TransportClient(const TransportClient&) = delete;
    TransportClient& operator=(const TransportClient&) = delete;

    // Connects to the copy serving the folder (default: SocketFolder's).
    // procNotFound (-600) when none runs; permErr for a folder or a server
    // that fails the checks. ErrorText() says why.
    OSErr Connect(const std::string& folderPath);
    OSErr ConnectDefault();
    void Close();

    // Sends an event message and reads its reply, waiting at most
    // `timeoutMillis` (negative: as long as it takes). errAETimeout when the
    // time ran out, connectionInvalid (-609) when the program closed the
    // connection first, errAECorruptData for a reply that cannot be read.
    OSErr Exchange(const tMessage& event, tMessage& reply, int timeoutMillis);
    const std::string& ErrorText() const { return fErrorText; }

    // The transport AESend uses for other processes (AESetRemoteSendProc):
    // the event goes to the copy serving this user's folder. With
    // kAEWaitReply the reply is filled; with kAENoReply the send answers
    // once the program has taken the event. kAEQueueReply is not offered
    // between processes (errAEUnknownSendMode).
    static OSErr RemoteSend(const AppleEvent* event, AppleEvent* reply, AESendMode sendMode, SInt32 timeOutInTicks);
    static void InstallRemoteSend();

private:
    OSErr Fail(OSErr code, std::string text);
    OSErr WriteAll(const std::vector<UInt8>& bytes);
    OSErr ReadExactly(UInt8* into, size_t count, long long deadline);
    OSErr ReadReply(tMessage& reply, int timeoutMillis);

    int fFd = -1;
    std::string fErrorText;
};
