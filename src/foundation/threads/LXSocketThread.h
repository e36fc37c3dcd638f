// Thread bodies around one non-blocking TCP socket. Each waits in a select
// loop that other threads interrupt through a socket pair of control
// requests (a code and a pointer-sized datum); a kill of a thread waiting
// there reaches it through CancelPendingIO.
#pragma once

#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXSocketAddress.h"
#include "src/foundation/threads/LXThreadRunner.h"
#include "src/foundation/threads/LXTimeStamp.h"

#include <cstdint>

class LXThreadSet;

class LXSocketThread : public LXThread::Runner {
public:
    // Codes of the socket threads.
    static constexpr SInt32 kConnectFailed = -42884;
    static constexpr SInt32 kConnectionBroken = -42883;
    static constexpr SInt32 kBindFailed = -42885;
    static constexpr SInt32 kSocketFailed = -42886;
    static constexpr SInt32 kDescriptorTooHigh = -5026;
    static constexpr SInt32 kCancelCode = SInt32(0x80000000);

    // A TCP socket bound to local unless that is sInvalid.
    explicit LXSocketThread(const LXSocketAddress& local);
    // Around an existing socket (-50 when negative); no bind. The socket is
    // the thread's from the call on: a constructor that fails closes it.
    explicit LXSocketThread(int socket);
    ~LXSocketThread() override;

    void Run() override;
    void CancelPendingIO() override;

    virtual void SendControlRequest(SInt32 code, intptr_t data);
    [[noreturn]] virtual void ThrowException(const LException& e);
    virtual void CloseExceptionCaught(const LException& e);
    virtual void ErrorExceptionCaught(const LException& e);
    virtual void ExceptionCaught(const LException& e);
    virtual void ProcessControlRequest(SInt32 code, intptr_t data);
    virtual void RunExceptionSafe() = 0;
    // True when the socket became ready in a wanted direction, false on time-out.
    virtual bool SelectLoop(bool read, bool write, const LXTimeStamp& deadline);
    // The accepted descriptor; -1 on an error, -2 when the deadline passed.
    virtual int AcceptLoop(const LXTimeStamp& deadline);
    virtual void Listen();

    static void Zap(int& descriptor);
    const LXSocketAddress& GetLocalAddress() const { return fLocal; }
    int GetSocket() const { return fSocket; }

protected:
    int fSocket = -1;
    int fControlWrite = -1;
    int fControlRead = -1;
    LXSocketAddress fLocal;

private:
    void MakeControlPair();
};

class LXSocketIOThread : public LXSocketThread {
public:
    // Connects to remote by the deadline when it runs.
    LXSocketIOThread(const LXSocketAddress& local, const LXSocketAddress& remote, const LXTimeStamp& deadline);
    // An accepted socket.
    explicit LXSocketIOThread(int socket);

    void RunExceptionSafe() override;
    virtual void DoRunExceptionSafe() = 0;
    // False at the end of the stream or on time-out, with what arrived.
    virtual bool Read(void* buffer, long size, long* received, const LXTimeStamp& deadline);
    // False on time-out, with what was sent.
    virtual bool Write(const void* data, long size, long* sent, const LXTimeStamp& deadline);
    virtual void TearDown(bool sending, bool receiving);
    // True once the other end has closed or reset the connection, even with
    // bytes of it still unread. Asks without waiting, from any thread, so
    // that a session busy elsewhere can still learn its client went away.
    bool PeerHasHungUp() const;

    const LXSocketAddress& GetRemoteAddress() const { return fRemote; }

protected:
    bool fConnecting;
    LXTimeStamp fDeadline;
    LXSocketAddress fRemote;

private:
    void Connect();
    void ReadPeer();
};

class LXSocketListenThread : public LXSocketThread {
public:
    LXSocketListenThread(const LXSocketAddress& local, LXThreadSet* threads);

    void RunExceptionSafe() override;
    // A new, suspended body for an accepted socket, which it takes over:
    // when no body is made, the socket is closed before this throws.
    virtual LXSocketIOThread* IncomingConnection(int socket) = 0;

private:
    LXThreadSet* fThreads;
};
