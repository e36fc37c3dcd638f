/*
 * Edits and searches a resource fork inside a block of memory that belongs to the caller. No
 * parsed state is kept between calls: each lookup goes through Read, which checks the header and
 * parses the whole fork into a model with a parallel list of offsets. AddResource extends that
 * model, serializes it and copies the result back over the block. Data pointers handed out by
 * GetResource and GetIndResource point into the block and serve as keys for the GetRes calls, so
 * fetch them again after AddResource has rewritten it.
 */
#include "src/images/formats/CMemResource.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "corefoundation/CFArray.h"
#include "corefoundation/CFData.h"
#include "corefoundation/CFDictionary.h"
#include "corefoundation/CFPropertyList.h"
#include "corefoundation/CFString.h"
#include "resources/ResourceForkCodec.h"
#include "src/foundation/core/LException.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr OSErr kCFObjectErr = -4960;

// Releases a Core Foundation object at the end of a scope.
class CFHolder {
public:
    // Takes over the caller's reference without retaining it, so it suits results of Create
    // functions. Null is accepted, which lets a failed creation be tested through Get.
    explicit CFHolder(CFTypeRef object) : fObject(object) {}
    ~CFHolder() {
        // CFRelease must not be given null.
        if (fObject) CFRelease(fObject);
    }
    // A copy would release the same reference twice.
    CFHolder(const CFHolder&) = delete;
    CFHolder& operator=(const CFHolder&) = delete;
    CFTypeRef Get() const { return fObject; }

private:
    CFTypeRef fObject;
};

// MacRoman has a character for each byte value, so type codes and names with high bytes convert
// too. The caller owns the result.
CFStringRef MacRomanString(const void* bytes, size_t length) {
    return CFStringCreateWithBytes(nullptr, static_cast<const UInt8*>(bytes), CFIndex(length),
                                   kCFStringEncodingMacRoman, false);
}

CFStringRef FormattedString(const char* format, int value) {
    // The longest results, such as "0x0020" or "-32768", take 6 characters and a terminating zero.
    char text[16];
    int n = std::snprintf(text, sizeof text, format, value);
    return MacRomanString(text, size_t(n));
}

// One resource as its dictionary; null when an object cannot be made.
CFDictionaryRef ResourceDictionary(const ResourceItem& item) {
    CFHolder attributes(FormattedString("0x%04hX", item.attributes));
    CFHolder data(CFDataCreate(nullptr, item.data.data(), CFIndex(item.data.size())));
    CFHolder id(FormattedString("%hd", item.id));
    CFHolder name(MacRomanString(item.name.data(), item.name.size()));
    if (!attributes.Get() || !data.Get() || !id.Get() || !name.Get()) return nullptr;
    const void* keys[] = {CFSTR("Attributes"), CFSTR("Data"), CFSTR("ID"), CFSTR("Name")};
    // Values pair with keys by index. The dictionary retains them, so the holders may let go on
    // return.
    const void* values[] = {attributes.Get(), data.Get(), id.Get(), name.Get()};
    return CFDictionaryCreate(nullptr, keys, values, 4, &kCFTypeDictionaryKeyCallBacks,
                              &kCFTypeDictionaryValueCallBacks);
}

// type → array of resource dictionaries, in reference-list order.
CFDictionaryRef TypesDictionary(const ResourceForkModel& model) {
    CFMutableDictionaryRef types =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (!types) return nullptr;
    for (const ResourceItem& item : model.items) {
        UInt8 code[4];
        // Big-endian order puts the first character of the code in front on any processor.
        WriteBE32(code, item.type);
        CFHolder key(MacRomanString(code, 4));
        CFHolder resource(ResourceDictionary(item));
        if (!key.Get() || !resource.Get()) {
            CFRelease(types);
            return nullptr;
        }
        // The list stays the dictionary's property and is not released here. The cast to mutable
        // holds because this function stores nothing but mutable arrays in it.
        auto list = (CFMutableArrayRef)CFDictionaryGetValue(types, key.Get());
        if (!list) {
            CFHolder fresh(CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks));
            if (!fresh.Get()) {
                CFRelease(types);
                return nullptr;
            }
            // The dictionary's own reference keeps the array alive when fresh goes out of scope,
            // so list remains usable below.
            CFDictionarySetValue(types, key.Get(), fresh.Get());
            list = (CFMutableArrayRef)fresh.Get();
        }
        CFArrayAppendValue(list, resource.Get());
    }
    return types;
}

} // namespace

// Only the capacity is checked here; the contents are examined by each later call that reads the
// fork.
CMemResource::CMemResource(char* data, long length, long capacity)
    : fData(data), fLength(length), fCapacity(capacity) {
    if (capacity < kEmptyForkSize) LException::Throw(paramErr);
}

CMemResource::CMemResource(char* block, long capacity) : fData(block), fCapacity(capacity) {
    if (capacity < kEmptyForkSize) LException::Throw(paramErr);
    // Clears whole 4-byte words only: a capacity of 1003 clears 1000 bytes and leaves the last 3.
    // It has to come before the empty fork is copied in.
    std::memset(block, 0, size_t(capacity) & ~size_t(3));
    std::vector<UInt8> empty;
    ResourceForkCodec::Serialize(ResourceForkModel(), empty);
    std::memcpy(block, empty.data(), empty.size());
    fLength = long(empty.size());
}

CMemResource::~CMemResource() {
    fData = nullptr;
    fLength = 0;
    fCapacity = 0;
}

OSErr CMemResource::GetForkData(char** data, long* length, long* capacity) {
    if (data) *data = fData;
    if (length) *length = fLength;
    if (capacity) *capacity = fCapacity;
    return noErr;
}

OSErr CMemResource::CheckHeader() const {
    if (!fData || fLength < 256) return paramErr;
    UInt32 mapOffset = ReadBE32(fData + 4);
    UInt32 mapLength = ReadBE32(fData + 12);
    // Subtracting avoids a sum that could wrap: with fLength 1000 and mapOffset 900, at most 100
    // bytes of map are accepted. The first test keeps the subtraction from going below zero.
    if (mapOffset >= UInt32(fLength) || mapLength > UInt32(fLength) - mapOffset) return paramErr;
    // The word at 24 is the type list's offset within the map, so the map must be long enough to
    // hold that word and the list must begin inside it.
    if (mapLength < 28 || ReadBE16(fData + mapOffset + 24) >= mapLength) return paramErr;
    return noErr;
}

// On success offsets[i] belongs to model.items[i] and counts from the start of the block to the
// length word, 4 bytes ahead of the data.
OSErr CMemResource::Read(ResourceForkModel& model, std::vector<std::size_t>& offsets) {
    if (OSErr err = CheckHeader()) return err;
    if (ResourceForkCodec::Parse(reinterpret_cast<const UInt8*>(fData), size_t(fLength), model, &offsets))
        return paramErr;
    return noErr;
}

OSErr CMemResource::AddResource(char** handle, unsigned long type, short id, const unsigned char* name,
                                short attributes) {
    if (!handle || !*handle) return paramErr;
    Size size = GetHandleSize(handle);
    if (size < 0) return addResFailed;
    if (size == 0) return paramErr;
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    ResourceItem item;
    item.type = ResType(type);
    item.id = id;
    if (name && name[0]) item.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
    // Only the low byte is kept: 0x0120 becomes 0x20.
    item.attributes = UInt8(attributes);
    item.data.assign(*handle, *handle + size);
    // Nothing is replaced: an existing resource with the same type and id stays in the model
    // beside the new one.
    model.items.push_back(std::move(item));
    std::vector<UInt8> bytes;
    if (ResourceForkCodec::Serialize(model, bytes)) return addResFailed;
    // Tested before the copy, so a fork that does not fit leaves the block and fLength as they
    // were.
    if (long(bytes.size()) > fCapacity) return addResFailed;
    std::memcpy(fData, bytes.data(), bytes.size());
    fLength = long(bytes.size());
    return noErr;
}

OSErr CMemResource::CountTypes(short* count) {
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    std::vector<ResType> types;
    for (const ResourceItem& item : model.items) {
        // Counts changes of type between neighbours, which relies on items of one type being
        // adjacent: A, A, B gives 2.
        if (types.empty() || types.back() != item.type) types.push_back(item.type);
    }
    *count = short(types.size());
    return noErr;
}

OSErr CMemResource::GetIndType(unsigned long* type, short index) {
    if (index < 1) return paramErr;
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    short seen = 0;
    for (size_t i = 0; i < model.items.size(); ++i) {
        // Skips all but the first item of each run. With A, A, B and index 2, the second A is
        // passed over and B is the answer.
        if (i > 0 && model.items[i - 1].type == model.items[i].type) continue;
        if (++seen == index) {
            *type = model.items[i].type;
            return noErr;
        }
    }
    return resNotFound;
}

OSErr CMemResource::CountResources(unsigned long type, short* count) {
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    short n = 0;
    for (const ResourceItem& item : model.items) n += item.type == type;
    // An absent type is an error and leaves the caller's count unset, rather than a count of zero.
    if (n == 0) return resNotFound;
    *count = n;
    return noErr;
}

// The result skips the 4-byte length word: an offset of 256 gives fData + 260. No copy is made, so
// writing through the pointer changes the fork.
OSErr CMemResource::GetResource(unsigned long type, short id, char** data) {
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    for (size_t i = 0; i < model.items.size(); ++i) {
        if (model.items[i].type == type && model.items[i].id == id) {
            *data = fData + offsets[i] + 4;
            return noErr;
        }
    }
    return resNotFound;
}

OSErr CMemResource::GetIndResource(unsigned long type, short index, char** data) {
    if (index < 1) return paramErr;
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    short seen = 0;
    for (size_t i = 0; i < model.items.size(); ++i) {
        // The order of the tests matters: seen advances only on items of the wanted type.
        if (model.items[i].type == type && ++seen == index) {
            *data = fData + offsets[i] + 4;
            return noErr;
        }
    }
    return resNotFound;
}

// Only the exact address of a first data byte matches, not one further into the resource. The
// parsed model is handed back with the index, so callers need not parse again.
OSErr CMemResource::FindByData(char* data, ResourceForkModel& model, std::size_t& index) {
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (fData + offsets[i] + 4 == data) {
            index = i;
            return noErr;
        }
    }
    return resNotFound;
}

OSErr CMemResource::GetResInfo(char* data, short* id, unsigned long* type, unsigned char* name) {
    ResourceForkModel model;
    std::size_t i = 0;
    if (OSErr err = FindByData(data, model, i)) return err;
    const ResourceItem& item = model.items[i];
    if (id) *id = item.id;
    if (type) *type = item.type;
    if (name) {
        // The count byte can hold the length because names in a fork are themselves stored with a
        // one-byte count.
        name[0] = UInt8(item.name.size());
        std::memcpy(name + 1, item.name.data(), item.name.size());
    }
    return noErr;
}

OSErr CMemResource::GetResAttrs(char* data, short* attributes) {
    ResourceForkModel model;
    std::size_t i = 0;
    if (OSErr err = FindByData(data, model, i)) return err;
    *attributes = model.items[i].attributes;
    return noErr;
}

OSErr CMemResource::GetResourceSize(char* data, long* size) {
    ResourceForkModel model;
    std::size_t i = 0;
    if (OSErr err = FindByData(data, model, i)) return err;
    *size = long(model.items[i].data.size());
    return noErr;
}

// Builds the nested dictionaries, turns them into XML and copies the text out. The holders free
// each intermediate object on every return, and the caller's outputs are set only once all steps
// have succeeded.
OSErr CMemResource::GetForkAsXML(char** xml, long* length) {
    if (!xml || !length) return paramErr;
    ResourceForkModel model;
    std::vector<std::size_t> offsets;
    if (OSErr err = Read(model, offsets)) return err;
    CFHolder types(TypesDictionary(model));
    if (!types.Get()) return kCFObjectErr;
    const void* key = CFSTR("resource-fork");
    const void* value = types.Get();
    CFHolder root(CFDictionaryCreate(nullptr, &key, &value, 1, &kCFTypeDictionaryKeyCallBacks,
                                     &kCFTypeDictionaryValueCallBacks));
    if (!root.Get()) return kCFObjectErr;
    CFHolder data(CFPropertyListCreateData(nullptr, root.Get(), kCFPropertyListXMLFormat_v1_0, 0, nullptr));
    if (!data.Get()) return kCFObjectErr;
    CFIndex size = CFDataGetLength((CFDataRef)data.Get());
    // The text needs its own block because the CFData goes with its holder. The block is exactly
    // the size of the text, without a terminating zero, so the caller must go by length.
    Ptr block = NewPtrClear(Size(size));
    if (!block) return memFullErr;
    std::memcpy(block, CFDataGetBytePtr((CFDataRef)data.Get()), size_t(size));
    *xml = block;
    *length = long(size);
    return noErr;
}
