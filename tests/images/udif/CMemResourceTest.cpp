// In-memory resource forks: the empty fork, adding in place within the
// capacity, finding resources by id, index and data pointer, and the XML form.
#include "ImageTestSupport.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The tests lay a CMemResource over a block of memory they own, so they can check the raw fork
// bytes beside the results of the calls. Resources go in through handles such as this function
// makes, and come out as pointers to data, which then serve as the key for asking size, name and
// attributes. The caller keeps each handle and disposes of it.
Handle HandleOf(const std::string& bytes) {
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TEST(CMemResourceTest, TheEmptyFork) {
    // 286 is a 256-byte header area plus a 30-byte empty map. The 0x77 filling shows up any field
    // the constructor fails to write.
    std::vector<char> block(286, char(0x77));
    CMemResource fork(block.data(), 286);
    long length = 0;
    fork.GetForkData(nullptr, &length, nullptr);
    EXPECT_EQ(length, 286);
    // The header gives data offset, map offset, data length and map length. With no data, the map
    // starts at 256, where the data would.
    EXPECT_EQ(ReadBE32(&block[0]), 256u);
    EXPECT_EQ(ReadBE32(&block[4]), 256u);
    EXPECT_EQ(ReadBE32(&block[8]), 0u);
    EXPECT_EQ(ReadBE32(&block[12]), 30u);
    EXPECT_EQ(ReadBE16(&block[256 + 24]), 28);
    EXPECT_EQ(ReadBE16(&block[256 + 26]), 30);
    // The map stores the number of types less one, so 0xFFFF means none.
    EXPECT_EQ(ReadBE16(&block[256 + 28]), 0xFFFF);
    short count = -1;
    EXPECT_EQ(fork.CountTypes(&count), noErr);
    EXPECT_EQ(count, 0);
    char* data = nullptr;
    EXPECT_EQ(fork.GetResource('blkx', 0, &data), resNotFound);
    // Indexes start at 1, so 0 is a bad parameter rather than a resource not found.
    EXPECT_EQ(fork.GetIndResource('blkx', 0, &data), paramErr);

    EXPECT_EQ(CodeOf([&] { CMemResource small(block.data(), 285); }), paramErr);
    EXPECT_EQ(CodeOf([&] { CMemResource small(block.data(), 286, 285); }), paramErr);
}

TEST(CMemResourceTest, ResourcesAreAddedInPlaceAndFound) {
    std::vector<char> block(2000);
    CMemResource fork(block.data(), long(block.size()));
    Handle list = HandleOf("partition list");
    const unsigned char noName[1] = {0};
    const unsigned char named[5] = {4, 'd', 'i', 's', 'c'};
    ASSERT_EQ(fork.AddResource(list, 'plst', 0, noName, 0x50), noErr);
    for (short id : {-1, 0, 1}) {
        Handle table = HandleOf("table " + std::to_string(id));
        ASSERT_EQ(fork.AddResource(table, 'blkx', id, id == 1 ? named : noName, 0x50), noErr);
        // The table can go at once: the fork has its own copy of the bytes, as the lookups below
        // show.
        DisposeHandle(table);
    }
    short count = 0;
    fork.CountTypes(&count);
    EXPECT_EQ(count, 2);
    unsigned long type = 0;
    fork.GetIndType(&type, 1);
    EXPECT_EQ(type, UInt32('plst'));
    EXPECT_EQ(fork.GetIndType(&type, 3), resNotFound);
    fork.CountResources('blkx', &count);
    EXPECT_EQ(count, 3);

    char* data = nullptr;
    ASSERT_EQ(fork.GetIndResource('blkx', 1, &data), noErr);
    long size = 0;
    fork.GetResourceSize(data, &size);
    EXPECT_EQ(std::string(data, size_t(size)), "table -1") << "the order of adding";
    ASSERT_EQ(fork.GetResource('blkx', 1, &data), noErr);
    short id = 0, attributes = 0;
    unsigned char name[256];
    fork.GetResInfo(data, &id, &type, name);
    fork.GetResAttrs(data, &attributes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "disc");
    EXPECT_EQ(attributes, 0x50);
    // The pointer must be the exact start of a resource's data; one byte further on matches
    // nothing.
    EXPECT_EQ(fork.GetResInfo(data + 1, &id, &type, name), resNotFound);

    // Too little room left.
    Handle big = NewHandleClear(2000);
    // A 2000-byte resource cannot fit in a 2000-byte block that already holds others. The failed
    // call must leave no entry behind.
    EXPECT_EQ(fork.AddResource(big, 'blkx', 7, noName, 0x50), addResFailed);
    EXPECT_EQ(fork.GetResource('blkx', 7, &data), resNotFound);
    Handle empty = NewHandle(0);
    EXPECT_EQ(fork.AddResource(empty, 'blkx', 8, noName, 0x50), paramErr);
    DisposeHandle(big);
    DisposeHandle(empty);
    DisposeHandle(list);

    char* xml = nullptr;
    long xmlLength = 0;
    ASSERT_EQ(fork.GetForkAsXML(&xml, &xmlLength), noErr);
    std::string text(xml, size_t(xmlLength));
    // The XML block belongs to the caller, who frees it after copying the text.
    DisposePtr(xml);
    for (const char* expected : {"<key>resource-fork</key>", "<key>blkx</key>", "<key>plst</key>",
                                 "<string>0x0050</string>", "<string>-1</string>", "<string>disc</string>",
                                 "<string></string>"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

} // namespace
