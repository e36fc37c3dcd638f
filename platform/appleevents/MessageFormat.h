// The byte form of Apple events between processes, as plain records and the
// numbers of the form. ProtocolPage.md beside this file is the page a client is
// written from; the constants here are the ones it names.
//
// A message is a 4-byte big-endian length and a body of that many bytes. The
// records below hold a body read or to be written; MessageReader and
// MessageWriter turn them into bytes and back, and MessageDescs turns them into
// the Apple Event Manager's descriptors.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

inline constexpr OSType kMessageMagic = 'KvAE';
inline constexpr UInt16 kMessageVersion = 1;

// What the program accepts, checked before a length or a count is used.
inline constexpr UInt32 kMessageMaxBody = 16u * 1024 * 1024;
inline constexpr int kMessageMaxDepth = 32;
inline constexpr UInt32 kMessageMaxDescs = 65536;

inline constexpr size_t kMessageLengthSize = 4;
// magic, version, kind
inline constexpr size_t kMessageHeaderSize = 8;
// type, shape, then a size or a count
inline constexpr size_t kMessageMinDescSize = 9;
inline constexpr size_t kMessageMinItemSize = 4 + kMessageMinDescSize;

enum class MessageKind : UInt16 { event = 1, reply = 2 };

enum class MessageShape : UInt8 { data = 0, list = 1, record = 2 };

// Error numbers of the transport, with the platform's values.
inline constexpr OSErr kMessageMalformedErr = -1702;  // errAECorruptData
inline constexpr OSErr kMessageVersionErr = -1706;    // errAENewerVersion
inline constexpr OSErr kMessageBadFileURLErr = -10001; // errAEWrongDataType

struct tMessageItem;

// One descriptor: data, or a list or record of descriptors. The items of a
// list carry key 0.
struct tMessageDesc {
    OSType type = 0;
    MessageShape shape = MessageShape::data;
    std::vector<UInt8> data;
    std::vector<tMessageItem> items;
};

struct tMessageItem {
    OSType key = 0;
    tMessageDesc desc;
};

// An event or a reply. A reply uses only returnID and parameters.
struct tMessage {
    MessageKind kind = MessageKind::event;
    OSType eventClass = 0;
    OSType eventID = 0;
    SInt32 returnID = 0;
    SInt32 transactionID = 0;
    UInt32 sendMode = 0;
    std::vector<tMessageItem> parameters;
};

// Why a body could not be read: the error number of the reply, its text, and
// the return id when the event was read that far.
struct tMessageFault {
    OSErr code = 0;
    std::string text;
    SInt32 returnID = 0;
};
