// The HFS+ volume name comes from the catalog of an image that may be
// damaged: hand-made catalogs, sound and broken, and partition maps that run
// past their count or the end of the file.
#include "disc/images/MemoryReader.h"
#include "base/Endian.h"
#include "src/disc/images/UFileSystemDetector.h"
#include "src/foundation/text/TCFString.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Builds small HFS+ volumes and partition maps in memory, many of them damaged on purpose, and
// checks what UFileSystemDetector::FindHFSPlusVolume makes of them. Volume starts out with a valid
// header and an empty catalog; a case adds nodes, then may overwrite single fields, and NameOf
// runs the search on the bytes. A damaged catalog must still count as a volume found, only without
// a name. The second test leaves the catalog aside and checks where the scan of the partition map
// ends.
constexpr long kCatalogAt = 4096;
constexpr long kNodeSize = 512;

// A volume with its header at byte 1,024 and a catalog of 512-byte nodes
// from byte 4,096 (allocation block 1 of 4,096 bytes).
class Volume {
public:
    Volume() : fBytes(64 * 1024, '\0') {
        // 0x482B is "H+", the signature of an HFS+ volume header. The fields written here and
        // below are big-endian, as on disk.
        WriteBE16(At(1024), 0x482B);
        WriteBE32(At(1024 + 40), 4096);
        // The first extent of the catalog file: 4 blocks from block 1, which are bytes 4,096 to
        // 20,479.
        WriteBE32(At(1024 + 288), 1);
        WriteBE32(At(1024 + 292), 4);
        WriteBE16(At(kCatalogAt + 32), kNodeSize);
        // Node 0 is the header node, which holds the node size and the root's number, so records
        // start at node 1.
        Root(1);
    }

    void Root(UInt32 node) { WriteBE32(At(kCatalogAt + 16), node); }
    char* At(long offset) { return fBytes.data() + offset; }
    char* Node(long n) { return At(kCatalogAt + n * kNodeSize); }

    // A node of one record: a key with the parent ID and name, then data.
    void Record(long n, SInt8 kind, UInt32 parent, const std::u16string& name, const std::string& data) {
        // Nothing checks the length here: key and data must end before the node's last two bytes,
        // which hold the record's offset.
        char* node = Node(n);
        node[8] = char(kind);
        WriteBE16(node + 10, 1);
        // Counts the 4-byte parent ID, the 2-byte name length and two bytes for each UTF-16 unit,
        // but not the key length field itself. "Name" gives 14, so its data starts at byte 30 of
        // the node.
        const long keyLength = 6 + 2 * long(name.size());
        WriteBE16(node + 14, UInt16(keyLength));
        WriteBE32(node + 16, parent);
        WriteBE16(node + 20, UInt16(name.size()));
        for (size_t c = 0; c < name.size(); ++c)
            WriteBE16(node + 22 + 2 * c, name[c]);
        std::copy(data.begin(), data.end(), node + 16 + keyLength);
        // Record offsets are stored from the end of the node backwards; the single record starts
        // at 14, right after the node descriptor.
        WriteBE16(node + kNodeSize - 2, 14);
    }
    void Folder(long n, UInt32 parent, const std::u16string& name) {
        // Kind -1 is a leaf node, and the data is record type 1, a folder. The explicit length 2
        // is needed because the text starts with a zero byte.
        Record(n, -1, parent, name, std::string("\0\1", 2));
    }
    void Index(long n, UInt32 child) {
        std::string data(4, '\0');
        WriteBE32(data.data(), child);
        // Kind 0 is an index node. Parent 1 with an empty name is the lowest key under the root's
        // parent, so a search for the root folder leads down to this child.
        Record(n, 0, 1, u"", data);
    }

    std::string fBytes;
};

std::string NameOf(Volume& volume, bool* found = nullptr) {
    MemoryReader reader(volume.fBytes);
    char buffer[2352];
    TCFString name;
    long start = -1;
    const bool isThere = UFileSystemDetector::FindHFSPlusVolume(&reader, buffer, name, start, 0);
    // Whether a volume was found is kept apart from its name, since a damaged catalog gives true
    // with an empty name.
    if (found) *found = isThere;
    char text[256] = {};
    name.UTF8(sizeof text, text);
    return text;
}

struct tCatalogCase {
    const char* what;
    std::function<void(Volume&)> shape;
    const char* name;
};

} // namespace

TEST(HFSPlusName, TheRootFolderRecordNamesTheVolumeAndDamageNeverHoldsTheSearch) {
    const tCatalogCase cases[] = {
        {"a leaf root", [](Volume& v) { v.Folder(1, 1, u"Catalog Name"); }, "Catalog Name"},
        {"a folder of another parent", [](Volume& v) { v.Folder(1, 2, u"Inner"); }, ""},
        {"an index over a leaf", [](Volume& v) { v.Index(1, 2), v.Folder(2, 1, u"Below"); }, "Below"},
        {"an index pointing at itself", [](Volume& v) { v.Index(1, 1); }, ""},
        {"two index nodes pointing at each other", [](Volume& v) { v.Index(1, 2), v.Index(2, 1); }, ""},
        {"a chain of ten index nodes", [](Volume& v) {
             for (long n = 1; n <= 10; ++n) v.Index(n, UInt32(n + 1));
             v.Folder(11, 1, u"Deep");
         }, "Deep"},
        {"a chain deeper than any catalog", [](Volume& v) {
             // Node 101 starts at byte 55,808, so the whole chain still fits in the 65,536 bytes
             // of the image.
             for (long n = 1; n <= 100; ++n) v.Index(n, UInt32(n + 1));
             v.Folder(101, 1, u"Too deep");
         }, ""},
        {"a child past the end of the image", [](Volume& v) { v.Index(1, 0x7FFFFFFF); }, ""},
        {"a node size not a power of 2", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             // Overwritten after the folder is in place, so the size field is the only damage; the
             // cases below work the same way.
             WriteBE16(v.At(kCatalogAt + 32), 1000);
         }, ""},
        {"a node size under 512", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             WriteBE16(v.At(kCatalogAt + 32), 256);
         }, ""},
        {"an allocation block not a multiple of 512", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             WriteBE32(v.At(1024 + 40), 1000);
         }, ""},
        {"a record offset inside the offset table", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             // Offset 510 is where the offset entry itself lies, so no record can start there.
             WriteBE16(v.Node(1) + kNodeSize - 2, kNodeSize - 2);
         }, ""},
        {"a key running past the node", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             WriteBE16(v.Node(1) + 14, 0xFFF0);
         }, ""},
        {"a name longer than its key", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             // 200 units take 400 bytes, which would still fit in the node; only the key length of
             // 14, with room for 4 units, shows that the name is wrong.
             WriteBE16(v.Node(1) + 20, 200);
         }, ""},
        {"more records than the node holds", [](Volume& v) {
             v.Folder(1, 1, u"Name");
             // 65,535 records would need 131,070 bytes for their offsets alone, in a node of 512.
             WriteBE16(v.Node(1) + 10, 0xFFFF);
         }, ""},
    };
    for (const tCatalogCase& c : cases) {
        SCOPED_TRACE(c.what);
        Volume volume;
        c.shape(volume);
        bool found = false;
        EXPECT_EQ(NameOf(volume, &found), c.name);
        // The volume header stays recognizable in each case, so the volume is found whatever the
        // catalog holds.
        EXPECT_TRUE(found);
    }
}

namespace {

// An image with a partition map of 512-byte blocks that claims count
// entries; with hfs the last entry is an Apple_HFS partition at block 64
// holding an HFS+ header.
std::string MappedImage(UInt32 count, UInt32 entries, bool hfs) {
    std::string image(64 * 1024, '\0');
    // Entries start at block 1, and at most 127 fit: the last one then ends exactly at byte
    // 65,536.
    for (UInt32 e = 1; e <= entries; ++e) {
        char* entry = image.data() + 512 * e;
        WriteBE16(entry, 0x504D);
        WriteBE32(entry + 4, count);
        const bool last = hfs && e == entries;
        WriteBE32(entry + 8, last ? 64 : 0);
        std::string type = last ? "Apple_HFS" : "Apple_Free";
        std::copy(type.begin(), type.end(), entry + 48);
    }
    // The volume header lies 1,024 bytes into the partition, at byte 33,792 of the image.
    if (hfs) WriteBE16(image.data() + 64 * 512 + 1024, 0x482B);
    return image;
}

} // namespace

TEST(HFSPlusName, ThePartitionScanStopsAtTheMapsCountAndTheEndOfTheFile) {
    // With a count of 2 the partition in entry 3 must stay unseen. In the last case the count
    // promises over four billion entries, so only the end of the file can stop the scan after 127.
    struct {
        const char* what;
        UInt32 count;
        UInt32 entries;
        bool hfs;
        bool found;
    } const cases[] = {
        {"the partition within the count", 3, 3, true, true},
        {"the partition beyond the count", 2, 3, true, false},
        {"entries up to the end of the file", 0xFFFFFFFF, 127, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string image = MappedImage(c.count, c.entries, c.hfs);
        MemoryReader reader(image);
        char buffer[2352];
        TCFString name;
        long start = -1;
        EXPECT_EQ(UFileSystemDetector::FindHFSPlusVolume(&reader, buffer, name, start, 0), c.found);
        // Since start went in as -1, a 0 here shows that the finder sets it even when it finds
        // nothing.
        EXPECT_EQ(start, c.found ? 64 : 0);
    }
}
