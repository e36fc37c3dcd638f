// libFuzzer harness for saved trees. The first input byte picks the target:
// a tree stream opened by a builder (current and first formats), or a track's
// configuration record applied to a builder and its volume table walked.
// Every failure must be a thrown code, never a fault.
#include "../MemorySaver.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/tISOBuilderConfiguration.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void FuzzStream(const uint8_t* data, size_t size) {
    CISOBuilder builder;
    MemorySaver reader(std::vector<UInt8>(data, data + size));
    try {
        builder.Open(reader);
        builder.RemoveOfflineItems();
        MemorySaver again;
        builder.Save(again);
    } catch (const LException&) {
    }
}

void FuzzConfiguration(const uint8_t* data, size_t size) {
    tISOBuilderConfiguration config = {};
    std::memcpy(config.bytes, data, std::min<size_t>(size, sizeof config.bytes));
    CISOBuilder builder;
    try {
        builder.SetConfiguration(config, 1);
    } catch (const LException&) {
        return;
    }
    long count = std::min<long>(config.VolumeCount(), tISOBuilderConfiguration::kMaxVolumes);
    for (long i = 0; i < count; ++i) (void)config.GetVolume(i);
    builder.GetConfiguration(config, 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    if (data[0] & 1)
        FuzzConfiguration(data + 1, size - 1);
    else
        FuzzStream(data + 1, size - 1);
    return 0;
}
