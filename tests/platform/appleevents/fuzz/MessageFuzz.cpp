// libFuzzer harness of the reader of messages between processes: any bytes
// as a message's body. What reads must write back to the same bytes, and a
// refusal must carry one of the transport's error numbers.
#include "appleevents/MessageReader.h"
#include "appleevents/MessageWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tMessage message;
    tMessageFault fault;
    if (!MessageReader::ReadBody(data, size, message, fault)) {
        if (fault.code != kMessageMalformedErr && fault.code != kMessageVersionErr && fault.code != kMessageBadFileURLErr)
            __builtin_trap();
        return 0;
    }
    std::vector<UInt8> again;
    if (!MessageWriter::Write(message, again) || again.size() != size + kMessageLengthSize ||
        std::memcmp(again.data() + kMessageLengthSize, data, size) != 0)
        __builtin_trap();
    return 0;
}
