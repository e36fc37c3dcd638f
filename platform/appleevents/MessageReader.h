// Reads the body of a message (ProtocolPage.md) into a tMessage. The reader
// never looks past the bytes it was given: every length and count is checked
// against what remains and against the limits of MessageFormat.h before use,
// and nothing is reserved on a count's word alone.
#pragma once

#include "appleevents/MessageFormat.h"

#include <cstddef>

class MessageReader {
public:
    // Checks a body length taken from a message's 4-byte prefix.
    static bool CheckBodyLength(UInt32 length, tMessageFault& fault);
    // Reads one whole body; on failure `fault` says why and `out` is unusable.
    static bool ReadBody(const UInt8* bytes, size_t size, tMessage& out, tMessageFault& fault);

    // Whether the bytes are an absolute file URL: "file://", an empty host or
    // "localhost", then a path from "/", and no zero byte anywhere.
    static bool IsAbsoluteFileURL(const std::vector<UInt8>& bytes);

private:
    MessageReader(const UInt8* bytes, size_t size, tMessageFault& fault)
        : fBytes(bytes), fSize(size), fFault(fault) {}

    bool ReadMessage(tMessage& out);
    bool ReadEventHeader(tMessage& out);
    bool ReadItems(std::vector<tMessageItem>& items, bool keyed, int depth);
    bool ReadDesc(tMessageDesc& desc, int depth);
    bool ReadData(tMessageDesc& desc);
    bool ReadCount(size_t minItemSize, UInt32& count);
    bool Read16(UInt16& value);
    bool Read32(UInt32& value);
    bool Fail(OSErr code, const char* text);
    size_t Left() const { return fSize - fPos; }

    const UInt8* fBytes;
    size_t fSize;
    size_t fPos = 0;
    UInt32 fDescs = 0;
    tMessageFault& fFault;
};
