#include "base/FixMath.h"

#include <cstdint>
#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<SInt32>::max();
constexpr std::int64_t kMin = std::numeric_limits<SInt32>::min();

SInt32 Saturate(std::int64_t value) {
    if (value > kMax) return SInt32(kMax);
    if (value < kMin) return SInt32(kMin);
    return SInt32(value);
}

// (a * b) / 2^shift, rounded half away from zero. The product of two 32-bit
// numbers always fits 64 bits.
SInt32 ShiftedProduct(SInt32 a, SInt32 b, int shift) {
    std::int64_t product = std::int64_t(a) * b;
    std::int64_t half = std::int64_t(1) << (shift - 1);
    std::int64_t magnitude = (product < 0 ? -product : product) + half;
    std::int64_t quotient = magnitude >> shift;
    return Saturate(product < 0 ? -quotient : quotient);
}

// (a * 2^shift) / b, rounded half away from zero. |a| * 2^30 stays below
// 2^62, so the dividend never overflows.
SInt32 ShiftedQuotient(SInt32 a, SInt32 b, int shift) {
    if (b == 0) return a < 0 ? SInt32(kMin) : SInt32(kMax);
    std::int64_t dividend = std::int64_t(a) * (std::int64_t(1) << shift);
    std::int64_t divisor = b;
    bool negative = (dividend < 0) != (divisor < 0);
    std::int64_t n = dividend < 0 ? -dividend : dividend;
    std::int64_t d = divisor < 0 ? -divisor : divisor;
    std::int64_t quotient = (n + d / 2) / d;
    return Saturate(negative ? -quotient : quotient);
}

} // namespace

Fixed FixMul(Fixed a, Fixed b) { return ShiftedProduct(a, b, 16); }
Fixed FixDiv(Fixed a, Fixed b) { return ShiftedQuotient(a, b, 16); }
Fract FracMul(Fract a, Fract b) { return ShiftedProduct(a, b, 30); }
Fract FracDiv(Fract a, Fract b) { return ShiftedQuotient(a, b, 30); }
