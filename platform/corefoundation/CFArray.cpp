// CFArray and CFMutableArray.
#include "corefoundation/CFArray.h"
#include "corefoundation/CFInternal.h"

#include <algorithm>
#include <vector>

struct __CFArray : CFObject {
    CFArrayCallBacks callBacks{};
    std::vector<const void*> values;
    bool isMutable = false;
    __CFArray();
};

namespace {

void FinalizeArray(CFObject* object) {
    __CFArray* array = static_cast<__CFArray*>(object);
    if (array->callBacks.release)
        for (const void* value : array->values)
            array->callBacks.release(nullptr, value);
    delete array;
}

bool ValuesEqual(const __CFArray* array, const void* a, const void* b) {
    if (a == b)
        return true;
    return array->callBacks.equal ? array->callBacks.equal(a, b) : false;
}

bool EqualArrays(const CFObject* a, const CFObject* b) {
    const __CFArray* x = static_cast<const __CFArray*>(a);
    const __CFArray* y = static_cast<const __CFArray*>(b);
    if (x->values.size() != y->values.size())
        return false;
    for (size_t i = 0; i < x->values.size(); ++i)
        if (!ValuesEqual(x, x->values[i], y->values[i]))
            return false;
    return true;
}

CFHashCode HashArray(const CFObject* object) {
    return static_cast<const __CFArray*>(object)->values.size();
}

std::u16string DescribeArray(const CFObject* object) {
    const __CFArray* array = static_cast<const __CFArray*>(object);
    std::u16string out = u"(";
    for (size_t i = 0; i < array->values.size(); ++i) {
        out += i == 0 ? u"\n    " : u",\n    ";
        out += CFDescribeWith(array->callBacks.copyDescription, array->values[i]);
    }
    out += array->values.empty() ? u")" : u"\n)";
    return out;
}

constexpr CFRuntimeClass kArrayClass = {"CFArray", FinalizeArray, EqualArrays, HashArray, DescribeArray};

const void* RetainType(CFAllocatorRef, const void* value) {
    return CFRetain(value);
}
void ReleaseType(CFAllocatorRef, const void* value) {
    CFRelease(value);
}

__CFArray* MakeArray(const CFArrayCallBacks* callBacks, bool isMutable) {
    __CFArray* array = new __CFArray;
    if (callBacks)
        array->callBacks = *callBacks;
    array->isMutable = isMutable;
    return array;
}

const void* Retained(const __CFArray* array, const void* value) {
    return array->callBacks.retain ? array->callBacks.retain(nullptr, value) : value;
}

void Released(const __CFArray* array, const void* value) {
    if (array->callBacks.release)
        array->callBacks.release(nullptr, value);
}

bool ValidRange(CFArrayRef array, CFRange range) {
    return array != nullptr && CFRangeWithin(range, array->values.size());
}

__CFArray* Mutable(CFMutableArrayRef array) {
    return array != nullptr && array->isMutable ? array : nullptr;
}

}  // namespace

__CFArray::__CFArray() : CFObject(&kArrayClass, kCFInternalArrayTypeID) {}

const CFArrayCallBacks kCFTypeArrayCallBacks = {0, RetainType, ReleaseType, CFCopyDescription, CFEqual};

CFTypeID CFArrayGetTypeID() {
    return kCFInternalArrayTypeID;
}

CFArrayRef CFArrayCreate(CFAllocatorRef, const void** values, CFIndex numValues, const CFArrayCallBacks* callBacks) {
    if (numValues < 0 || (values == nullptr && numValues > 0))
        return nullptr;
    __CFArray* array = MakeArray(callBacks, false);
    array->values.reserve(size_t(numValues));
    for (CFIndex i = 0; i < numValues; ++i)
        array->values.push_back(Retained(array, values[i]));
    return array;
}

CFArrayRef CFArrayCreateCopy(CFAllocatorRef, CFArrayRef theArray) {
    if (theArray == nullptr)
        return nullptr;
    if (!theArray->isMutable)
        return static_cast<CFArrayRef>(CFRetain(theArray));
    __CFArray* array = MakeArray(&theArray->callBacks, false);
    for (const void* value : theArray->values)
        array->values.push_back(Retained(array, value));
    return array;
}

CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef, CFIndex, const CFArrayCallBacks* callBacks) {
    return MakeArray(callBacks, true);
}

CFMutableArrayRef CFArrayCreateMutableCopy(CFAllocatorRef, CFIndex, CFArrayRef theArray) {
    if (theArray == nullptr)
        return nullptr;
    __CFArray* array = MakeArray(&theArray->callBacks, true);
    for (const void* value : theArray->values)
        array->values.push_back(Retained(array, value));
    return array;
}

CFIndex CFArrayGetCount(CFArrayRef theArray) {
    return theArray ? CFIndex(theArray->values.size()) : 0;
}

CFIndex CFArrayGetCountOfValue(CFArrayRef theArray, CFRange range, const void* value) {
    if (!ValidRange(theArray, range))
        return 0;
    CFIndex count = 0;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        count += ValuesEqual(theArray, theArray->values[size_t(i)], value) ? 1 : 0;
    return count;
}

Boolean CFArrayContainsValue(CFArrayRef theArray, CFRange range, const void* value) {
    return CFArrayGetFirstIndexOfValue(theArray, range, value) != kCFNotFound;
}

const void* CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx) {
    if (theArray == nullptr || idx < 0 || size_t(idx) >= theArray->values.size())
        return nullptr;
    return theArray->values[size_t(idx)];
}

void CFArrayGetValues(CFArrayRef theArray, CFRange range, const void** values) {
    if (!ValidRange(theArray, range) || values == nullptr)
        return;
    std::copy_n(theArray->values.begin() + range.location, range.length, values);
}

void CFArrayApplyFunction(CFArrayRef theArray, CFRange range, CFArrayApplierFunction applier, void* context) {
    if (!ValidRange(theArray, range) || applier == nullptr)
        return;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        applier(theArray->values[size_t(i)], context);
}

CFIndex CFArrayGetFirstIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
    if (!ValidRange(theArray, range))
        return kCFNotFound;
    for (CFIndex i = range.location; i < range.location + range.length; ++i)
        if (ValuesEqual(theArray, theArray->values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

CFIndex CFArrayGetLastIndexOfValue(CFArrayRef theArray, CFRange range, const void* value) {
    if (!ValidRange(theArray, range))
        return kCFNotFound;
    for (CFIndex i = range.location + range.length - 1; i >= range.location; --i)
        if (ValuesEqual(theArray, theArray->values[size_t(i)], value))
            return i;
    return kCFNotFound;
}

CFIndex CFArrayBSearchValues(CFArrayRef theArray, CFRange range, const void* value, CFComparatorFunction comparator,
                             void* context) {
    if (!ValidRange(theArray, range) || comparator == nullptr)
        return range.location;
    CFIndex low = range.location, high = range.location + range.length;
    while (low < high) {
        CFIndex mid = low + (high - low) / 2;
        if (comparator(theArray->values[size_t(mid)], value, context) == kCFCompareLessThan)
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void CFArrayAppendValue(CFMutableArrayRef theArray, const void* value) {
    if (__CFArray* array = Mutable(theArray))
        array->values.push_back(Retained(array, value));
}

void CFArrayInsertValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || idx < 0 || size_t(idx) > array->values.size())
        return;
    array->values.insert(array->values.begin() + idx, Retained(array, value));
}

void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void* value) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || idx < 0 || size_t(idx) > array->values.size())
        return;
    if (size_t(idx) == array->values.size()) {
        array->values.push_back(Retained(array, value));
        return;
    }
    const void* old = array->values[size_t(idx)];
    array->values[size_t(idx)] = Retained(array, value);
    Released(array, old);
}

void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || idx < 0 || size_t(idx) >= array->values.size())
        return;
    const void* old = array->values[size_t(idx)];
    array->values.erase(array->values.begin() + idx);
    Released(array, old);
}

void CFArrayRemoveAllValues(CFMutableArrayRef theArray) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr)
        return;
    std::vector<const void*> old;
    old.swap(array->values);
    for (const void* value : old)
        Released(array, value);
}

void CFArrayReplaceValues(CFMutableArrayRef theArray, CFRange range, const void** newValues, CFIndex newCount) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || !ValidRange(array, range) || newCount < 0 || (newValues == nullptr && newCount > 0))
        return;
    std::vector<const void*> added;
    for (CFIndex i = 0; i < newCount; ++i)
        added.push_back(Retained(array, newValues[i]));
    std::vector<const void*> removed(array->values.begin() + range.location,
                                     array->values.begin() + range.location + range.length);
    array->values.erase(array->values.begin() + range.location, array->values.begin() + range.location + range.length);
    array->values.insert(array->values.begin() + range.location, added.begin(), added.end());
    for (const void* value : removed)
        Released(array, value);
}

void CFArrayExchangeValuesAtIndices(CFMutableArrayRef theArray, CFIndex idx1, CFIndex idx2) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || idx1 < 0 || idx2 < 0 || size_t(idx1) >= array->values.size() ||
        size_t(idx2) >= array->values.size())
        return;
    std::swap(array->values[size_t(idx1)], array->values[size_t(idx2)]);
}

void CFArraySortValues(CFMutableArrayRef theArray, CFRange range, CFComparatorFunction comparator, void* context) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || !ValidRange(array, range) || comparator == nullptr)
        return;
    std::stable_sort(array->values.begin() + range.location, array->values.begin() + range.location + range.length,
                     [&](const void* a, const void* b) { return comparator(a, b, context) == kCFCompareLessThan; });
}

void CFArrayAppendArray(CFMutableArrayRef theArray, CFArrayRef otherArray, CFRange otherRange) {
    __CFArray* array = Mutable(theArray);
    if (array == nullptr || !ValidRange(otherArray, otherRange))
        return;
    std::vector<const void*> added(otherArray->values.begin() + otherRange.location,
                                   otherArray->values.begin() + otherRange.location + otherRange.length);
    for (const void* value : added)
        array->values.push_back(Retained(array, value));
}
