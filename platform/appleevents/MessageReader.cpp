/*
 * Parses a message body into records and refuses anything malformed. ReadBody runs ReadMessage,
 * which takes the header, then the parameters through ReadItems and ReadDesc, which call each
 * other for nested lists and records. All reads move one shared position forward, and each checks
 * the bytes left before it touches them. The first failure goes through Fail, whose false is
 * passed straight up, so the fault keeps the cause nearest to the bad bytes.
 */
#include "appleevents/MessageReader.h"

#include "base/Endian.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string_view>

namespace {

constexpr OSType kTypeFileURL = 'furl';
constexpr OSType kTypeList = 'list';

// Only text is lowered, so prefix must be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

// For the length that precedes a body, so that a bad one can be refused before the body is held in
// memory. Both ends are allowed: 8 and 16777216 pass.
bool MessageReader::CheckBodyLength(UInt32 length, tMessageFault& fault) {
    if (length < kMessageHeaderSize) {
        fault = {kMessageMalformedErr, "message shorter than its header", 0};
        return false;
    }
    if (length > kMessageMaxBody) {
        fault = {kMessageMalformedErr, "message longer than 16 MiB", 0};
        return false;
    }
    return true;
}

// The size limit is checked again for callers that skipped CheckBodyLength. A body that is too
// short fails in the first read past its end. When this returns false, out may be partly filled
// and should not be used.
bool MessageReader::ReadBody(const UInt8* bytes, size_t size, tMessage& out, tMessageFault& fault) {
    fault = {};
    if (size > kMessageMaxBody) {
        fault = {kMessageMalformedErr, "message longer than 16 MiB", 0};
        return false;
    }
    MessageReader reader(bytes, size, fault);
    return reader.ReadMessage(out);
}

bool MessageReader::IsAbsoluteFileURL(const std::vector<UInt8>& bytes) {
    // A zero byte anywhere is refused, as it would cut the path short for code that reads it as a
    // C string.
    if (std::find(bytes.begin(), bytes.end(), UInt8(0)) != bytes.end()) return false;
    std::string_view url(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!StartsWithNoCase(url, "file://")) return false;
    url.remove_prefix(7);
    if (StartsWithNoCase(url, "localhost")) url.remove_prefix(9);
    return !url.empty() && url.front() == '/';
}

bool MessageReader::ReadMessage(tMessage& out) {
    UInt32 magic = 0;
    UInt16 version = 0, kind = 0;
    if (!Read32(magic) || !Read16(version) || !Read16(kind)) return false;
    if (magic != kMessageMagic) return Fail(kMessageMalformedErr, "not a message: wrong magic");
    // Checked before anything further is read, since the layout after the header belongs to this
    // version.
    if (version != kMessageVersion) return Fail(kMessageVersionErr, "message version not spoken here");
    if (kind == UInt16(MessageKind::event)) {
        out.kind = MessageKind::event;
        if (!ReadEventHeader(out)) return false;
    } else if (kind == UInt16(MessageKind::reply)) {
        out.kind = MessageKind::reply;
        UInt32 returnID = 0;
        if (!Read32(returnID)) return false;
        out.returnID = SInt32(returnID);
        // Kept in the fault at once, so that an error in the parameters can still be matched to
        // its request.
        fFault.returnID = out.returnID;
    } else {
        return Fail(kMessageMalformedErr, "unknown message kind");
    }
    if (!ReadItems(out.parameters, true, 1)) return false;
    // The body must be used up exactly, so a wrong inner size cannot pass unnoticed.
    if (Left() != 0) return Fail(kMessageMalformedErr, "bytes left over after the parameters");
    return true;
}

bool MessageReader::ReadEventHeader(tMessage& out) {
    UInt32 returnID = 0, transactionID = 0;
    if (!Read32(out.eventClass) || !Read32(out.eventID) || !Read32(returnID)) return false;
    out.returnID = SInt32(returnID);
    // Set before the remaining fields are read: an event cut off right after this point still
    // reports its return id.
    fFault.returnID = out.returnID;
    if (!Read32(transactionID) || !Read32(out.sendMode)) return false;
    out.transactionID = SInt32(transactionID);
    return true;
}

bool MessageReader::ReadItems(std::vector<tMessageItem>& items, bool keyed, int depth) {
    UInt32 count = 0;
    // The count is checked against the bytes left before resize, so a few bytes cannot ask for a
    // huge allocation.
    if (!ReadCount(keyed ? kMessageMinItemSize : kMessageMinDescSize, count)) return false;
    items.resize(count);
    for (tMessageItem& item : items) {
        if (keyed && !Read32(item.key)) return false;
        if (!ReadDesc(item.desc, depth)) return false;
    }
    return true;
}

// Type and shape have to agree: 'list' goes with the list shape and with no other. MessageDescs
// relies on the same pairing when it writes a list.
bool MessageReader::ReadDesc(tMessageDesc& desc, int depth) {
    if (depth > kMessageMaxDepth) return Fail(kMessageMalformedErr, "descriptors nested too deep");
    // Counts over the whole message, while depth follows one branch. Together they bound both the
    // recursion and the number of records.
    if (++fDescs > kMessageMaxDescs) return Fail(kMessageMalformedErr, "too many descriptors");
    if (!Read32(desc.type)) return false;
    if (Left() < 1) return Fail(kMessageMalformedErr, "message truncated");
    UInt8 shape = fBytes[fPos++];
    switch (shape) {
    case UInt8(MessageShape::data):
        if (desc.type == kTypeList) return Fail(kMessageMalformedErr, "a list with the data shape");
        desc.shape = MessageShape::data;
        return ReadData(desc);
    case UInt8(MessageShape::list):
        if (desc.type != kTypeList) return Fail(kMessageMalformedErr, "a list shape with another type");
        desc.shape = MessageShape::list;
        return ReadItems(desc.items, false, depth + 1);
    case UInt8(MessageShape::record):
        if (desc.type == kTypeList) return Fail(kMessageMalformedErr, "a list with the record shape");
        // A 'furl' has to be plain data, because only ReadData checks the URL.
        if (desc.type == kTypeFileURL) return Fail(kMessageBadFileURLErr, "a 'furl' that is not an absolute file URL");
        desc.shape = MessageShape::record;
        return ReadItems(desc.items, true, depth + 1);
    default:
        return Fail(kMessageMalformedErr, "unknown descriptor shape");
    }
}

bool MessageReader::ReadData(tMessageDesc& desc) {
    UInt32 size = 0;
    if (!Read32(size)) return false;
    // Compared with what is left, not by adding size to the position, so a huge size cannot wrap
    // around. The bytes are stored in message order; MessageDescs turns them later.
    if (size > Left()) return Fail(kMessageMalformedErr, "descriptor data past the end of the message");
    desc.data.assign(fBytes + fPos, fBytes + fPos + size);
    fPos += size;
    // The URL is taken by its size; a terminator or a relative URL is no file.
    if (desc.type == kTypeFileURL && !IsAbsoluteFileURL(desc.data))
        return Fail(kMessageBadFileURLErr, "a 'furl' that is not an absolute file URL");
    return true;
}

bool MessageReader::ReadCount(size_t minItemSize, UInt32& count) {
    if (!Read32(count)) return false;
    if (count > kMessageMaxDescs) return Fail(kMessageMalformedErr, "too many descriptors");
    // Dividing avoids the overflow a product could have. A keyed item takes at least 13 bytes, so
    // with 30 bytes left a count of 2 passes and 3 fails.
    if (size_t(count) > Left() / minItemSize) return Fail(kMessageMalformedErr, "a count past the end of the message");
    return true;
}

bool MessageReader::Read16(UInt16& value) {
    if (Left() < 2) return Fail(kMessageMalformedErr, "message truncated");
    value = ReadBE16(fBytes + fPos);
    fPos += 2;
    return true;
}

// The position moves only after a successful read. Numbers arrive big-endian and leave here in
// this machine's order.
bool MessageReader::Read32(UInt32& value) {
    if (Left() < 4) return Fail(kMessageMalformedErr, "message truncated");
    value = ReadBE32(fBytes + fPos);
    fPos += 4;
    return true;
}

// Leaves returnID alone, so an id read earlier survives in the fault. It always returns false,
// which lets callers write the failure as one return statement.
bool MessageReader::Fail(OSErr code, const char* text) {
    fFault.code = code;
    fFault.text = text;
    return false;
}
