// A sector reader over bytes in memory, in 2048-byte blocks: the hand-made
// and fuzzed volumes of the detector tests need no file.
#pragma once

#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"
#include "src/images/readers/CReader.h"

#include <algorithm>
#include <string>

class MemoryReader : public CReader {
public:
    explicit MemoryReader(std::string bytes) : fBytes(std::move(bytes)) {}

protected:
    void ReadPreferred(long block, long count, char* buffer) override {
        const size_t from = size_t(block) * 2048;
        const size_t length = size_t(count) * 2048;
        if (block < 0 || from + length > fBytes.size()) LException::Throw(eofErr);
        std::copy_n(fBytes.data() + from, length, buffer);
    }

private:
    std::string fBytes;
};
