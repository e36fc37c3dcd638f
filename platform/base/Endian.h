// Byte-order helpers. The program's records are big-endian on disk and on the
// wire; they are written and read field by field through these, never by
// copying a struct's memory.
#pragma once

#include "base/MacTypes.h"

#include <cstring>

inline UInt16 ReadBE16(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return UInt16((b[0] << 8) | b[1]);
}
inline UInt32 ReadBE32(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return (UInt32(b[0]) << 24) | (UInt32(b[1]) << 16) | (UInt32(b[2]) << 8) | UInt32(b[3]);
}
inline UInt64 ReadBE64(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return (UInt64(ReadBE32(b)) << 32) | ReadBE32(b + 4);
}
inline UInt16 ReadLE16(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return UInt16(b[0] | (b[1] << 8));
}
inline UInt32 ReadLE32(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return UInt32(b[0]) | (UInt32(b[1]) << 8) | (UInt32(b[2]) << 16) | (UInt32(b[3]) << 24);
}
inline UInt64 ReadLE64(const void* p) {
    auto* b = static_cast<const UInt8*>(p);
    return UInt64(ReadLE32(b)) | (UInt64(ReadLE32(b + 4)) << 32);
}

inline void WriteBE16(void* p, UInt16 v) {
    auto* b = static_cast<UInt8*>(p);
    b[0] = UInt8(v >> 8);
    b[1] = UInt8(v);
}
inline void WriteBE32(void* p, UInt32 v) {
    auto* b = static_cast<UInt8*>(p);
    b[0] = UInt8(v >> 24);
    b[1] = UInt8(v >> 16);
    b[2] = UInt8(v >> 8);
    b[3] = UInt8(v);
}
inline void WriteBE64(void* p, UInt64 v) {
    auto* b = static_cast<UInt8*>(p);
    WriteBE32(b, UInt32(v >> 32));
    WriteBE32(b + 4, UInt32(v));
}
inline void WriteLE16(void* p, UInt16 v) {
    auto* b = static_cast<UInt8*>(p);
    b[0] = UInt8(v);
    b[1] = UInt8(v >> 8);
}
inline void WriteLE32(void* p, UInt32 v) {
    auto* b = static_cast<UInt8*>(p);
    b[0] = UInt8(v);
    b[1] = UInt8(v >> 8);
    b[2] = UInt8(v >> 16);
    b[3] = UInt8(v >> 24);
}
inline void WriteLE64(void* p, UInt64 v) {
    auto* b = static_cast<UInt8*>(p);
    WriteLE32(b, UInt32(v));
    WriteLE32(b + 4, UInt32(v >> 32));
}

// The platform's own names for swapping between big-endian and native order.
inline UInt16 EndianU16_BtoN(UInt16 v) { return ReadBE16(&v); }
inline UInt32 EndianU32_BtoN(UInt32 v) { return ReadBE32(&v); }
inline UInt64 EndianU64_BtoN(UInt64 v) { return ReadBE64(&v); }
inline UInt16 EndianU16_NtoB(UInt16 v) {
    UInt16 out;
    WriteBE16(&out, v);
    return out;
}
inline UInt32 EndianU32_NtoB(UInt32 v) {
    UInt32 out;
    WriteBE32(&out, v);
    return out;
}
inline UInt64 EndianU64_NtoB(UInt64 v) {
    UInt64 out;
    WriteBE64(&out, v);
    return out;
}
