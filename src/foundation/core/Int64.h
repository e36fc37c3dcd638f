// The signed 64-bit integer in which byte counts, file lengths, offsets and
// disc sizes are kept. Arithmetic wraps modulo 2^64 and never traps; the two
// 32-bit halves are available for records that store them separately.
#pragma once

#include "base/MacTypes.h"

#include <compare>
#include <concepts>
#include <cstdint>

class Int64 {
public:
    constexpr Int64() = default;
    // Signed values are sign-extended, unsigned ones zero-extended; 64-bit
    // values keep their 64 bits.
    template <std::integral T> constexpr Int64(T value) : fValue(static_cast<std::int64_t>(value)) {}

    constexpr SInt32 Hi32() const { return static_cast<SInt32>(fValue >> 32); }
    constexpr UInt32 Lo32() const { return static_cast<UInt32>(fValue); }
    constexpr SInt64 Value() const { return fValue; }

    friend constexpr Int64 operator+(Int64 a, Int64 b) { return FromBits(a.Bits() + b.Bits()); }
    friend constexpr Int64 operator-(Int64 a, Int64 b) { return FromBits(a.Bits() - b.Bits()); }
    friend constexpr Int64 operator*(Int64 a, Int64 b) { return FromBits(a.Bits() * b.Bits()); }
    // Truncates toward zero; the remainder takes the dividend's sign. A zero
    // divisor throws LException(-50) rather than stopping the process.
    friend Int64 operator/(Int64 a, Int64 b);
    friend Int64 operator%(Int64 a, Int64 b);

    constexpr Int64& operator+=(Int64 other) { return *this = *this + other; }
    constexpr Int64& operator-=(Int64 other) { return *this = *this - other; }

    friend constexpr bool operator==(const Int64& a, const Int64& b) = default;
    friend constexpr std::strong_ordering operator<=>(const Int64& a, const Int64& b) = default;

private:
    constexpr std::uint64_t Bits() const { return static_cast<std::uint64_t>(fValue); }
    static constexpr Int64 FromBits(std::uint64_t bits) { return Int64(static_cast<std::int64_t>(bits)); }

    std::int64_t fValue = 0;
};
