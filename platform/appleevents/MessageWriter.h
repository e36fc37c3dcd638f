// Writes a tMessage as a whole message: the 4-byte length and the body, in the
// byte form of ProtocolPage.md.
#pragma once

#include "appleevents/MessageFormat.h"

class MessageWriter {
public:
    // The message's bytes, length first. Answers false, leaving `out` empty,
    // when the message would break the limits that a reader enforces.
    static bool Write(const tMessage& message, std::vector<UInt8>& out);
    // An error reply: 'errn' and a UTF-8 'errs'.
    static tMessage ErrorReply(SInt32 returnID, OSErr code, const std::string& text);

private:
    explicit MessageWriter(std::vector<UInt8>& out) : fOut(out) {}

    bool WriteItems(const std::vector<tMessageItem>& items, bool keyed, int depth);
    bool WriteDesc(const tMessageDesc& desc, int depth);
    void Put16(UInt16 value);
    void Put32(UInt32 value);

    std::vector<UInt8>& fOut;
    UInt32 fDescs = 0;
};
