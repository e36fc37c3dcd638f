// A saver that keeps the stream in memory, maps volumes from a table, and
// raises end-of-file (-39) for a read past the end, as a document's data fork
// does.
#pragma once

#include "base/MacErrors.h"
#include "src/builders/saving/CISOSaver.h"
#include "src/foundation/core/LException.h"

#include <cstring>
#include <map>
#include <vector>

class MemorySaver : public CISOSaver {
public:
    MemorySaver() = default;
    explicit MemorySaver(std::vector<UInt8> stream) : fStream(std::move(stream)) {}

    short MapVRefNum(short saved) override {
        auto found = fVolumes.find(saved);
        return found == fVolumes.end() ? saved : found->second;
    }
    void ReadData(void* data, long count) override {
        if (count < 0 || fPosition + size_t(count) > fStream.size()) LException::Throw(eofErr);
        std::memcpy(data, fStream.data() + fPosition, size_t(count));
        fPosition += size_t(count);
    }
    void WriteData(void* data, long count) override {
        auto* bytes = static_cast<UInt8*>(data);
        fStream.insert(fStream.end(), bytes, bytes + count);
    }

    std::vector<UInt8> fStream;
    size_t fPosition = 0;
    std::map<short, short> fVolumes;
};
