// The demultiplexer's ends in memory for tests: its input reads a byte
// vector, its output gathers each stream's bytes.
#pragma once

#include "src/media/streams/CDemuxerInput.h"
#include "src/media/streams/CDemuxerOutput.h"

#include <cstring>
#include <map>
#include <vector>

namespace mediatest {

using Bytes = std::vector<unsigned char>;

// Reading past the end fails as a file read does (-39).
class MemoryInput : public CDemuxerInput {
public:
    explicit MemoryInput(Bytes data) : fData(std::move(data)) {}
    long GetData(void* buffer, long count) override {
        if (count < 0 || fAt + static_cast<size_t>(count) > fData.size()) {
            fAt = fData.size();
            return -39;
        }
        if (count > 0) std::memcpy(buffer, fData.data() + fAt, static_cast<size_t>(count));
        fAt += static_cast<size_t>(count);
        return 0;
    }

private:
    Bytes fData;
    size_t fAt = 0;
};

// Answers failWith to every piece, after keeping it.
class StreamCollector : public CDemuxerOutput {
public:
    long PutData(long streamID, const void* data, long count) override {
        const auto* bytes = static_cast<const unsigned char*>(data);
        streams[streamID].insert(streams[streamID].end(), bytes, bytes + count);
        ++chunks[streamID];
        return failWith;
    }
    std::map<long, Bytes> streams;
    std::map<long, int> chunks;
    long failWith = 0;
};

} // namespace mediatest
