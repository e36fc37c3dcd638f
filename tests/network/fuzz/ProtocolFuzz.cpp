// libFuzzer harness for what the network service reads from a peer: the
// input is read as frames until it ends, as an item list (decoded, looked up,
// encoded again), and as a Base64 argument. Every failure must be a code,
// never a fault, an overrun or a hang.
#include "src/foundation/core/LException.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/protocol/CSizzlevoireFrameReader.h"
#include "src/network/protocol/USizzlevoirePasswords.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

class Source : public CSizzlevoireFrameReader::Source {
public:
    Source(const uint8_t* data, size_t size) : fData(data), fSize(size) {}
    void ReadExactly(void* into, long size) override {
        if (size < 0 || static_cast<size_t>(size) > fSize - fAt) LException::Throw(-42883);
        if (size) std::memcpy(into, fData + fAt, static_cast<size_t>(size));
        fAt += static_cast<size_t>(size);
    }

private:
    const uint8_t* fData;
    size_t fSize, fAt = 0;
};

void ReadFrames(const uint8_t* data, size_t size) {
    Source source(data, size);
    std::vector<UInt8> buffer(CSizzlevoireFrameReader::kLongestPayload);
    std::string line;
    try {
        for (;;) {
            SInt32 type = 0;
            long length = 0;
            CSizzlevoireFrameReader::ReadFrame(source, line, buffer.data(), type, length);
            if (type >= 0 && (length < 1 || length > CSizzlevoireFrameReader::kLongestPayload)) __builtin_trap();
            if (type < 0) (void)USizzlevoireText::ToLong(line, nullptr);
        }
    } catch (const LException&) {
    }
}

void ReadList(const std::string& bytes) {
    CDNSSDParser list(USizzlevoireText::FromUTF8(bytes));
    for (const char* name : {"DiscName", "DiscType", "SpeedCD", "MediaType", ""}) {
        (void)list.FindValue(TCFString(name), TCFString());
        (void)list.FindIntValue(TCFString(name), 0);
        (void)CDNSSDParser::ExtractInt(list, TCFString(name), 0);
    }
    try {
        // What decodes and encodes again decodes to the same named items.
        CDNSSDParser again(list.Format());
        long named = 0;
        for (long i = 0; i < list.GetCount(); ++i)
            if (!list.GetTuple(i).GetName().IsEmpty()) ++named;
        if (again.GetCount() != named) __builtin_trap();
    } catch (const LException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ReadFrames(data, size);
    std::string bytes(reinterpret_cast<const char*>(data), size);
    ReadList(bytes);
    std::string decoded;
    if (USizzlevoirePasswords::DecodeBase64(decoded, bytes)) ReadList(decoded);
    return 0;
}
