// CFData and CFMutableData.
#include "corefoundation/CFData.h"
#include "corefoundation/CFInternal.h"

#include <cstring>
#include <vector>

struct __CFData : CFObject {
    std::vector<UInt8> storage;
    // Bytes kept from CFDataCreateWithBytesNoCopy, else null (storage holds them).
    const UInt8* external = nullptr;
    CFIndex externalLength = 0;
    CFAllocatorRef externalDeallocator = nullptr;
    bool isMutable = false;
    __CFData();

    const UInt8* Bytes() const { return external ? external : storage.data(); }
    CFIndex Length() const { return external ? externalLength : CFIndex(storage.size()); }
};

namespace {

void FinalizeData(CFObject* object) {
    __CFData* data = static_cast<__CFData*>(object);
    if (data->external)
        CFAllocatorDeallocate(data->externalDeallocator, const_cast<UInt8*>(data->external));
    delete data;
}

bool EqualData(const CFObject* a, const CFObject* b) {
    const __CFData* x = static_cast<const __CFData*>(a);
    const __CFData* y = static_cast<const __CFData*>(b);
    return x->Length() == y->Length() && (x->Length() == 0 || std::memcmp(x->Bytes(), y->Bytes(), size_t(x->Length())) == 0);
}

CFHashCode HashData(const CFObject* object) {
    const __CFData* data = static_cast<const __CFData*>(object);
    CFHashCode hash = 1469598103934665603ULL;
    CFIndex n = data->Length() < 80 ? data->Length() : 80;
    for (CFIndex i = 0; i < n; ++i) {
        hash ^= data->Bytes()[i];
        hash *= 1099511628211ULL;
    }
    return hash ^ CFHashCode(data->Length());
}

std::u16string DescribeData(const CFObject* object) {
    const __CFData* data = static_cast<const __CFData*>(object);
    static const char digits[] = "0123456789abcdef";
    std::u16string out = u"<";
    for (CFIndex i = 0; i < data->Length(); ++i) {
        if (i > 0 && i % 4 == 0)
            out.push_back(u' ');
        out.push_back(char16_t(digits[data->Bytes()[i] >> 4]));
        out.push_back(char16_t(digits[data->Bytes()[i] & 15]));
    }
    out.push_back(u'>');
    return out;
}

constexpr CFRuntimeClass kDataClass = {"CFData", FinalizeData, EqualData, HashData, DescribeData};

__CFData* Mutable(CFMutableDataRef data) {
    return data != nullptr && data->isMutable ? data : nullptr;
}

bool ValidRange(CFDataRef data, CFRange range) {
    return data != nullptr && CFRangeWithin(range, size_t(data->Length()));
}

}  // namespace

__CFData::__CFData() : CFObject(&kDataClass, kCFInternalDataTypeID) {}

CFTypeID CFDataGetTypeID() {
    return kCFInternalDataTypeID;
}

CFDataRef CFDataCreate(CFAllocatorRef, const UInt8* bytes, CFIndex length) {
    if (length < 0 || (bytes == nullptr && length > 0))
        return nullptr;
    __CFData* data = new __CFData;
    data->storage.assign(bytes, bytes + length);
    return data;
}

CFDataRef CFDataCreateWithBytesNoCopy(CFAllocatorRef, const UInt8* bytes, CFIndex length,
                                      CFAllocatorRef bytesDeallocator) {
    if (length < 0 || (bytes == nullptr && length > 0))
        return nullptr;
    __CFData* data = new __CFData;
    if (bytes != nullptr) {
        data->external = bytes;
        data->externalLength = length;
        data->externalDeallocator = bytesDeallocator;
    }
    return data;
}

CFDataRef CFDataCreateCopy(CFAllocatorRef, CFDataRef theData) {
    if (theData == nullptr)
        return nullptr;
    if (!theData->isMutable)
        return static_cast<CFDataRef>(CFRetain(theData));
    return CFDataCreate(nullptr, theData->Bytes(), theData->Length());
}

CFMutableDataRef CFDataCreateMutable(CFAllocatorRef, CFIndex) {
    __CFData* data = new __CFData;
    data->isMutable = true;
    return data;
}

CFMutableDataRef CFDataCreateMutableCopy(CFAllocatorRef, CFIndex, CFDataRef theData) {
    __CFData* data = new __CFData;
    data->isMutable = true;
    if (theData != nullptr)
        data->storage.assign(theData->Bytes(), theData->Bytes() + theData->Length());
    return data;
}

CFIndex CFDataGetLength(CFDataRef theData) {
    return theData ? theData->Length() : 0;
}

const UInt8* CFDataGetBytePtr(CFDataRef theData) {
    return theData ? theData->Bytes() : nullptr;
}

UInt8* CFDataGetMutableBytePtr(CFMutableDataRef theData) {
    __CFData* data = Mutable(theData);
    return data ? data->storage.data() : nullptr;
}

void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8* buffer) {
    if (!ValidRange(theData, range) || buffer == nullptr || range.length == 0)
        return;
    std::memcpy(buffer, theData->Bytes() + range.location, size_t(range.length));
}

void CFDataSetLength(CFMutableDataRef theData, CFIndex length) {
    if (__CFData* data = Mutable(theData); data && length >= 0)
        data->storage.resize(size_t(length), 0);
}

void CFDataIncreaseLength(CFMutableDataRef theData, CFIndex extraLength) {
    if (__CFData* data = Mutable(theData); data && extraLength > 0)
        data->storage.resize(data->storage.size() + size_t(extraLength), 0);
}

void CFDataAppendBytes(CFMutableDataRef theData, const UInt8* bytes, CFIndex length) {
    if (__CFData* data = Mutable(theData); data && bytes && length > 0)
        data->storage.insert(data->storage.end(), bytes, bytes + length);
}

void CFDataReplaceBytes(CFMutableDataRef theData, CFRange range, const UInt8* newBytes, CFIndex newLength) {
    __CFData* data = Mutable(theData);
    if (data == nullptr || !ValidRange(data, range) || newLength < 0 || (newBytes == nullptr && newLength > 0))
        return;
    // Copy first: newBytes may point into the data itself.
    std::vector<UInt8> added(newBytes, newBytes + newLength);
    data->storage.erase(data->storage.begin() + range.location, data->storage.begin() + range.location + range.length);
    data->storage.insert(data->storage.begin() + range.location, added.begin(), added.end());
}

void CFDataDeleteBytes(CFMutableDataRef theData, CFRange range) {
    CFDataReplaceBytes(theData, range, nullptr, 0);
}
