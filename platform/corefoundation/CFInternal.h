// The object model shared by the CoreFoundation files: a common header with
// an atomic reference count and a class record, and the layouts of the types
// that several files look inside. Not for use outside this module.
#pragma once

#include "corefoundation/CFBase.h"
#include "corefoundation/CFString.h"

#include <atomic>
#include <string>

// Type ids in the order the types were added; never stored anywhere.
enum : CFTypeID {
    kCFInternalNullTypeID = 1,
    kCFInternalStringTypeID,
    kCFInternalBooleanTypeID,
    kCFInternalNumberTypeID,
    kCFInternalArrayTypeID,
    kCFInternalDictionaryTypeID,
    kCFInternalDataTypeID,
    kCFInternalURLTypeID,
    kCFInternalBundleTypeID,
    kCFInternalDateTypeID,
    kCFInternalErrorTypeID,
    kCFInternalUUIDTypeID,
    kCFInternalTypeIDCount,
};

struct CFObject;

// What each type does for the common calls. Null entries mean identity
// equality, the address as hash, and a generic "<Name 0x...>" description.
struct CFRuntimeClass {
    const char* name;
    void (*finalize)(CFObject* object);   // destroys and frees the object
    bool (*equal)(const CFObject* a, const CFObject* b);
    CFHashCode (*hash)(const CFObject* object);
    std::u16string (*describe)(const CFObject* object);
};

struct CFObject {
    const CFRuntimeClass* cls;
    CFTypeID typeID;
    // Immortal objects (CFSTR strings, the booleans, kCFNull) ignore retain and release.
    bool immortal;
    mutable std::atomic<CFIndex> retainCount;

    constexpr CFObject(const CFRuntimeClass* c, CFTypeID id, bool forever = false)
        : cls(c), typeID(id), immortal(forever), retainCount(1) {}
    CFObject(const CFObject&) = delete;
    CFObject& operator=(const CFObject&) = delete;
};

inline const CFObject* CFObjectOf(CFTypeRef ref) {
    return static_cast<const CFObject*>(ref);
}

// True when ref is a live object of the type (null is never of any type).
inline bool CFIsType(CFTypeRef ref, CFTypeID typeID) {
    return ref != nullptr && CFObjectOf(ref)->typeID == typeID;
}

// The description as UTF-16 text ("(null)" for null).
std::u16string CFDescribe(CFTypeRef object);
// The description of a collection's value through its copyDescription
// callback, or its address when there is none.
std::u16string CFDescribeWith(CFStringRef (*copyDescription)(const void*), const void* value);

// Whether range lies within a sequence of count elements.
inline bool CFRangeWithin(CFRange range, size_t count) {
    return range.location >= 0 && range.length >= 0 && size_t(range.location) <= count &&
           size_t(range.length) <= count - size_t(range.location);
}

struct __CFString : CFObject {
    std::u16string chars;
    bool isMutable = false;
    // For CFSTR strings of plain ASCII: the literal itself (CFStringGetCStringPtr).
    const char* literal = nullptr;

    __CFString();
};

// A new string object owning chars (retain count 1).
CFStringRef CFStringMakeOwned(std::u16string chars);
CFMutableStringRef CFStringMakeMutable(std::u16string chars);
// The characters of a string; an empty one for null.
const std::u16string& CFStringChars(CFStringRef string);
// UTF-8 of the characters (unpaired surrogates become U+FFFD).
std::string CFStringToUTF8(CFStringRef string);
std::string UTF16ToUTF8(const std::u16string& text);
// Strict UTF-8 decoding; false on ill-formed input.
bool UTF8ToUTF16(const char* bytes, size_t length, std::u16string& out);
std::u16string ASCIIToUTF16(const char* text);

// Bytes in an encoding to UTF-16; false when the bytes are not valid in it or
// the encoding is not supported.
bool CFDecodeBytes(const UInt8* bytes, CFIndex length, CFStringEncoding encoding, bool isExternalRepresentation,
                   std::u16string& out);
