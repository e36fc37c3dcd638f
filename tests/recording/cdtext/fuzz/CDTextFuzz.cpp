// libFuzzer harness for CD-Text parsing: the input is pack data as a disc's
// lead-in, a .cdt file or a READ TOC reply gives it. Every extent and index
// must stay inside the input; whatever parses must build again within the
// pack buffer.
#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/cdtext/UCDText.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact copy, so that a read past the end is one past the input.
    std::vector<UInt8> input(data, data + size);
    CDTextGroup group(input.empty() ? nullptr : input.data(), long(input.size()));
    if (group.GetBlockCount() == 0) return 0;
    for (short track = 0; track <= 100; ++track) {
        group.GetTitle(track);
        group.GetArtist(track);
    }
    std::vector<UInt8> packs(UCDText::kPackBufferSize);
    long length = group.BuildCDTextGroup(packs.data());
    if (length < 0 || length > UCDText::kPackBufferSize) std::abort();
    return 0;
}
