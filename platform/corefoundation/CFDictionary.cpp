// CFDictionary and CFMutableDictionary: a hash map whose hashing and equality
// are the dictionary's key callbacks.
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFInternal.h"
#include "corefoundation/CFString.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace {

struct KeyHash {
    const CFDictionaryKeyCallBacks* callBacks;
    size_t operator()(const void* key) const {
        return callBacks->hash ? size_t(callBacks->hash(key)) : std::hash<const void*>()(key);
    }
};

struct KeyEqual {
    const CFDictionaryKeyCallBacks* callBacks;
    bool operator()(const void* a, const void* b) const {
        return a == b || (callBacks->equal && callBacks->equal(a, b));
    }
};

using Map = std::unordered_map<const void*, const void*, KeyHash, KeyEqual>;

}  // namespace

struct __CFDictionary : CFObject {
    CFDictionaryKeyCallBacks keyCallBacks{};
    CFDictionaryValueCallBacks valueCallBacks{};
    Map map;
    bool isMutable = false;
    __CFDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values, bool mutating);
};

namespace {

const void* RetainKey(const __CFDictionary* d, const void* key) {
    return d->keyCallBacks.retain ? d->keyCallBacks.retain(nullptr, key) : key;
}
void ReleaseKey(const __CFDictionary* d, const void* key) {
    if (d->keyCallBacks.release)
        d->keyCallBacks.release(nullptr, key);
}
const void* RetainValue(const __CFDictionary* d, const void* value) {
    return d->valueCallBacks.retain ? d->valueCallBacks.retain(nullptr, value) : value;
}
void ReleaseValue(const __CFDictionary* d, const void* value) {
    if (d->valueCallBacks.release)
        d->valueCallBacks.release(nullptr, value);
}
bool ValuesEqual(const __CFDictionary* d, const void* a, const void* b) {
    return a == b || (d->valueCallBacks.equal && d->valueCallBacks.equal(a, b));
}

void FinalizeDictionary(CFObject* object) {
    __CFDictionary* d = static_cast<__CFDictionary*>(object);
    for (auto& [key, value] : d->map) {
        ReleaseKey(d, key);
        ReleaseValue(d, value);
    }
    d->map.clear();
    delete d;
}

bool EqualDictionaries(const CFObject* a, const CFObject* b) {
    const __CFDictionary* x = static_cast<const __CFDictionary*>(a);
    const __CFDictionary* y = static_cast<const __CFDictionary*>(b);
    if (x->map.size() != y->map.size())
        return false;
    for (auto& [key, value] : x->map) {
        auto it = y->map.find(key);
        if (it == y->map.end() || !ValuesEqual(x, value, it->second))
            return false;
    }
    return true;
}

CFHashCode HashDictionary(const CFObject* object) {
    return static_cast<const __CFDictionary*>(object)->map.size();
}

std::u16string DescribeDictionary(const CFObject* object) {
    const __CFDictionary* d = static_cast<const __CFDictionary*>(object);
    std::vector<std::pair<std::u16string, std::u16string>> entries;
    for (auto& [key, value] : d->map)
        entries.emplace_back(CFDescribeWith(d->keyCallBacks.copyDescription, key),
                             CFDescribeWith(d->valueCallBacks.copyDescription, value));
    std::sort(entries.begin(), entries.end());
    std::u16string out = u"{";
    for (auto& [key, value] : entries)
        out += u"\n    " + key + u" = " + value + u";";
    out += entries.empty() ? u"}" : u"\n}";
    return out;
}

constexpr CFRuntimeClass kDictionaryClass = {"CFDictionary", FinalizeDictionary, EqualDictionaries, HashDictionary,
                                             DescribeDictionary};

const void* RetainType(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void ReleaseType(CFAllocatorRef, const void* value) {
    CFRelease(value);
}
const void* CopyStringKey(CFAllocatorRef, const void* value) {
    if (CFGetTypeID(value) == CFStringGetTypeID())
        return CFStringCreateCopy(nullptr, static_cast<CFStringRef>(value));
    return CFRetain(value);
}

__CFDictionary* Mutable(CFMutableDictionaryRef d) {
    return d != nullptr && d->isMutable ? d : nullptr;
}

}  // namespace

__CFDictionary::__CFDictionary(const CFDictionaryKeyCallBacks* keys, const CFDictionaryValueCallBacks* values,
                               bool mutating)
    : CFObject(&kDictionaryClass, kCFInternalDictionaryTypeID),
      keyCallBacks(keys ? *keys : CFDictionaryKeyCallBacks{}),
      valueCallBacks(values ? *values : CFDictionaryValueCallBacks{}),
      map(0, KeyHash{&keyCallBacks}, KeyEqual{&keyCallBacks}),
      isMutable(mutating) {}

const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks = {0,       RetainType, ReleaseType, CFCopyDescription,
                                                                CFEqual, CFHash};
const CFDictionaryKeyCallBacks kCFCopyStringDictionaryKeyCallBacks = {
    0, CopyStringKey, ReleaseType, CFCopyDescription, CFEqual, CFHash};
const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks = {0, RetainType, ReleaseType, CFCopyDescription,
                                                                    CFEqual};

namespace {

// Adds or replaces; the key already present stays.
void Put(__CFDictionary* d, const void* key, const void* value, bool add, bool replace) {
    auto it = d->map.find(key);
    if (it == d->map.end()) {
        if (add)
            d->map.emplace(RetainKey(d, key), RetainValue(d, value));
        return;
    }
    if (!replace)
        return;
    const void* old = it->second;
    it->second = RetainValue(d, value);
    ReleaseValue(d, old);
}

__CFDictionary* Copy(CFDictionaryRef source, bool mutating) {
    __CFDictionary* d = new __CFDictionary(&source->keyCallBacks, &source->valueCallBacks, mutating);
    d->map.reserve(source->map.size());
    for (auto& [key, value] : source->map)
        d->map.emplace(RetainKey(d, key), RetainValue(d, value));
    return d;
}

}  // namespace

CFTypeID CFDictionaryGetTypeID() {
    return kCFInternalDictionaryTypeID;
}

CFDictionaryRef CFDictionaryCreate(CFAllocatorRef, const void** keys, const void** values, CFIndex numValues,
                                   const CFDictionaryKeyCallBacks* keyCallBacks,
                                   const CFDictionaryValueCallBacks* valueCallBacks) {
    if (numValues < 0 || (numValues > 0 && (keys == nullptr || values == nullptr)))
        return nullptr;
    __CFDictionary* d = new __CFDictionary(keyCallBacks, valueCallBacks, false);
    for (CFIndex i = 0; i < numValues; ++i)
        Put(d, keys[i], values[i], true, true);
    return d;
}

CFDictionaryRef CFDictionaryCreateCopy(CFAllocatorRef, CFDictionaryRef theDict) {
    if (theDict == nullptr)
        return nullptr;
    if (!theDict->isMutable)
        return static_cast<CFDictionaryRef>(CFRetain(theDict));
    return Copy(theDict, false);
}

CFMutableDictionaryRef CFDictionaryCreateMutable(CFAllocatorRef, CFIndex, const CFDictionaryKeyCallBacks* keyCallBacks,
                                                 const CFDictionaryValueCallBacks* valueCallBacks) {
    return new __CFDictionary(keyCallBacks, valueCallBacks, true);
}

CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef, CFIndex, CFDictionaryRef theDict) {
    if (theDict == nullptr)
        return nullptr;
    return Copy(theDict, true);
}

CFIndex CFDictionaryGetCount(CFDictionaryRef theDict) {
    return theDict ? CFIndex(theDict->map.size()) : 0;
}

CFIndex CFDictionaryGetCountOfKey(CFDictionaryRef theDict, const void* key) {
    return CFDictionaryContainsKey(theDict, key) ? 1 : 0;
}

CFIndex CFDictionaryGetCountOfValue(CFDictionaryRef theDict, const void* value) {
    if (theDict == nullptr)
        return 0;
    CFIndex count = 0;
    for (auto& entry : theDict->map)
        count += ValuesEqual(theDict, entry.second, value) ? 1 : 0;
    return count;
}

Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void* key) {
    return theDict != nullptr && theDict->map.find(key) != theDict->map.end();
}

Boolean CFDictionaryContainsValue(CFDictionaryRef theDict, const void* value) {
    return CFDictionaryGetCountOfValue(theDict, value) > 0;
}

const void* CFDictionaryGetValue(CFDictionaryRef theDict, const void* key) {
    const void* value = nullptr;
    CFDictionaryGetValueIfPresent(theDict, key, &value);
    return value;
}

Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void* key, const void** value) {
    if (theDict == nullptr)
        return false;
    auto it = theDict->map.find(key);
    if (it == theDict->map.end())
        return false;
    if (value)
        *value = it->second;
    return true;
}

void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void** keys, const void** values) {
    if (theDict == nullptr)
        return;
    size_t i = 0;
    for (auto& [key, value] : theDict->map) {
        if (keys)
            keys[i] = key;
        if (values)
            values[i] = value;
        ++i;
    }
}

void CFDictionaryApplyFunction(CFDictionaryRef theDict, CFDictionaryApplierFunction applier, void* context) {
    if (theDict == nullptr || applier == nullptr)
        return;
    for (auto& [key, value] : theDict->map)
        applier(key, value, context);
}

void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (__CFDictionary* d = Mutable(theDict))
        Put(d, key, value, true, false);
}

void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (__CFDictionary* d = Mutable(theDict))
        Put(d, key, value, true, true);
}

void CFDictionaryReplaceValue(CFMutableDictionaryRef theDict, const void* key, const void* value) {
    if (__CFDictionary* d = Mutable(theDict))
        Put(d, key, value, false, true);
}

void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void* key) {
    __CFDictionary* d = Mutable(theDict);
    if (d == nullptr)
        return;
    auto it = d->map.find(key);
    if (it == d->map.end())
        return;
    const void* oldKey = it->first;
    const void* oldValue = it->second;
    d->map.erase(it);
    ReleaseKey(d, oldKey);
    ReleaseValue(d, oldValue);
}

void CFDictionaryRemoveAllValues(CFMutableDictionaryRef theDict) {
    __CFDictionary* d = Mutable(theDict);
    if (d == nullptr)
        return;
    Map old(0, KeyHash{&d->keyCallBacks}, KeyEqual{&d->keyCallBacks});
    old.swap(d->map);
    for (auto& [key, value] : old) {
        ReleaseKey(d, key);
        ReleaseValue(d, value);
    }
}
