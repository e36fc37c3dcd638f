// The seven sample layouts. Every conversion passes through a double in
// -1.0 to +1.0: integers are read at full scale 2^(bits-1) and written at full
// scale minus one, truncated toward zero and saturated to the type's range, so
// an overshooting producer clips instead of wrapping into a loud click.
#pragma once

#include "base/MacTypes.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// Three bytes, most significant first, whatever the host.
struct Packed24 {
    UInt8 bytes[3];
};

// A 24-bit value right-justified in a host-order signed 32-bit word.
struct Wide24 {
    SInt32 value;
};

// How one representation sits in memory; Load answers the raw integer or the
// floating value, Store takes the already scaled value.
template <typename Rep> struct TSampleStorage {
    static constexpr SInt32 kSize = sizeof(Rep);
    static Rep Load(const UInt8* p) {
        Rep v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    static void Store(UInt8* p, Rep v) { std::memcpy(p, &v, sizeof v); }
};

template <> struct TSampleStorage<Packed24> {
    static constexpr SInt32 kSize = 3;
    static SInt32 Load(const UInt8* p) {
        SInt32 v = (SInt32(p[0]) << 16) | (SInt32(p[1]) << 8) | SInt32(p[2]);
        return (v & 0x800000) ? v - 0x1000000 : v;
    }
    static void Store(UInt8* p, SInt32 v) {
        p[0] = UInt8(v >> 16);
        p[1] = UInt8(v >> 8);
        p[2] = UInt8(v);
    }
};

template <> struct TSampleStorage<Wide24> {
    static constexpr SInt32 kSize = 4;
    static SInt32 Load(const UInt8* p) { return TSampleStorage<SInt32>::Load(p); }
    static void Store(UInt8* p, SInt32 v) { TSampleStorage<SInt32>::Store(p, v); }
};

template <typename Rep, SInt64 kFullScale, SInt32 kTypeCode> struct TSampleTraits {
    static constexpr SInt32 kCode = kTypeCode;
    static constexpr SInt32 kSize = TSampleStorage<Rep>::kSize;
    static constexpr bool kIsFloating = std::is_floating_point_v<Rep>;

    static double ToDouble(const UInt8* p) {
        if constexpr (kIsFloating)
            return double(TSampleStorage<Rep>::Load(p));
        else
            return double(TSampleStorage<Rep>::Load(p)) * (1.0 / double(kFullScale));
    }

    static void FromDouble(double x, UInt8* p) {
        if constexpr (kIsFloating)
            TSampleStorage<Rep>::Store(p, static_cast<Rep>(x));
        else
            TSampleStorage<Rep>::Store(p, static_cast<decltype(TSampleStorage<Rep>::Load(p))>(Scale(x)));
    }

    // x × (full scale - 1), truncated toward zero, held within the type.
    static SInt64 Scale(double x) {
        const double scaled = std::trunc(x * double(kFullScale - 1));
        if (std::isnan(scaled)) return 0;
        if (scaled >= double(kFullScale - 1)) return kFullScale - 1;
        if (scaled <= double(-kFullScale)) return -kFullScale;
        return SInt64(scaled);
    }
};

using TCharSampleTraits = TSampleTraits<SInt8, 128, 1>;
using TShortSampleTraits = TSampleTraits<SInt16, 32768, 2>;
using TPacked24SampleTraits = TSampleTraits<Packed24, 8388608, 3>;
using TWide24SampleTraits = TSampleTraits<Wide24, 8388608, 4>;
using TLongSampleTraits = TSampleTraits<SInt32, 2147483648LL, 5>;
using TFloatSampleTraits = TSampleTraits<float, 1, 6>;
using TDoubleSampleTraits = TSampleTraits<double, 1, 7>;
