// CFUUID over the kernel's random source.
#include "corefoundation/CFUUID.h"
#include "corefoundation/CFInternal.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

struct __CFUUID : CFObject {
    UInt8 bytes[16];
    __CFUUID();
};

namespace {

void FinalizeUUID(CFObject* object) {
    delete static_cast<__CFUUID*>(object);
}

bool EqualUUIDs(const CFObject* a, const CFObject* b) {
    return std::memcmp(static_cast<const __CFUUID*>(a)->bytes, static_cast<const __CFUUID*>(b)->bytes, 16) == 0;
}

CFHashCode HashUUID(const CFObject* object) {
    CFHashCode hash = 0;
    for (UInt8 byte : static_cast<const __CFUUID*>(object)->bytes)
        hash = hash * 31 + byte;
    return hash;
}

std::u16string DescribeUUID(const CFObject* object) {
    const UInt8* b = static_cast<const __CFUUID*>(object)->bytes;
    char text[40];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return ASCIIToUTF16(text);
}

constexpr CFRuntimeClass kUUIDClass = {"CFUUID", FinalizeUUID, EqualUUIDs, HashUUID, DescribeUUID};

bool FillRandom(UInt8* buffer, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t got = getrandom(buffer + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += size_t(got);
    }
    return true;
}

}  // namespace

__CFUUID::__CFUUID() : CFObject(&kUUIDClass, kCFInternalUUIDTypeID), bytes{} {}

CFTypeID CFUUIDGetTypeID() {
    return kCFInternalUUIDTypeID;
}

CFUUIDRef CFUUIDCreate(CFAllocatorRef) {
    auto* uuid = new __CFUUID();
    if (!FillRandom(uuid->bytes, sizeof uuid->bytes)) {
        delete uuid;
        return nullptr;
    }
    // Version 4 (random) in the high nibble of byte 6, the RFC 4122 variant in byte 8.
    uuid->bytes[6] = UInt8((uuid->bytes[6] & 0x0F) | 0x40);
    uuid->bytes[8] = UInt8((uuid->bytes[8] & 0x3F) | 0x80);
    return uuid;
}

CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid) {
    CFUUIDBytes result{};
    if (uuid)
        std::memcpy(&result, uuid->bytes, sizeof result);
    return result;
}
