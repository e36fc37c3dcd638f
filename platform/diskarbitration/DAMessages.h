// The service's messages in their byte form: a 16-byte header (size, port,
// kind, value; big-endian) followed by NUL-terminated strings.
#pragma once

#include "base/MacTypes.h"

#include <string>
#include <vector>

enum : UInt32 {
    kDAMessageDiskAppeared = 1,
    kDAMessageUnmountPre,
    kDAMessageUnmountPost,
    kDAMessageEjectPre,
    kDAMessageEjectPost,
    kDAMessageComplete,
    kDAMessageUnrecognized,
    kDAMessageDisconnected,
    kDAMessageIdle,
};

// Room a reply needs.
inline constexpr size_t kDAReplySize = 44;

struct DAMessage {
    UInt32 port = 0;
    UInt32 kind = 0;
    SInt32 value = 0;
    std::vector<std::string> strings;
};

std::vector<UInt8> DAEncodeMessage(const DAMessage& message);
// False when the bytes are not a whole message.
bool DADecodeMessage(const void* bytes, DAMessage& message);
