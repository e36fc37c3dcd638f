/*
 * Lays out a fresh HFS Plus volume in memory and writes it piece by piece into an open file. Write
 * places the structures one after another from block 1, then writes the allocation bitmap, the two
 * B-trees and, last, the two copies of the volume header. HeaderNode and LeafNode build the tree
 * nodes, with CatalogKey, PutName and PutOffsets filling in their parts. The bitmap, the trees and
 * the header repeat the same positions and counts, so a change to the layout has to reach all of
 * them.
 */
#include "src/images/mounting/UEmptyHFSPlusVolume.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/builders/hfs/HFSPlusNames.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/text/TCFString.h"

#include <string>
#include <vector>

namespace {

// Volume header fields.
constexpr int kSignature = 0, kVersion = 2, kAttributes = 4, kLastMountedVersion = 8, kCreateDate = 16,
              kModifyDate = 20, kCheckedDate = 28, kBlockSizeField = 40, kTotalBlocks = 44, kFreeBlocks = 48,
              kNextAllocation = 52, kRsrcClumpSize = 56, kDataClumpSize = 60, kNextCatalogID = 64,
              kWriteCount = 68, kEncodingsBitmap = 72, kAllocationFile = 112, kExtentsFile = 192,
              kCatalogFile = 272;
constexpr UInt32 kUnmountedCleanly = 1u << 8;
constexpr UInt32 kRootParentID = 1, kRootFolderID = 2, kFirstUserID = 16;

// B-tree header record fields, after the 14-byte node descriptor.
constexpr int kDescriptor = 14, kTreeDepth = 14, kRootNode = 16, kLeafRecords = 20, kFirstLeaf = 24,
              kLastLeaf = 28, kNodeSizeField = 32, kMaxKeyLength = 34, kTotalNodes = 36, kFreeNodes = 40,
              kClumpSize = 46, kBTreeType = 50, kKeyCompareType = 51, kBTreeAttributes = 52,
              kUserRecord = 120, kMapRecord = 248;
constexpr UInt32 kBigKeys = 2, kVariableIndexKeys = 4;
constexpr UInt8 kCaseFolding = 0xCF;
constexpr UInt8 kHeaderNode = 1, kLeafNode = 0xFF;

// Record offsets grow backwards from the node's end: the first takes the last two bytes, the next
// the two before them. The last entry is where the free space begins, so the list is one longer
// than the node's record count.
void PutOffsets(std::vector<UInt8>& node, const std::vector<UInt16>& offsets) {
    for (size_t i = 0; i < offsets.size(); ++i)
        WriteBE16(&node[node.size() - 2 * (i + 1)], offsets[i]);
}

// The header node of a tree of nodes nodes whose first used nodes are in use.
std::vector<UInt8> HeaderNode(UInt32 nodes, UInt32 used, bool catalog) {
    // The empty tree has depth 0, no root and just its header node in use. The catalog has depth
    // 1, with node 1 as root, first leaf and last leaf at once, and its 2 leaf records are the
    // ones LeafNode makes.
    std::vector<UInt8> node(UEmptyHFSPlusVolume::kNodeSize, 0);
    node[8] = kHeaderNode;
    WriteBE16(&node[10], 3);
    WriteBE16(&node[kTreeDepth], catalog ? 1 : 0);
    WriteBE32(&node[kRootNode], catalog ? 1 : 0);
    WriteBE32(&node[kLeafRecords], catalog ? 2 : 0);
    WriteBE32(&node[kFirstLeaf], catalog ? 1 : 0);
    WriteBE32(&node[kLastLeaf], catalog ? 1 : 0);
    WriteBE16(&node[kNodeSizeField], UInt16(UEmptyHFSPlusVolume::kNodeSize));
    // 516 is the longest catalog key: 4 bytes of parent, 2 of name length and 255 units of 2
    // bytes.
    WriteBE16(&node[kMaxKeyLength], catalog ? 516 : 10);
    WriteBE32(&node[kTotalNodes], nodes);
    WriteBE32(&node[kFreeNodes], nodes - used);
    WriteBE32(&node[kClumpSize], nodes * UEmptyHFSPlusVolume::kNodeSize);
    node[kBTreeType] = 0;
    node[kKeyCompareType] = catalog ? kCaseFolding : 0;
    WriteBE32(&node[kBTreeAttributes], catalog ? kBigKeys | kVariableIndexKeys : kBigKeys);
    // One bit stands for each node, the highest bit first: 1 used node gives 0x80, 2 give 0xC0.
    for (UInt32 n = 0; n < used; ++n)
        node[kMapRecord + n / 8] |= UInt8(0x80 >> (n % 8));
    // Four offsets of 2 bytes fill the node's last 8 bytes, so the map record runs from 248 to
    // 4088. Its 3840 bytes can map 30720 nodes, far more than either tree has, and no further map
    // node is needed.
    const UInt16 free = UInt16(UEmptyHFSPlusVolume::kNodeSize - 8);
    PutOffsets(node, {UInt16(kDescriptor), UInt16(kUserRecord), UInt16(kMapRecord), free});
    return node;
}

void PutName(std::vector<UInt8>& out, const std::u16string& name) {
    out.push_back(UInt8(name.size() >> 8));
    out.push_back(UInt8(name.size()));
    for (char16_t unit : name) {
        out.push_back(UInt8(unit >> 8));
        out.push_back(UInt8(unit));
    }
}

std::vector<UInt8> CatalogKey(UInt32 parent, const std::u16string& name) {
    std::vector<UInt8> key(6);
    // The length does not count its own 2 bytes: "untitled" gives 6 + 16 = 22, and the whole key
    // takes 24.
    WriteBE16(&key[0], UInt16(6 + 2 * name.size()));
    WriteBE32(&key[2], parent);
    PutName(key, name);
    return key;
}

// The leaf node: the root folder's record, then its thread.
std::vector<UInt8> LeafNode(const std::u16string& name, UInt32 date) {
    std::vector<UInt8> node(UEmptyHFSPlusVolume::kNodeSize, 0);
    node[8] = kLeafNode;
    node[9] = 1;
    WriteBE16(&node[10], 2);
    // Keys in a leaf must ascend. The folder's key has parent 1 and the thread's has parent 2, so
    // the folder record has to come first.
    std::vector<UInt8> folder = CatalogKey(kRootParentID, name);
    std::vector<UInt8> record(88, 0);
    WriteBE16(&record[0], 1); // folder record
    WriteBE32(&record[8], kRootFolderID);
    for (int field : {12, 16, 20, 24})
        WriteBE32(&record[size_t(field)], date);
    // Octal 040755 is a directory that its owner may change and everyone may read and search.
    WriteBE16(&record[42], 040755);
    folder.insert(folder.end(), record.begin(), record.end());
    // The thread is found by the folder's own ID and an empty name; its body leads back to the
    // parent and the name in the folder's key, so both must be given the same name.
    std::vector<UInt8> thread = CatalogKey(kRootFolderID, std::u16string());
    std::vector<UInt8> body(8, 0);
    WriteBE16(&body[0], 3); // folder thread record
    WriteBE32(&body[4], kRootParentID);
    PutName(body, name);
    thread.insert(thread.end(), body.begin(), body.end());
    size_t at = kDescriptor;
    std::copy(folder.begin(), folder.end(), node.begin() + long(at));
    // For "untitled" the folder takes 24 + 88 bytes, so the thread starts at 14 + 112 = 126 and
    // free space at 126 + 34 = 160. A name of 255 units ends at 1148, still well inside the node.
    const UInt16 second = UInt16(at + folder.size());
    std::copy(thread.begin(), thread.end(), node.begin() + second);
    PutOffsets(node, {UInt16(kDescriptor), second, UInt16(second + thread.size())});
    return node;
}

// Inside UEmptyHFSPlusVolume::Write the member hides this function, which is why the calls there
// are spelled ::Write. The position counts from the start of the file, not of the volume.
void Write(CBigFile& file, SInt64 at, std::vector<UInt8>& bytes) {
    file.Write(bytes.data(), long(bytes.size()), Int64(at));
}

} // namespace

void UEmptyHFSPlusVolume::Write(CBigFile& file, SInt64 offset, UInt64 bytes, const TCFString& name) {
    if (bytes % kBlockSize != 0 || bytes / kBlockSize < 32 || bytes / kBlockSize > 0xFFFFFFFFull)
        Fail(paramErr);
    // With the smallest size, 32 blocks, the bitmap takes block 1, the extents tree 2 to 5 and the
    // catalog 6 to 13, so firstFree is 14. Block 0 holds the volume header.
    const UInt32 total = UInt32(bytes / kBlockSize);
    const UInt32 bitmapBytes = (total + 7) / 8;
    const UInt32 bitmapBlocks = (bitmapBytes + kBlockSize - 1) / kBlockSize;
    const UInt32 bitmapStart = 1, extentsStart = bitmapStart + bitmapBlocks,
                 catalogStart = extentsStart + kExtentsNodes;
    const UInt32 firstFree = catalogStart + kCatalogNodes;
    std::u16string volumeName = HFSPlusStoredName(name);
    // The catalog key allows no more than 255 units, and LeafNode relies on it.
    if (volumeName.size() > 255) volumeName.resize(255);
    unsigned long now = 0;
    GetDateTime(&now);
    const UInt32 date = UInt32(now);

    // The allocation bitmap: the blocks up to the catalog's end, and the
    // last one, which holds the alternate volume header.
    std::vector<UInt8> bitmap((firstFree + 7) / 8, 0);
    for (UInt32 b = 0; b < firstFree; ++b)
        bitmap[b / 8] |= UInt8(0x80 >> (b % 8));
    ::Write(file, offset + SInt64(bitmapStart) * kBlockSize, bitmap);
    // For 32 blocks this is 0x01 in byte 3 of the bitmap. If that byte were among those just
    // written, its bits are merged in, because this write replaces the whole byte.
    std::vector<UInt8> last(1, UInt8(0x80 >> ((total - 1) % 8)));
    if ((total - 1) / 8 < bitmap.size()) last[0] |= bitmap[(total - 1) / 8];
    ::Write(file, offset + SInt64(bitmapStart) * kBlockSize + (total - 1) / 8, last);

    std::vector<UInt8> extents = HeaderNode(kExtentsNodes, 1, false);
    ::Write(file, offset + SInt64(extentsStart) * kBlockSize, extents);
    // The header node is node 0 and the leaf appended to it becomes node 1, as the header's root
    // and leaf fields say. The other six nodes are left as they are in the file.
    std::vector<UInt8> catalog = HeaderNode(kCatalogNodes, 2, true);
    std::vector<UInt8> leaf = LeafNode(volumeName, date);
    catalog.insert(catalog.end(), leaf.begin(), leaf.end());
    ::Write(file, offset + SInt64(catalogStart) * kBlockSize, catalog);

    // The header goes out after everything it points to, so a write that throws earlier leaves no
    // new header behind. The copy lies 1024 bytes before the volume's end, inside the last block.
    std::vector<UInt8> header(512, 0);
    WriteBE16(&header[kSignature], 0x482B); // "H+"
    WriteBE16(&header[kVersion], 4);
    WriteBE32(&header[kAttributes], kUnmountedCleanly);
    WriteBE32(&header[kLastMountedVersion], 0x31302E30); // "10.0"
    for (int field : {kCreateDate, kModifyDate, kCheckedDate})
        WriteBE32(&header[size_t(field)], date);
    WriteBE32(&header[kBlockSizeField], kBlockSize);
    WriteBE32(&header[kTotalBlocks], total);
    // The extra 1 is the last block, marked in the bitmap apart from the rest: 32 blocks leave 32
    // - 14 - 1 = 17 free.
    WriteBE32(&header[kFreeBlocks], total - firstFree - 1);
    WriteBE32(&header[kNextAllocation], firstFree);
    WriteBE32(&header[kRsrcClumpSize], 65536);
    WriteBE32(&header[kDataClumpSize], 65536);
    WriteBE32(&header[kNextCatalogID], kFirstUserID);
    WriteBE32(&header[kWriteCount], 1);
    header[kEncodingsBitmap + 7] = 1; // Mac Roman
    HFSPlusMakeExtent(bitmapStart, bitmapBlocks, kBlockSize, &header[kAllocationFile]);
    HFSPlusMakeExtent(extentsStart, kExtentsNodes, kBlockSize, &header[kExtentsFile]);
    HFSPlusMakeExtent(catalogStart, kCatalogNodes, kBlockSize, &header[kCatalogFile]);
    ::Write(file, offset + 1024, header);
    ::Write(file, offset + SInt64(bytes) - 1024, header);
}
