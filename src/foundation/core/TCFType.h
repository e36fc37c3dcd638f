// Value holders of one CoreFoundation reference of a given type (or of none).
// A holder owns one retain count on its reference: copies retain, the end
// releases. MakeCopy retains a reference the caller keeps; MakeAdopter takes
// over the caller's count of a reference it made (a Create or Copy result).
//
// TCFNumber holds a number of one platform number type; TCFDict a dictionary
// whose keys and values are themselves holders or strings.
#pragma once

#include "corefoundation/CFBase.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFNumber.h"
#include "src/foundation/text/TCFString.h"
#include "src/foundation/core/cf_bad_create.h"

#include <utility>

template <typename T> class TCFType {
public:
    using RefType = T;

    TCFType() = default;
    TCFType(const TCFType& other) : fRef(other.fRef) {
        if (fRef) CFRetain(fRef);
    }
    TCFType(TCFType&& other) noexcept : fRef(std::exchange(other.fRef, nullptr)) {}
    ~TCFType() {
        if (fRef) CFRelease(fRef);
    }
    TCFType& operator=(TCFType other) noexcept {
        std::swap(fRef, other.fRef);
        return *this;
    }

    static TCFType MakeCopy(T ref) {
        if (ref) CFRetain(ref);
        return TCFType(ref);
    }
    static TCFType MakeAdopter(T ref) { return TCFType(ref); }

    T Get() const { return fRef; }
    explicit operator bool() const { return fRef != nullptr; }

private:
    explicit TCFType(T ref) : fRef(ref) {}

    T fRef = nullptr;
};

// A holder of a reference of any type.
using TCFObject = TCFType<CFTypeRef>;

// A number of platform number type kNumberType, read and made as a V.
template <typename V, CFIndex kNumberType> class TCFNumber {
public:
    // Throws cf_bad_create when the number cannot be made.
    explicit TCFNumber(V value)
        : fNumber(TCFType<CFNumberRef>::MakeAdopter(CFNumberCreate(nullptr, Type(), &value))) {
        if (!fNumber) throw cf_bad_create();
    }
    static TCFNumber MakeCopy(CFNumberRef ref) { return TCFNumber(TCFType<CFNumberRef>::MakeCopy(ref)); }
    static TCFNumber MakeAdopter(CFNumberRef ref) {
        return TCFNumber(TCFType<CFNumberRef>::MakeAdopter(ref));
    }

    // 0 when nothing is held.
    V Value() const {
        V value{};
        if (fNumber) CFNumberGetValue(fNumber.Get(), Type(), &value);
        return value;
    }
    CFNumberRef Get() const { return fNumber.Get(); }

private:
    explicit TCFNumber(TCFType<CFNumberRef> number) : fNumber(std::move(number)) {}
    static constexpr CFNumberType Type() { return static_cast<CFNumberType>(kNumberType); }

    TCFType<CFNumberRef> fNumber;
};

// How a dictionary key or value travels as a CoreFoundation reference.
template <typename Item> struct TCFDictItem {
    static CFTypeRef ToRef(const Item& item) { return item.Get(); }
    // A null reference gives the empty holder.
    static Item FromRef(CFTypeRef ref) { return Item::MakeCopy(static_cast<typename Item::RefType>(ref)); }
};

template <> struct TCFDictItem<TCFString> {
    static CFTypeRef ToRef(const TCFString& item) { return item.StringRef(); }
    static TCFString FromRef(CFTypeRef ref) { return TCFString(static_cast<CFStringRef>(ref)); }
};

template <typename Key, typename Value> class TCFDict {
public:
    TCFDict() = default;
    static TCFDict MakeCopy(CFDictionaryRef ref) { return TCFDict(TCFType<CFDictionaryRef>::MakeCopy(ref)); }
    static TCFDict MakeAdopter(CFDictionaryRef ref) {
        return TCFDict(TCFType<CFDictionaryRef>::MakeAdopter(ref));
    }

    long Count() const { return fDict ? CFDictionaryGetCount(fDict.Get()) : 0; }
    // The value of key; the empty value when absent.
    Value Get(const Key& key) const {
        const void* ref = fDict ? CFDictionaryGetValue(fDict.Get(), TCFDictItem<Key>::ToRef(key)) : nullptr;
        return TCFDictItem<Value>::FromRef(ref);
    }
    CFDictionaryRef GetDictRef() const { return fDict.Get(); }

private:
    explicit TCFDict(TCFType<CFDictionaryRef> dict) : fDict(std::move(dict)) {}

    TCFType<CFDictionaryRef> fDict;
};
