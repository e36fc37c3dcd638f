// Between the byte form's records (MessageFormat.h) and the Apple Event
// Manager's descriptors: the event a received message stands for, the
// message for an event to send, and replies both ways.
#pragma once

#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFormat.h"

#include <sys/types.h>

class MessageDescs {
public:
    // A new descriptor from its byte form.
    static OSErr MakeDesc(const tMessageDesc& in, AEDesc* out);
    // The byte form of a descriptor; errAECorruptData beyond the limits of
    // the form. A nested Apple event goes as a record of its parameters.
    static OSErr ReadDesc(const AEDesc& in, tMessageDesc& out);

    // The Apple event a received event message stands for, sent by process
    // `sender` of this user: addressed by that process's id, from a local
    // process, asking for a reply and interaction as its send mode says.
    static OSErr MakeEvent(const tMessage& message, pid_t sender, AppleEvent* event);
    // The message of an event to send with `sendMode`.
    static OSErr EventMessage(const AppleEvent& event, AESendMode sendMode, tMessage& out);

    // The reply message of a handled event's reply.
    static OSErr ReplyMessage(const AppleEvent& reply, SInt32 returnID, tMessage& out);
    // Puts a received reply's parameters into the reply event.
    static OSErr FillReply(const tMessage& message, AppleEvent* reply);

private:
    static OSErr ReadItems(const AEDesc& in, tMessageDesc& out, int depth, UInt32& count);
    static OSErr ReadDescAt(const AEDesc& in, tMessageDesc& out, int depth, UInt32& count);
    static OSErr ReadParameters(const AppleEvent& event, std::vector<tMessageItem>& out);
    static OSErr PutParameters(const std::vector<tMessageItem>& parameters, AppleEvent* event);
};
