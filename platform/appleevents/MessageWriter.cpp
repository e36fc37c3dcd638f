/*
 * Serialises a tMessage into one growing byte vector, then goes back to fill in the length at its
 * front. WriteItems and WriteDesc call each other for nested lists and records and share one
 * running count of descriptors. A false from any depth travels up to Write, which empties the
 * output, so no half-written message gets out.
 */
#include "appleevents/MessageWriter.h"

#include "base/Endian.h"

bool MessageWriter::Write(const tMessage& message, std::vector<UInt8>& out) {
    out.clear();
    MessageWriter writer(out);
    writer.Put32(0); // the length, filled in below
    writer.Put32(kMessageMagic);
    writer.Put16(kMessageVersion);
    writer.Put16(UInt16(message.kind));
    if (message.kind == MessageKind::event) {
        writer.Put32(message.eventClass);
        writer.Put32(message.eventID);
    }
    writer.Put32(UInt32(message.returnID));
    if (message.kind == MessageKind::event) {
        writer.Put32(UInt32(message.transactionID));
        writer.Put32(message.sendMode);
    }
    size_t body = 0;
    // The prefix counts the body without itself: 104 bytes in `out` give a length of 100.
    if (!writer.WriteItems(message.parameters, true, 1) || (body = out.size() - kMessageLengthSize) > kMessageMaxBody) {
        out.clear();
        return false;
    }
    WriteBE32(out.data(), UInt32(body));
    return true;
}

tMessage MessageWriter::ErrorReply(SInt32 returnID, OSErr code, const std::string& text) {
    tMessage reply;
    reply.kind = MessageKind::reply;
    reply.returnID = returnID;
    tMessageItem errn{'errn', {'long', MessageShape::data, std::vector<UInt8>(4), {}}};
    // Widening through SInt32 keeps the sign: a code of -1 is stored as FF FF FF FF.
    WriteBE32(errn.desc.data.data(), UInt32(SInt32(code)));
    tMessageItem errs{'errs', {'utf8', MessageShape::data, std::vector<UInt8>(text.begin(), text.end()), {}}};
    reply.parameters.push_back(std::move(errn));
    reply.parameters.push_back(std::move(errs));
    return reply;
}

bool MessageWriter::WriteItems(const std::vector<tMessageItem>& items, bool keyed, int depth) {
    if (items.size() > kMessageMaxDescs) return false;
    Put32(UInt32(items.size()));
    for (const tMessageItem& item : items) {
        if (keyed) Put32(item.key);
        if (!WriteDesc(item.desc, depth)) return false;
    }
    return true;
}

bool MessageWriter::WriteDesc(const tMessageDesc& desc, int depth) {
    // Parameters start at depth 1. The count runs over the whole message, so many small lists
    // together can reach the limit.
    if (depth > kMessageMaxDepth || ++fDescs > kMessageMaxDescs) return false;
    // Stops a message already too long from growing further; the exact check is made in Write.
    if (fOut.size() > kMessageMaxBody + kMessageLengthSize) return false;
    Put32(desc.type);
    fOut.push_back(UInt8(desc.shape));
    switch (desc.shape) {
    case MessageShape::data:
        if (desc.data.size() > kMessageMaxBody) return false;
        Put32(UInt32(desc.data.size()));
        fOut.insert(fOut.end(), desc.data.begin(), desc.data.end());
        return true;
    case MessageShape::list:
        return WriteItems(desc.items, false, depth + 1);
    case MessageShape::record:
        return WriteItems(desc.items, true, depth + 1);
    }
    return false;
}

void MessageWriter::Put16(UInt16 value) {
    UInt8 b[2];
    WriteBE16(b, value);
    fOut.insert(fOut.end(), b, b + 2);
}

void MessageWriter::Put32(UInt32 value) {
    UInt8 b[4];
    WriteBE32(b, value);
    fOut.insert(fOut.end(), b, b + 4);
}
