/*
 * Steps one shared seed for each number, so setting the same seed repeats the same sequence: from
 * seed 1 the first two results are 16807 and 15089.
 */
#include "carbon/drawing/QDRandom.h"

namespace {

constexpr UInt32 kModulus = 0x7FFFFFFF;
constexpr UInt64 kMultiplier = 16807;

UInt32 gRandomSeed = 1;

} // namespace

SInt16 Random() {
    // The 64-bit multiplier keeps the product from overflowing.
    gRandomSeed = static_cast<UInt32>((gRandomSeed * kMultiplier) % kModulus);
    SInt16 value = static_cast<SInt16>(gRandomSeed & 0xFFFF);
    return value == -32768 ? 0 : value;
}

long GetQDGlobalsRandomSeed() {
    return static_cast<long>(gRandomSeed);
}

void SetQDGlobalsRandomSeed(long seed) {
    UInt32 value = static_cast<UInt32>(seed) % kModulus;
    gRandomSeed = value == 0 ? 1 : value;
}
