#include "ResourceTestSupport.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "resources/ResourceForkCodec.h"

#include <gtest/gtest.h>

namespace {

ResourceForkModel SampleModel() {
    ResourceForkModel model;
    model.attributes = mapCompact;
    model.items = {
        Item('STR#', 131, std::string("\0\1\3abc", 6), "Failures", resPurgeable),
        Item('ALRT', 251, std::string(14, '\x7f')),
        Item('STR#', -4000, "", "", resProtected | resPreload),
        Item('Estr', -43, std::string("\x0e" "File not found", 15), "\xa5 bullet"),
        Item('STR#', 1027, "x"),
    };
    return model;
}

std::vector<UInt8> Serialized(const ResourceForkModel& model) {
    std::vector<UInt8> bytes;
    EXPECT_EQ(ResourceForkCodec::Serialize(model, bytes), noErr);
    return bytes;
}

// Items of one type keep their order; types follow their first appearance.
std::vector<ResourceItem> LayoutOrder(const ResourceForkModel& model) {
    std::vector<ResourceItem> items;
    for (ResType type : {ResType('STR#'), ResType('ALRT'), ResType('Estr')})
        for (const ResourceItem& item : model.items)
            if (item.type == type)
                items.push_back(item);
    return items;
}

void ExpectSame(const ResourceItem& a, const ResourceItem& b) {
    EXPECT_EQ(a.type, b.type);
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.attributes, b.attributes);
    EXPECT_EQ(a.data, b.data);
}

TEST(ResourceForkCodec, EmptyForkIsTheClassic286Bytes) {
    std::vector<UInt8> bytes = Serialized(ResourceForkModel());
    ASSERT_EQ(bytes.size(), ResourceForkCodec::kEmptyForkSize);
    EXPECT_EQ(ReadBE32(&bytes[0]), 256u);
    EXPECT_EQ(ReadBE32(&bytes[4]), 256u);
    EXPECT_EQ(ReadBE32(&bytes[8]), 0u);
    EXPECT_EQ(ReadBE32(&bytes[12]), 30u);
    EXPECT_EQ(ReadBE32(&bytes[256 + 12]), 30u); // the header's copy in the map
    EXPECT_EQ(ReadBE16(&bytes[256 + 24]), 28);
    EXPECT_EQ(ReadBE16(&bytes[256 + 26]), 30);
    EXPECT_EQ(ReadBE16(&bytes[256 + 28]), 0xFFFF);
    ResourceForkModel back;
    EXPECT_EQ(ResourceForkCodec::Parse(bytes.data(), bytes.size(), back), noErr);
    EXPECT_TRUE(back.items.empty());
}

TEST(ResourceForkCodec, RoundTripKeepsNamesAttributesAndOrder) {
    ResourceForkModel model = SampleModel();
    std::vector<UInt8> bytes = Serialized(model);
    ResourceForkModel back;
    ASSERT_EQ(ResourceForkCodec::Parse(bytes.data(), bytes.size(), back), noErr);
    EXPECT_EQ(back.attributes, model.attributes);
    std::vector<ResourceItem> expected = LayoutOrder(model);
    ASSERT_EQ(back.items.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        ExpectSame(back.items[i], expected[i]);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(Serialized(back), bytes);
}

TEST(ResourceForkCodec, AnIndependentReaderSeesTheSameResources) {
    ScratchFolder folder;
    ResourceForkModel model = SampleModel();
    WriteFork(folder.Path("sample.rsrc"), model);
    EXPECT_EQ(PythonListing(folder.Path("sample.rsrc")), ExpectedListing(model));
}

TEST(ResourceForkCodec, EveryTruncationIsRejected) {
    std::vector<UInt8> bytes = Serialized(SampleModel());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        std::vector<UInt8> cut(bytes.begin(), bytes.begin() + long(length));
        ResourceForkModel model;
        EXPECT_EQ(ResourceForkCodec::Parse(cut.data(), cut.size(), model), mapReadErr) << "length " << length;
        EXPECT_TRUE(model.items.empty());
    }
}

// Offsets inside a serialized SampleModel fork.
struct Corruption {
    const char* what;
    void (*apply)(std::vector<UInt8>& fork);
};

std::size_t MapStart(const std::vector<UInt8>& fork) { return ReadBE32(&fork[4]); }
std::size_t TypeList(const std::vector<UInt8>& fork) {
    return MapStart(fork) + ReadBE16(&fork[MapStart(fork) + 24]);
}
std::size_t FirstRef(const std::vector<UInt8>& fork) {
    return TypeList(fork) + ReadBE16(&fork[TypeList(fork) + 2 + 6]);
}

class MalformedFork : public testing::TestWithParam<Corruption> {};

TEST_P(MalformedFork, IsRejected) {
    std::vector<UInt8> fork = Serialized(SampleModel());
    GetParam().apply(fork);
    ResourceForkModel model;
    EXPECT_EQ(ResourceForkCodec::Parse(fork.data(), fork.size(), model), mapReadErr);
}

INSTANTIATE_TEST_SUITE_P(
    Codec, MalformedFork,
    testing::Values(
        Corruption{"data offset beyond the end", [](auto& f) { WriteBE32(&f[0], 0xFFFFFF00); }},
        Corruption{"data length beyond the end", [](auto& f) { WriteBE32(&f[8], UInt32(f.size())); }},
        Corruption{"map offset beyond the end", [](auto& f) { WriteBE32(&f[4], UInt32(f.size())); }},
        Corruption{"map length beyond the end", [](auto& f) { WriteBE32(&f[12], ReadBE32(&f[12]) + 1); }},
        Corruption{"map shorter than its fixed part", [](auto& f) { WriteBE32(&f[12], 20); }},
        Corruption{"type list offset beyond the map",
                   [](auto& f) { WriteBE16(&f[MapStart(f) + 24], 0xFFF0); }},
        Corruption{"name list offset beyond the map",
                   [](auto& f) { WriteBE16(&f[MapStart(f) + 26], 0xFFF0); }},
        Corruption{"more types than the map holds", [](auto& f) { WriteBE16(&f[TypeList(f)], 0x7FFF); }},
        Corruption{"more resources than the map holds",
                   [](auto& f) { WriteBE16(&f[TypeList(f) + 2 + 4], 0x7FFF); }},
        Corruption{"reference list beyond the map",
                   [](auto& f) { WriteBE16(&f[TypeList(f) + 2 + 6], 0xFFF0); }},
        Corruption{"resource data beyond the data area",
                   [](auto& f) {
                       WriteBE32(&f[FirstRef(f) + 4],
                                 (ReadBE32(&f[FirstRef(f) + 4]) & 0xFF000000u) | 0xFFFFFFu);
                   }},
        Corruption{"resource length beyond the data area", [](auto& f) { WriteBE32(&f[256], 0x7FFFFFFF); }},
        Corruption{"name beyond the map", [](auto& f) { WriteBE16(&f[FirstRef(f) + 2], 0x7FF0); }},
        Corruption{"name length beyond the map",
                   [](auto& f) {
                       std::size_t names = MapStart(f) + ReadBE16(&f[MapStart(f) + 26]);
                       std::size_t at = names + ReadBE16(&f[FirstRef(f) + 2]);
                       WriteBE32(&f[12], UInt32(at + 2 - MapStart(f))); // map ends inside the name
                       f[at] = 200;
                   }},
        Corruption{"one id twice",
                   [](auto& f) { WriteBE16(&f[FirstRef(f) + 12], ReadBE16(&f[FirstRef(f)])); }}),
    [](const testing::TestParamInfo<Corruption>& info) {
        std::string name;
        for (const char* p = info.param.what; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

TEST(ResourceForkCodec, NoSingleByteChangeReadsOutOfBounds) {
    // Run under AddressSanitizer this finds any read past the buffer; each
    // change either still parses or is rejected.
    std::vector<UInt8> original = Serialized(SampleModel());
    for (std::size_t at = 0; at < original.size(); ++at) {
        for (UInt8 value : {UInt8(0x00), UInt8(0x7F), UInt8(0xFF)}) {
            std::vector<UInt8> fork = original;
            fork[at] = value;
            ResourceForkModel model;
            OSErr err = ResourceForkCodec::Parse(fork.data(), fork.size(), model);
            EXPECT_TRUE(err == noErr || err == mapReadErr);
        }
    }
}

TEST(ResourceForkCodec, NullBufferIsRejected) {
    ResourceForkModel model;
    EXPECT_EQ(ResourceForkCodec::Parse(nullptr, 0, model), mapReadErr);
}

TEST(ResourceForkCodec, ModelsBeyondTheLayoutAreRefused) {
    ResourceForkModel longName;
    longName.items.push_back(Item('TEST', 1, "", std::string(256, 'n')));
    std::vector<UInt8> bytes;
    EXPECT_EQ(ResourceForkCodec::Serialize(longName, bytes), paramErr);

    // 16-bit map offsets: about 5,400 resources fill a map.
    ResourceForkModel many;
    for (int id = 0; id < 6000; ++id)
        many.items.push_back(Item('TEST', SInt16(id), ""));
    EXPECT_EQ(ResourceForkCodec::Serialize(many, bytes), addResFailed);

    // Name offsets are signed 16-bit.
    ResourceForkModel names;
    for (int id = 0; id < 200; ++id)
        names.items.push_back(Item('TEST', SInt16(id), "", std::string(255, 'n')));
    EXPECT_EQ(ResourceForkCodec::Serialize(names, bytes), addResFailed);
}

} // namespace
