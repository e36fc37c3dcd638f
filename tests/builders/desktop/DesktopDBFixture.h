// A small desktop database made byte by byte for the tests: a header node,
// two leaf nodes on the leaf chain (file-id records of type 3 among others),
// and a node marked free. Free space of the used nodes and the free node are
// filled with 0xAA, so that cleaning shows.
#pragma once

#include "base/Endian.h"
#include "base/MacMemory.h"

#include <cstring>
#include <vector>

class DesktopDBFixture {
public:
    static constexpr size_t kNode = 512;
    static constexpr UInt8 kGarbage = 0xAA;

    explicit DesktopDBFixture(size_t nodes = 4) : fBytes(nodes * kNode, kGarbage) {
        Header(1, UInt32(nodes), {0, 1, 2});
        Leaf(1, 2, {FileID(10, 10), Other(0x02), FileID(20, 12)});
        Leaf(2, 0, {FileID(30, 8), FileID(40, 0)});
    }

    // A file-id record: key length, type 3, id, then payload bytes 0x11...
    static std::vector<UInt8> FileID(UInt32 id, size_t payload) {
        std::vector<UInt8> record = {5, 3, 0, 0, 0, 0};
        WriteBE32(&record[2], id);
        for (size_t i = 0; i < payload; ++i) record.push_back(UInt8(0x11 + i));
        return record;
    }
    static std::vector<UInt8> Other(UInt8 type) { return {7, type, 'I', 'C', 'N', '#', 0, 1, 0x55, 0x66}; }

    // Node 0: header record, user data, map; the map marks the used nodes.
    void Header(UInt32 firstLeaf, UInt32 totalNodes, std::vector<size_t> used, UInt32 mapLink = 0) {
        UInt8* node = Node(0);
        std::memset(node, 0, kNode);
        WriteBE32(node + 0, mapLink);
        node[8] = 1;
        WriteBE16(node + 10, 3);
        UInt8* header = node + 14;
        WriteBE16(header + 0, 1);          // depth
        WriteBE32(header + 2, firstLeaf);  // root
        WriteBE32(header + 10, firstLeaf); // first leaf
        WriteBE16(header + 18, UInt16(kNode));
        WriteBE16(header + 20, 37);
        WriteBE32(header + 22, totalNodes);
        for (size_t n : used) node[248 + n / 8] |= UInt8(0x80 >> (n % 8));
        const UInt16 offsets[] = {14, 120, 248, 504};
        for (int i = 0; i < 4; ++i) WriteBE16(node + kNode - 2 * (i + 1), offsets[i]);
    }

    // A leaf node with the records packed from byte 14; the rest is garbage.
    void Leaf(size_t n, UInt32 forward, const std::vector<std::vector<UInt8>>& records, SInt8 kind = -1) {
        UInt8* node = Node(n);
        std::memset(node, kGarbage, kNode);
        std::memset(node, 0, 14);
        WriteBE32(node, forward);
        node[8] = UInt8(kind);
        node[9] = 1;
        WriteBE16(node + 10, UInt16(records.size()));
        size_t offset = 14;
        for (size_t i = 0; i < records.size(); ++i) {
            WriteBE16(node + kNode - 2 * (i + 1), UInt16(offset));
            std::memcpy(node + offset, records[i].data(), records[i].size());
            offset += records[i].size();
        }
        WriteBE16(node + kNode - 2 * (records.size() + 1), UInt16(offset));
    }

    UInt8* Node(size_t n) { return fBytes.data() + n * kNode; }
    // The offset of record i of node n.
    UInt16 Offset(size_t n, int i) { return ReadBE16(Node(n) + kNode - 2 * (i + 1)); }

    Handle NewHandleOfBytes() const {
        Handle h = NewHandle(Size(fBytes.size()));
        std::memcpy(*h, fBytes.data(), fBytes.size());
        return h;
    }

    std::vector<UInt8> fBytes;
};
