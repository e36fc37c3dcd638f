// One client's connection on the program's side: the bytes of the message
// coming in, framed by its length, and the replies going out. Reads and
// writes never block; the server calls in when its main-loop sources say the
// socket is ready. A message is read no further than its own end, so a
// client's next message waits in the socket until this one is answered.
#pragma once

#include "appleevents/MessageFormat.h"

#include <sys/types.h>

class TransportConnection {
public:
    enum class Input { pending, message, fault, closed };

    explicit TransportConnection(int fd);
    ~TransportConnection();
    TransportConnection(const TransportConnection&) = delete;
    TransportConnection& operator=(const TransportConnection&) = delete;

    int Descriptor() const { return fFd; }

    // Reads what the socket holds of the present message. `message`: Body()
    // holds a whole body; `fault`: the length was refused (Fault() says why);
    // `closed`: the client went away or the socket failed.
    Input Read();
    const std::vector<UInt8>& Body() const { return fBody; }
    const tMessageFault& Fault() const { return fFault; }
    // Some of a message came in and not all of it.
    bool InMessage() const { return fLengthRead > 0; }
    // Forgets the body, ready for the next message.
    void NextMessage();

    // Queues bytes to send and writes what the socket takes now.
    bool Send(const std::vector<UInt8>& bytes);
    // Writes more of what is queued; false when the socket failed.
    bool Flush();
    bool HasOutput() const { return fSent < fOutput.size(); }

private:
    Input ReadLength();
    Input ReadBody();
    // Reads up to `count` bytes into `into`; the outcome of the read.
    ssize_t ReadSome(UInt8* into, size_t count);

    int fFd;
    UInt8 fLength[kMessageLengthSize] = {};
    size_t fLengthRead = 0;
    size_t fBodySize = 0;
    std::vector<UInt8> fBody;
    tMessageFault fFault;
    std::vector<UInt8> fOutput;
    size_t fSent = 0;
};
