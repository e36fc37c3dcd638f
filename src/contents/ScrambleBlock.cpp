#include "src/contents/ScrambleBlock.h"

#include "src/foundation/core/Fail.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr long kSectorSize = 2352;
constexpr long kSyncSize = 12;

// Made once, under the language's guarantee for static initialisation, so
// threads may scramble at once.
const char* Table() {
    static const char* table = CreateScrambler();
    if (!table) FailNILThrow();
    return table;
}

} // namespace

// A 15-bit shift register preset to 1 with the polynomial x^15 + x + 1;
// each byte takes its bits from the least significant one up.
char* CreateScrambler() {
    char* table = new (std::nothrow) char[kSectorSize]();
    if (!table) return nullptr;
    unsigned reg = 1;
    for (long i = kSyncSize; i < kSectorSize; ++i) {
        unsigned char byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            byte |= (reg & 1) << bit;
            unsigned feedback = (reg ^ (reg >> 1)) & 1;
            reg = (reg >> 1) | (feedback << 14);
        }
        table[i] = static_cast<char>(byte);
    }
    return table;
}

void ScrambleBlock(char* sector) {
    const char* table = Table();
    for (long i = 0; i < kSectorSize; i += 4) {
        std::uint32_t word, mask;
        std::memcpy(&word, sector + i, 4);
        std::memcpy(&mask, table + i, 4);
        word ^= mask;
        std::memcpy(sector + i, &word, 4);
    }
}

void ScrambleBlocks(char* sectors, long count) {
    for (long i = 0; i < count; ++i)
        ScrambleBlock(sectors + i * kSectorSize);
}
