#include "resources/ResourceForkCodec.h"

#include "base/Endian.h"
#include "base/MacErrors.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <utility>

namespace {

constexpr std::size_t kHeaderSize = 16;
constexpr std::size_t kHeaderBlock = 256;
constexpr std::size_t kMapFixed = 28;      // header copy, next map, file ref, attributes, two offsets
constexpr std::size_t kTypeEntrySize = 8;
constexpr std::size_t kRefEntrySize = 12;
constexpr UInt32 kMaxDataOffset = 0xFFFFFF;
constexpr UInt16 kNoName = 0xFFFF;

// ---- reading ----

// A bounds-checked view of the untrusted bytes.
class Bytes {
public:
    Bytes(const UInt8* p, std::size_t n) : fP(p), fN(n) {}
    bool Has(std::size_t offset, std::size_t length) const { return offset <= fN && length <= fN - offset; }
    const UInt8* At(std::size_t offset) const { return fP + offset; }

private:
    const UInt8* fP;
    std::size_t fN;
};

struct Map {
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t typeList = 0;  // absolute offset of the type count word
    std::size_t nameList = 0;  // absolute offset of the name list
    std::size_t dataStart = 0;
    std::size_t dataLength = 0;
};

bool ReadHeader(const Bytes& bytes, Map& map) {
    if (!bytes.Has(0, kHeaderSize))
        return false;
    map.dataStart = ReadBE32(bytes.At(0));
    map.start = ReadBE32(bytes.At(4));
    map.dataLength = ReadBE32(bytes.At(8));
    map.length = ReadBE32(bytes.At(12));
    if (!bytes.Has(map.dataStart, map.dataLength) || !bytes.Has(map.start, map.length))
        return false;
    if (map.length < kMapFixed + 2)
        return false;
    std::size_t typeListOffset = ReadBE16(bytes.At(map.start + 24));
    std::size_t nameListOffset = ReadBE16(bytes.At(map.start + 26));
    if (typeListOffset + 2 > map.length || nameListOffset > map.length)
        return false;
    map.typeList = map.start + typeListOffset;
    map.nameList = map.start + nameListOffset;
    return true;
}

// Whether [offset, offset + length) lies inside the map.
bool InMap(const Map& map, std::size_t offset, std::size_t length) {
    return offset >= map.start && offset - map.start <= map.length &&
           length <= map.length - (offset - map.start);
}

bool ReadName(const Bytes& bytes, const Map& map, UInt16 nameOffset, std::string& name) {
    if (nameOffset == kNoName)
        return true;
    std::size_t at = map.nameList + nameOffset;
    if (!InMap(map, at, 1))
        return false;
    std::size_t length = *bytes.At(at);
    if (!InMap(map, at + 1, length))
        return false;
    name.assign(reinterpret_cast<const char*>(bytes.At(at + 1)), length);
    return true;
}

bool ReadData(const Bytes& bytes, const Map& map, UInt32 dataOffset, std::vector<UInt8>& data) {
    if (dataOffset > map.dataLength || map.dataLength - dataOffset < 4)
        return false;
    std::size_t at = map.dataStart + dataOffset;
    std::size_t length = ReadBE32(bytes.At(at));
    if (length > map.dataLength - dataOffset - 4)
        return false;
    data.assign(bytes.At(at + 4), bytes.At(at + 4) + length);
    return true;
}

bool ReadReference(const Bytes& bytes, const Map& map, ResType type, std::size_t at, ResourceItem& item,
                   std::vector<std::size_t>* dataOffsets) {
    item.type = type;
    item.id = SInt16(ReadBE16(bytes.At(at)));
    UInt16 nameOffset = ReadBE16(bytes.At(at + 2));
    item.attributes = *bytes.At(at + 4);
    UInt32 dataOffset = ReadBE32(bytes.At(at + 4)) & kMaxDataOffset;
    if (dataOffsets) dataOffsets->push_back(map.dataStart + dataOffset);
    return ReadName(bytes, map, nameOffset, item.name) && ReadData(bytes, map, dataOffset, item.data);
}

bool ReadType(const Bytes& bytes, const Map& map, std::size_t entry, ResourceForkModel& model,
              std::set<std::pair<ResType, SInt16>>& seen, std::vector<std::size_t>* dataOffsets) {
    ResType type = ReadBE32(bytes.At(entry));
    std::size_t count = std::size_t(ReadBE16(bytes.At(entry + 4))) + 1;
    std::size_t refList = map.typeList + ReadBE16(bytes.At(entry + 6));
    if (!InMap(map, refList, count * kRefEntrySize))
        return false;
    for (std::size_t i = 0; i < count; ++i) {
        ResourceItem item;
        if (!ReadReference(bytes, map, type, refList + i * kRefEntrySize, item, dataOffsets))
            return false;
        if (!seen.insert({item.type, item.id}).second)
            return false;
        model.items.push_back(std::move(item));
    }
    return true;
}

bool ReadFork(const Bytes& bytes, ResourceForkModel& model, std::vector<std::size_t>* dataOffsets) {
    Map map;
    if (!ReadHeader(bytes, map))
        return false;
    model.attributes = ReadBE16(bytes.At(map.start + 22));
    UInt16 countWord = ReadBE16(bytes.At(map.typeList));
    std::size_t types = countWord == 0xFFFF ? 0 : std::size_t(countWord) + 1;
    if (!InMap(map, map.typeList + 2, types * kTypeEntrySize))
        return false;
    std::set<std::pair<ResType, SInt16>> seen;
    for (std::size_t t = 0; t < types; ++t) {
        if (!ReadType(bytes, map, map.typeList + 2 + t * kTypeEntrySize, model, seen, dataOffsets))
            return false;
    }
    return true;
}

// ---- writing ----

// The model's items grouped by type, in the order they are laid out.
struct Plan {
    std::vector<ResType> types;
    std::vector<std::vector<const ResourceItem*>> byType;
    std::size_t count = 0;
    std::size_t dataLength = 0;
    std::size_t namesLength = 0;
    bool fits = true;
    bool namesValid = true;

    std::size_t RefListsStart() const { return 2 + types.size() * kTypeEntrySize; } // from the type list
    std::size_t NameListOffset() const { return kMapFixed + RefListsStart() + count * kRefEntrySize; }
    std::size_t MapLength() const { return NameListOffset() + namesLength; }
};

Plan MakePlan(const ResourceForkModel& model) {
    Plan plan;
    for (const ResourceItem& item : model.items) {
        auto found = std::find(plan.types.begin(), plan.types.end(), item.type);
        std::size_t t = std::size_t(found - plan.types.begin());
        if (found == plan.types.end()) {
            plan.types.push_back(item.type);
            plan.byType.emplace_back();
        }
        plan.byType[t].push_back(&item);
    }
    std::size_t refsBefore = 0;
    for (const auto& list : plan.byType) {
        if (list.size() > 0x10000 || plan.RefListsStart() + refsBefore * kRefEntrySize > 0xFFFF)
            plan.fits = false;
        for (const ResourceItem* item : list) {
            if (plan.dataLength > kMaxDataOffset)
                plan.fits = false;
            plan.dataLength += 4 + item->data.size();
            if (item->name.size() > 255)
                plan.namesValid = false;
            if (!item->name.empty()) {
                if (plan.namesLength > 0x7FFF)
                    plan.fits = false;
                plan.namesLength += 1 + item->name.size();
            }
        }
        refsBefore += list.size();
    }
    plan.count = refsBefore;
    if (plan.types.size() > 0x10000 || plan.NameListOffset() > 0xFFFF)
        plan.fits = false;
    if (kHeaderBlock + plan.dataLength + plan.MapLength() > UINT32_MAX)
        plan.fits = false;
    return plan;
}

void WriteHeader(UInt8* at, UInt32 dataLength, UInt32 mapLength) {
    WriteBE32(at, UInt32(kHeaderBlock));
    WriteBE32(at + 4, UInt32(kHeaderBlock + dataLength));
    WriteBE32(at + 8, dataLength);
    WriteBE32(at + 12, mapLength);
}

void WriteFork(const ResourceForkModel& model, const Plan& plan, std::vector<UInt8>& bytes) {
    const std::size_t mapStart = kHeaderBlock + plan.dataLength;
    bytes.assign(mapStart + plan.MapLength(), 0);
    WriteHeader(&bytes[0], UInt32(plan.dataLength), UInt32(plan.MapLength()));
    UInt8* map = &bytes[mapStart];
    WriteHeader(map, UInt32(plan.dataLength), UInt32(plan.MapLength()));
    WriteBE16(map + 22, model.attributes);
    WriteBE16(map + 24, UInt16(kMapFixed));
    WriteBE16(map + 26, UInt16(plan.NameListOffset()));
    UInt8* typeList = map + kMapFixed;
    WriteBE16(typeList, UInt16(plan.types.size() - 1)); // 0xFFFF for none

    std::size_t data = 0, names = 0, refs = plan.RefListsStart();
    for (std::size_t t = 0; t < plan.types.size(); ++t) {
        UInt8* entry = typeList + 2 + t * kTypeEntrySize;
        WriteBE32(entry, plan.types[t]);
        WriteBE16(entry + 4, UInt16(plan.byType[t].size() - 1));
        WriteBE16(entry + 6, UInt16(refs));
        for (const ResourceItem* item : plan.byType[t]) {
            UInt8* ref = typeList + refs;
            WriteBE16(ref, UInt16(item->id));
            WriteBE16(ref + 2, item->name.empty() ? kNoName : UInt16(names));
            WriteBE32(ref + 4, (UInt32(item->attributes) << 24) | UInt32(data));
            refs += kRefEntrySize;

            UInt8* blob = &bytes[kHeaderBlock + data];
            WriteBE32(blob, UInt32(item->data.size()));
            std::copy(item->data.begin(), item->data.end(), blob + 4);
            data += 4 + item->data.size();

            if (!item->name.empty()) {
                UInt8* name = map + plan.NameListOffset() + names;
                name[0] = UInt8(item->name.size());
                std::copy(item->name.begin(), item->name.end(), name + 1);
                names += 1 + item->name.size();
            }
        }
    }
}

} // namespace

OSErr ResourceForkCodec::Parse(const UInt8* bytes, std::size_t length, ResourceForkModel& model,
                               std::vector<std::size_t>* dataOffsets) {
    model = ResourceForkModel();
    if (dataOffsets) dataOffsets->clear();
    if (!bytes || !ReadFork(Bytes(bytes, length), model, dataOffsets)) {
        model = ResourceForkModel();
        if (dataOffsets) dataOffsets->clear();
        return mapReadErr;
    }
    return noErr;
}

OSErr ResourceForkCodec::Serialize(const ResourceForkModel& model, std::vector<UInt8>& bytes) {
    Plan plan = MakePlan(model);
    if (!plan.namesValid)
        return paramErr;
    if (!plan.fits)
        return addResFailed;
    WriteFork(model, plan, bytes);
    return noErr;
}
