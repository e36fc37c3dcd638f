// The common calls of every object, the allocator handles and kCFNull.
#include "corefoundation/CFInternal.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

// Allocator handles are markers only: everything comes from the C heap.
struct __CFAllocator {
    int kind;
};

namespace {

constinit const __CFAllocator sSystemDefault{1};
constinit const __CFAllocator sMalloc{2};
constinit const __CFAllocator sMallocZone{3};
constinit const __CFAllocator sNull{4};
constinit const __CFAllocator sUseContext{5};

std::u16string GenericDescription(const CFObject* object) {
    char text[64];
    std::snprintf(text, sizeof text, "<%s %p>", object->cls->name, static_cast<const void*>(object));
    return ASCIIToUTF16(text);
}

std::u16string DescribeNull(const CFObject*) {
    return u"<null>";
}

constexpr CFRuntimeClass kNullClass = {"CFNull", nullptr, nullptr, nullptr, DescribeNull};

}  // namespace

struct __CFNull : CFObject {
    constexpr __CFNull() : CFObject(&kNullClass, kCFInternalNullTypeID, true) {}
};

namespace {
constinit __CFNull sNullObject;
}

const CFAllocatorRef kCFAllocatorDefault = nullptr;
const CFAllocatorRef kCFAllocatorSystemDefault = &sSystemDefault;
const CFAllocatorRef kCFAllocatorMalloc = &sMalloc;
const CFAllocatorRef kCFAllocatorMallocZone = &sMallocZone;
const CFAllocatorRef kCFAllocatorNull = &sNull;
const CFAllocatorRef kCFAllocatorUseContext = &sUseContext;
const CFNullRef kCFNull = &sNullObject;

CFAllocatorRef CFAllocatorGetDefault() {
    return kCFAllocatorSystemDefault;
}

void* CFAllocatorAllocate(CFAllocatorRef allocator, CFIndex size, CFOptionFlags) {
    if (allocator == kCFAllocatorNull || size <= 0)
        return nullptr;
    return std::malloc(size_t(size));
}

void* CFAllocatorReallocate(CFAllocatorRef allocator, void* ptr, CFIndex newSize, CFOptionFlags) {
    if (allocator == kCFAllocatorNull)
        return nullptr;
    if (newSize <= 0) {
        std::free(ptr);
        return nullptr;
    }
    return std::realloc(ptr, size_t(newSize));
}

void CFAllocatorDeallocate(CFAllocatorRef allocator, void* ptr) {
    if (allocator != kCFAllocatorNull)
        std::free(ptr);
}

CFTypeID CFNullGetTypeID() {
    return kCFInternalNullTypeID;
}

CFTypeRef CFRetain(CFTypeRef object) {
    if (object == nullptr)
        return nullptr;
    const CFObject* header = CFObjectOf(object);
    if (!header->immortal)
        header->retainCount.fetch_add(1, std::memory_order_relaxed);
    return object;
}

void CFRelease(CFTypeRef object) {
    if (object == nullptr)
        return;
    const CFObject* header = CFObjectOf(object);
    if (header->immortal)
        return;
    if (header->retainCount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        CFObject* dying = const_cast<CFObject*>(header);
        if (dying->cls->finalize)
            dying->cls->finalize(dying);
    }
}

CFIndex CFGetRetainCount(CFTypeRef object) {
    if (object == nullptr)
        return 0;
    const CFObject* header = CFObjectOf(object);
    if (header->immortal)
        return LONG_MAX;
    return header->retainCount.load(std::memory_order_relaxed);
}

CFTypeID CFGetTypeID(CFTypeRef object) {
    return object ? CFObjectOf(object)->typeID : 0;
}

Boolean CFEqual(CFTypeRef object1, CFTypeRef object2) {
    if (object1 == object2)
        return true;
    if (object1 == nullptr || object2 == nullptr)
        return false;
    const CFObject* a = CFObjectOf(object1);
    const CFObject* b = CFObjectOf(object2);
    if (a->typeID != b->typeID || a->cls->equal == nullptr)
        return false;
    return a->cls->equal(a, b);
}

CFHashCode CFHash(CFTypeRef object) {
    if (object == nullptr)
        return 0;
    const CFObject* header = CFObjectOf(object);
    if (header->cls->hash)
        return header->cls->hash(header);
    return CFHashCode(reinterpret_cast<uintptr_t>(object) >> 4);
}

std::u16string CFDescribe(CFTypeRef object) {
    if (object == nullptr)
        return u"(null)";
    const CFObject* header = CFObjectOf(object);
    if (header->cls->describe)
        return header->cls->describe(header);
    return GenericDescription(header);
}

std::u16string CFDescribeWith(CFStringRef (*copyDescription)(const void*), const void* value) {
    if (copyDescription == nullptr) {
        char text[32];
        std::snprintf(text, sizeof text, "%p", value);
        return ASCIIToUTF16(text);
    }
    CFStringRef text = copyDescription(value);
    std::u16string out = CFStringChars(text);
    if (text)
        CFRelease(text);
    return out;
}

CFStringRef CFCopyDescription(CFTypeRef object) {
    if (object == nullptr)
        return nullptr;
    if (CFIsType(object, kCFInternalStringTypeID) && !static_cast<const __CFString*>(object)->isMutable)
        return static_cast<CFStringRef>(CFRetain(object));
    return CFStringMakeOwned(CFDescribe(object));
}

CFStringRef CFCopyTypeIDDescription(CFTypeID typeID) {
    static const char* const names[] = {"",        "CFNull", "CFString", "CFBoolean", "CFNumber", "CFArray",
                                        "CFDictionary", "CFData", "CFURL", "CFBundle", "CFDate", "CFError"};
    if (typeID == 0 || typeID >= kCFInternalTypeIDCount)
        return nullptr;
    return CFStringMakeOwned(ASCIIToUTF16(names[typeID]));
}

CFTypeRef CFMakeCollectable(CFTypeRef object) {
    return object;
}

CFAllocatorRef CFGetAllocator(CFTypeRef) {
    return kCFAllocatorDefault;
}

void CFShow(CFTypeRef object) {
    std::string text = UTF16ToUTF8(CFDescribe(object));
    std::fprintf(stderr, "%s\n", text.c_str());
}
