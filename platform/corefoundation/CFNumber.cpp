// CFNumber and CFBoolean.
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFNumber.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

struct __CFBoolean : CFObject {
    bool value;
    constexpr __CFBoolean(const CFRuntimeClass* c, bool v) : CFObject(c, kCFInternalBooleanTypeID, true), value(v) {}
};

struct __CFNumber : CFObject {
    CFNumberType type;  // the canonical sized type
    bool isFloat;
    SInt64 integer;
    double real;
    constexpr __CFNumber(const CFRuntimeClass* c, CFNumberType t, bool f, SInt64 i, double r, bool forever)
        : CFObject(c, kCFInternalNumberTypeID, forever), type(t), isFloat(f), integer(i), real(r) {}
};

namespace {

std::u16string DescribeBoolean(const CFObject* object) {
    return static_cast<const __CFBoolean*>(object)->value ? u"true" : u"false";
}

CFHashCode HashBoolean(const CFObject* object) {
    return static_cast<const __CFBoolean*>(object)->value ? 1 : 0;
}

constexpr CFRuntimeClass kBooleanClass = {"CFBoolean", nullptr, nullptr, HashBoolean, DescribeBoolean};

void FinalizeNumber(CFObject* object) {
    delete static_cast<__CFNumber*>(object);
}

bool EqualNumbers(const CFObject* a, const CFObject* b) {
    return CFNumberCompare(static_cast<CFNumberRef>(static_cast<const __CFNumber*>(a)),
                           static_cast<CFNumberRef>(static_cast<const __CFNumber*>(b)), nullptr) == kCFCompareEqualTo;
}

CFHashCode HashNumber(const CFObject* object) {
    const __CFNumber* n = static_cast<const __CFNumber*>(object);
    if (!n->isFloat)
        return CFHashCode(n->integer);
    // Whole floats hash as the integer they equal.
    double d = n->real;
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18)
        return CFHashCode(SInt64(d));
    if (std::isnan(d))
        return 0x7ff8;
    UInt64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return CFHashCode(bits ^ (bits >> 29));
}

std::u16string DescribeNumber(const CFObject* object) {
    const __CFNumber* n = static_cast<const __CFNumber*>(object);
    char text[64];
    if (!n->isFloat) {
        auto r = std::to_chars(text, text + sizeof text, n->integer);
        *r.ptr = 0;
    } else if (std::isnan(n->real)) {
        std::strcpy(text, "nan");
    } else if (std::isinf(n->real)) {
        std::strcpy(text, n->real > 0 ? "+infinity" : "-infinity");
    } else {
        auto r = std::to_chars(text, text + sizeof text, n->real);
        *r.ptr = 0;
    }
    return ASCIIToUTF16(text);
}

constexpr CFRuntimeClass kNumberClass = {"CFNumber", FinalizeNumber, EqualNumbers, HashNumber, DescribeNumber};

constinit __CFBoolean sTrue(&kBooleanClass, true);
constinit __CFBoolean sFalse(&kBooleanClass, false);
constinit __CFNumber sPositiveInfinity(&kNumberClass, kCFNumberFloat64Type, true, 0,
                                       std::numeric_limits<double>::infinity(), true);
constinit __CFNumber sNegativeInfinity(&kNumberClass, kCFNumberFloat64Type, true, 0,
                                       -std::numeric_limits<double>::infinity(), true);
constinit __CFNumber sNaN(&kNumberClass, kCFNumberFloat64Type, true, 0, std::numeric_limits<double>::quiet_NaN(),
                          true);

// The sized type a C type stands for on this platform (LP64).
CFNumberType Canonical(CFNumberType type) {
    switch (type) {
    case kCFNumberSInt8Type: case kCFNumberCharType: return kCFNumberSInt8Type;
    case kCFNumberSInt16Type: case kCFNumberShortType: return kCFNumberSInt16Type;
    case kCFNumberSInt32Type: case kCFNumberIntType: return kCFNumberSInt32Type;
    case kCFNumberSInt64Type: case kCFNumberLongType: case kCFNumberLongLongType:
    case kCFNumberCFIndexType: case kCFNumberNSIntegerType: return kCFNumberSInt64Type;
    case kCFNumberFloat32Type: case kCFNumberFloatType: return kCFNumberFloat32Type;
    case kCFNumberFloat64Type: case kCFNumberDoubleType: case kCFNumberCGFloatType: return kCFNumberFloat64Type;
    default: return CFNumberType(0);
    }
}

template <typename Int>
bool StoreInteger(const __CFNumber* n, void* valuePtr) {
    Int value;
    bool exact;
    if (!n->isFloat) {
        value = static_cast<Int>(n->integer);
        exact = n->integer >= SInt64(std::numeric_limits<Int>::min()) &&
                n->integer <= SInt64(std::numeric_limits<Int>::max());
    } else {
        double d = n->real;
        if (std::isnan(d)) {
            value = 0;
            exact = false;
        } else if (d <= double(std::numeric_limits<Int>::min())) {
            value = std::numeric_limits<Int>::min();
            exact = d == double(std::numeric_limits<Int>::min());
        } else if (d >= double(std::numeric_limits<Int>::max())) {
            value = std::numeric_limits<Int>::max();
            exact = false;
        } else {
            value = static_cast<Int>(d);  // towards zero
            exact = double(value) == d;
        }
    }
    std::memcpy(valuePtr, &value, sizeof value);
    return exact;
}

template <typename Float>
bool StoreFloat(const __CFNumber* n, void* valuePtr) {
    Float value;
    bool exact;
    if (!n->isFloat) {
        value = static_cast<Float>(n->integer);
        exact = std::fabs(double(value)) < 9.2e18 && SInt64(value) == n->integer;
    } else {
        value = static_cast<Float>(n->real);
        exact = std::isnan(n->real) || double(value) == n->real;
    }
    std::memcpy(valuePtr, &value, sizeof value);
    return exact;
}

}  // namespace

const CFBooleanRef kCFBooleanTrue = &sTrue;
const CFBooleanRef kCFBooleanFalse = &sFalse;
const CFNumberRef kCFNumberPositiveInfinity = &sPositiveInfinity;
const CFNumberRef kCFNumberNegativeInfinity = &sNegativeInfinity;
const CFNumberRef kCFNumberNaN = &sNaN;

CFTypeID CFBooleanGetTypeID() {
    return kCFInternalBooleanTypeID;
}

Boolean CFBooleanGetValue(CFBooleanRef boolean) {
    return boolean != nullptr && boolean->value;
}

CFTypeID CFNumberGetTypeID() {
    return kCFInternalNumberTypeID;
}

CFNumberRef CFNumberCreate(CFAllocatorRef, CFNumberType theType, const void* valuePtr) {
    CFNumberType canonical = Canonical(theType);
    if (valuePtr == nullptr || canonical == 0)
        return nullptr;
    SInt64 integer = 0;
    double real = 0;
    bool isFloat = false;
    switch (canonical) {
    case kCFNumberSInt8Type: { SInt8 v; std::memcpy(&v, valuePtr, sizeof v); integer = v; break; }
    case kCFNumberSInt16Type: { SInt16 v; std::memcpy(&v, valuePtr, sizeof v); integer = v; break; }
    case kCFNumberSInt32Type: { SInt32 v; std::memcpy(&v, valuePtr, sizeof v); integer = v; break; }
    case kCFNumberSInt64Type: { SInt64 v; std::memcpy(&v, valuePtr, sizeof v); integer = v; break; }
    case kCFNumberFloat32Type: { float v; std::memcpy(&v, valuePtr, sizeof v); real = v; isFloat = true; break; }
    case kCFNumberFloat64Type: { double v; std::memcpy(&v, valuePtr, sizeof v); real = v; isFloat = true; break; }
    default: return nullptr;
    }
    return new __CFNumber(&kNumberClass, canonical, isFloat, integer, real, false);
}

CFNumberType CFNumberGetType(CFNumberRef number) {
    return number ? number->type : CFNumberType(0);
}

CFIndex CFNumberGetByteSize(CFNumberRef number) {
    switch (CFNumberGetType(number)) {
    case kCFNumberSInt8Type: return 1;
    case kCFNumberSInt16Type: return 2;
    case kCFNumberSInt32Type: case kCFNumberFloat32Type: return 4;
    case kCFNumberSInt64Type: case kCFNumberFloat64Type: return 8;
    default: return 0;
    }
}

Boolean CFNumberIsFloatType(CFNumberRef number) {
    return number != nullptr && number->isFloat;
}

Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void* valuePtr) {
    if (number == nullptr || valuePtr == nullptr)
        return false;
    switch (Canonical(theType)) {
    case kCFNumberSInt8Type: return StoreInteger<SInt8>(number, valuePtr);
    case kCFNumberSInt16Type: return StoreInteger<SInt16>(number, valuePtr);
    case kCFNumberSInt32Type: return StoreInteger<SInt32>(number, valuePtr);
    case kCFNumberSInt64Type: return StoreInteger<SInt64>(number, valuePtr);
    case kCFNumberFloat32Type: return StoreFloat<float>(number, valuePtr);
    case kCFNumberFloat64Type: return StoreFloat<double>(number, valuePtr);
    default: return false;
    }
}

CFComparisonResult CFNumberCompare(CFNumberRef number, CFNumberRef otherNumber, void*) {
    if (number == nullptr || otherNumber == nullptr)
        return number == otherNumber ? kCFCompareEqualTo : number ? kCFCompareGreaterThan : kCFCompareLessThan;
    if (!number->isFloat && !otherNumber->isFloat) {
        if (number->integer == otherNumber->integer)
            return kCFCompareEqualTo;
        return number->integer < otherNumber->integer ? kCFCompareLessThan : kCFCompareGreaterThan;
    }
    auto asLongDouble = [](CFNumberRef n) { return n->isFloat ? (long double)n->real : (long double)n->integer; };
    long double a = asLongDouble(number);
    long double b = asLongDouble(otherNumber);
    bool aNaN = std::isnan(a), bNaN = std::isnan(b);
    if (aNaN || bNaN)
        return aNaN && bNaN ? kCFCompareEqualTo : aNaN ? kCFCompareLessThan : kCFCompareGreaterThan;
    if (a == b)
        return kCFCompareEqualTo;
    return a < b ? kCFCompareLessThan : kCFCompareGreaterThan;
}
