// libFuzzer harness for resource forks taken from image files: the bytes are
// held as an in-memory fork and every query walks them, the property-list
// export included, and one resource is added to a roomier copy. Every
// reference the fork holds (type list, reference lists, names, data) must be
// found bounded or refused with a code, never followed out of the block.
#include "base/MacMemory.h"
#include "src/images/formats/CMemResource.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void Walk(CMemResource& fork) {
    short types = 0;
    if (fork.CountTypes(&types) != 0) return;
    for (short t = 1; t <= std::min<short>(types, 64); ++t) {
        unsigned long type = 0;
        if (fork.GetIndType(&type, t) != 0) continue;
        short count = 0;
        if (fork.CountResources(type, &count) != 0) continue;
        for (short i = 1; i <= std::min<short>(count, 64); ++i) {
            char* data = nullptr;
            if (fork.GetIndResource(type, i, &data) != 0) continue;
            short id = 0, attributes = 0;
            unsigned long foundType = 0;
            unsigned char name[257];
            long size = 0;
            fork.GetResInfo(data, &id, &foundType, name);
            fork.GetResAttrs(data, &attributes);
            if (fork.GetResourceSize(data, &size) == 0 && size > 0) {
                volatile char first = data[0], last = data[size - 1];
                (void)first;
                (void)last;
            }
            char* again = nullptr;
            fork.GetResource(type, id, &again);
        }
    }
    char* xml = nullptr;
    long length = 0;
    if (fork.GetForkAsXML(&xml, &length) == 0 && xml) DisposePtr(xml);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const long capacity = long(std::max<size_t>(size, size_t(CMemResource::kEmptyForkSize)));
    std::vector<char> block(size_t(capacity) + 1024, 0);
    if (size) std::memcpy(block.data(), data, size);
    CMemResource fork(block.data(), long(size), capacity);
    Walk(fork);

    CMemResource roomier(block.data(), long(size), capacity + 1024);
    Handle added = NewHandle(16);
    if (added) {
        std::memset(*added, 0x5A, 16);
        const unsigned char name[] = "\x04test";
        roomier.AddResource(added, 'TEST', 128, name, 0);
        Walk(roomier);
        DisposeHandle(added);
    }
    return 0;
}
