// The HFS+ volume name: the name of the root folder's record in the catalog
// B-tree. The catalog of an image comes from anywhere, so every size, offset
// and node number it gives is checked before use, the descent is bounded and
// no node is read twice (a damaged index may point back at itself).
#include "src/disc/images/UFileSystemDetector.h"

#include "base/Endian.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/text/TCFString.h"
#include "src/images/readers/CReader.h"

#include <set>
#include <vector>

namespace {

constexpr UInt16 kHFSPlusSignature = 0x482B;
constexpr long kBlock = 512;
constexpr long kExtentCount = 8;
constexpr long kNodeDescriptorSize = 14;
constexpr SInt8 kLeafNode = -1;
constexpr SInt8 kIndexNode = 0;
constexpr UInt16 kFolderRecord = 1;
constexpr UInt32 kRootParentID = 1;
// Far deeper than any catalog of a disc holds.
constexpr int kMaxDepth = 16;

// A power of two has a single set bit, so size & (size - 1) gives 0: 4096 & 4095 is 0, 3000 & 2999
// is not. The bounds and this test together make a node a whole number of 512-byte blocks, which
// ReadNode relies on when it divides by kBlock.
bool IsNodeSize(UInt32 size) {
    return size >= 512 && size <= 32768 && (size & (size - 1)) == 0;
}

// Holds the state of one descent: the buffer for the current node and the node numbers already
// tried. Node numbers count from extentStart, so each extent needs a search of its own.
class CatalogSearch {
public:
    CatalogSearch(CReader* reader, long extentStart, long nodeSize)
        : fReader(reader), fExtentStart(extentStart), fNodeSize(nodeSize), fNode(size_t(nodeSize)) {}

    bool Search(UInt32 node, int depth, TCFString& name) {
        // The number is recorded before the read, so a node that fails to read is not tried again
        // either. The root comes in at depth 0.
        if (depth > kMaxDepth || !fVisited.insert(node).second || !ReadNode(node)) return false;
        const SInt8 kind = SInt8(fNode[8]);
        if (kind != kLeafNode && kind != kIndexNode) return false;
        // Children are read into the same buffer: keep this node's first.
        std::vector<UInt32> children;
        const long records = ReadBE16(fNode.data() + 10);
        // Record offsets are two-byte entries stored backwards from the node's end: with a
        // 4096-byte node and 3 records they fill bytes 4090 to 4095, record 0's at 4094. A count
        // too large for the node puts offsetsStart below the descriptor, or below zero, and the
        // node is refused before an entry is read.
        const long offsetsStart = fNodeSize - 2 * records;
        if (offsetsStart < kNodeDescriptorSize) return false;
        for (long i = 0; i < records; ++i) {
            const long offset = ReadBE16(fNode.data() + fNodeSize - 2 * (i + 1));
            if (offset < kNodeDescriptorSize || offset + 2 > offsetsStart) continue;
            const UInt8* key = fNode.data() + offset;
            const long keyLength = ReadBE16(key);
            const long dataAt = offset + 2 + keyLength;
            // Six bytes cover the parent ID and the name length. The four after the key hold a
            // child's node number in an index node, or begin with the record type in a leaf.
            if (keyLength < 6 || dataAt + 4 > offsetsStart) continue;
            if (kind == kIndexNode) {
                children.push_back(ReadBE32(fNode.data() + dataAt));
                continue;
            }
            const long nameLength = ReadBE16(key + 6);
            if (ReadBE16(fNode.data() + dataAt) != kFolderRecord || ReadBE32(key + 2) != kRootParentID) continue;
            // The name is two bytes a character: 5 characters need a key length of at least 6 + 10
            // = 16.
            if (6 + 2 * nameLength > keyLength) continue;
            std::vector<UniChar> units(static_cast<size_t>(nameLength));
            for (long c = 0; c < nameLength; ++c)
                units[size_t(c)] = ReadBE16(key + 8 + 2 * c);
            name = TCFString(static_cast<unsigned long>(nameLength), units.data());
            return true;
        }
        for (UInt32 child : children)
            if (Search(child, depth + 1, name)) return true;
        return false;
    }

private:
    bool ReadNode(UInt32 node) {
        const long first = fExtentStart + long(node) * (fNodeSize / kBlock);
        try {
            char block[2048];
            for (long b = 0; b < fNodeSize / kBlock; ++b) {
                // The reader delivers 2048 bytes, four 512-byte blocks, at a time. Block 10 is
                // thus in reader block 2, at byte 2 * 512 = 1024.
                fReader->ReadBlock((first + b) / 4, block);
                const char* quarter = block + (first + b) % 4 * kBlock;
                std::copy(quarter, quarter + kBlock, fNode.begin() + b * kBlock);
            }
            return true;
        } catch (const LException&) {
            return false;
        }
    }

    CReader* fReader;
    long fExtentStart;
    long fNodeSize;
    std::vector<UInt8> fNode;
    std::set<UInt32> fVisited;
};

} // namespace

bool UFileSystemDetector::GetHFSPlusVolumeName(CReader* reader, char* buffer, long volumeStart, TCFString& name) {
    if (!ReadBlock(reader, volumeStart + 2, buffer) || ReadBE16(buffer) != kHFSPlusSignature) return false;
    const UInt32 allocationBlock = ReadBE32(buffer + 40);
    if (allocationBlock == 0 || allocationBlock % kBlock != 0) return false;
    // The extents are copied out first because the loop below reads other blocks into the same
    // buffer.
    UInt32 extents[kExtentCount][2];
    for (long e = 0; e < kExtentCount; ++e) {
        extents[e][0] = ReadBE32(buffer + 288 + 8 * e);
        extents[e][1] = ReadBE32(buffer + 292 + 8 * e);
    }
    for (const auto& extent : extents) {
        if (extent[1] == 0) continue;
        // Extents count in allocation blocks: with 4096-byte ones, an extent at 10 starts 10 * 8 =
        // 80 blocks after volumeStart.
        const long start = volumeStart + long(extent[0]) * long(allocationBlock / kBlock);
        if (!ReadBlock(reader, start, buffer)) continue;
        const UInt32 nodeSize = ReadBE16(buffer + 32);
        if (!IsNodeSize(nodeSize)) continue;
        CatalogSearch search(reader, start, long(nodeSize));
        if (search.Search(ReadBE32(buffer + 16), 0, name)) return true;
    }
    return false;
}
