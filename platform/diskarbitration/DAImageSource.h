// The bytes of a disc image as the kernel should see them, when the file on
// disk is not that (compressed, encrypted, in pieces, in 2352-byte sectors):
// the program's own image readers stand behind it. Served to the kernel as
// one file (DAServedImageFile) from one thread at a time: read-only, unless
// the source takes writes (a shadow over the image).
#pragma once

#include "base/MacTypes.h"

#include <cstddef>

class DAImageSource {
public:
    virtual ~DAImageSource() = default;
    // The length of the served file in bytes.
    virtual UInt64 Length() = 0;
    // count bytes from offset (offset + count <= Length()); false on a read
    // error, which the kernel sees as EIO.
    virtual bool Read(UInt64 offset, size_t count, char* out) = 0;

    // Whether the source takes writes; Write then stores count bytes at
    // offset (offset + count <= Length()) and Flush makes them lasting.
    virtual bool Writable() { return false; }
    virtual bool Write(UInt64, size_t, const char*) { return false; }
    virtual bool Flush() { return true; }
};
