/*
 * Reads the catalog B-tree of an HFS or HFS Plus volume straight from its device to find where a
 * file's fork starts. Open must succeed first: it sets the format, block size, catalog extents,
 * node size and first leaf that the other methods depend on. FindFork then goes down the path one
 * name at a time, walking the chain of leaf nodes through ForEachRecord, which loads nodes with
 * ReadNode and takes them apart with ParseRecord. The tree's index nodes are not used.
 */
#include "files/volumes/FSVolumeCatalogReader.h"

#include "base/Endian.h"
#include "files/catalog/FSNameCodec.h"
#include "files/volumes/FSVolumeDevice.h"

#include <algorithm>
#include <cstring>

namespace {

// Master directory block (HFS) and volume header (HFS Plus) fields.
constexpr int kMDBBlockSize = 20, kMDBFirstBlock = 28, kMDBCatalogExtents = 150;
constexpr int kVHBlockSize = 40, kVHCatalogFork = 272, kForkExtents = 16;
// B-tree nodes: descriptor and header record fields.
constexpr int kNodeForward = 0, kNodeKind = 8, kNodeRecords = 10, kNodeDescriptor = 14;
constexpr int kHeaderFirstLeaf = 10, kHeaderNodeSize = 18;
constexpr SInt8 kLeafNode = -1;
// Catalog records.
constexpr int kHFSFolder = 1, kHFSFile = 2;
constexpr int kHFSFolderID = 6, kHFSDataExtents = 74, kHFSResExtents = 86;
constexpr int kHFSDataLength = 26, kHFSResLength = 36;
constexpr int kPlusFolderID = 8, kPlusDataFork = 88, kPlusResFork = 168;
constexpr UInt32 kRootFolderID = 2;
// Leaf chains longer than this are taken for a loop in a damaged catalog.
constexpr UInt32 kMaxLeaves = 1u << 24;

// Only A to Z are folded; bytes of accented UTF-8 characters stay as they are and must match
// exactly.
std::string FoldASCII(std::string name) {
    for (char& c : name)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return name;
}

} // namespace

OSErr FSVolumeCatalogReader::Open() {
    UInt8 header[512];
    // Both formats keep this header 1024 bytes into the volume, and the signature in its first two
    // bytes tells them apart.
    if (OSErr err = FSReadVolumeDevice(fDevice, 1024, sizeof header, header)) return err;
    fCatalogExtents.clear();
    switch (ReadBE16(header)) {
    case 0x4244: // 'BD'
        fHFSPlus = false;
        fBlockSize = ReadBE32(header + kMDBBlockSize);
        // HFS counts allocation blocks from this 512-byte sector, while HFS Plus counts them from
        // the start of the volume.
        fFirstBlock = ReadBE16(header + kMDBFirstBlock);
        for (int i = 0; i < 3; ++i) {
            const UInt8* e = header + kMDBCatalogExtents + 4 * i;
            // An extent is a start and a count, two bytes each here and four each in HFS Plus. A
            // count of 0 marks an unused slot.
            if (ReadBE16(e + 2)) fCatalogExtents.push_back({ReadBE16(e), ReadBE16(e + 2)});
        }
        break;
    case 0x482B: // 'H+'
    case 0x4858: // 'HX'
        fHFSPlus = true;
        fBlockSize = ReadBE32(header + kVHBlockSize);
        fFirstBlock = 0;
        for (int i = 0; i < 8; ++i) {
            const UInt8* e = header + kVHCatalogFork + kForkExtents + 8 * i;
            if (ReadBE32(e + 4)) fCatalogExtents.push_back({ReadBE32(e), ReadBE32(e + 4)});
        }
        break;
    default:
        return paramErr;
    }
    if (fBlockSize < 512 || fBlockSize % 512 || fCatalogExtents.empty()) return ioErr;
    // The real node size is stored inside node 0, so that node is first read at the smallest size.
    // The fields needed end at byte 14 + 18 + 2 = 34, well within 512.
    fNodeSize = 512;
    std::vector<UInt8> node;
    if (OSErr err = ReadNode(0, node)) return err;
    const UInt8* record = node.data() + kNodeDescriptor;
    fNodeSize = ReadBE16(record + kHeaderNodeSize);
    fFirstLeaf = ReadBE32(record + kHeaderFirstLeaf);
    // Must be a power of two from 512 to 32768. A size of 0 would make ReadNode return an empty
    // buffer that the record code then reads from.
    if (fNodeSize < 512 || fNodeSize > 32768 || (fNodeSize & (fNodeSize - 1))) return ioErr;
    return noErr;
}

UInt64 FSVolumeCatalogReader::BlockToByte(UInt32 allocationBlock) const {
    // Widened before multiplying so large volumes don't overflow. With a first sector of 16 and
    // 4096-byte blocks, block 3 is at 16 * 512 + 3 * 4096 = 20480.
    return UInt64(fFirstBlock) * 512 + UInt64(allocationBlock) * fBlockSize;
}

// A node lies in whole allocation blocks of the catalog's extents, or spans
// several of them when nodes are larger than blocks.
OSErr FSVolumeCatalogReader::ReadNode(UInt32 node, std::vector<UInt8>& out) {
    out.assign(fNodeSize, 0);
    UInt64 offset = UInt64(node) * fNodeSize;
    UInt32 done = 0;
    while (done < fNodeSize) {
        // The extents are taken as one long file; skipped is the length of those already passed,
        // so at - skipped is the place within the current one.
        UInt64 at = offset + done, skipped = 0;
        bool found = false;
        for (const Extent& e : fCatalogExtents) {
            const UInt64 bytes = UInt64(e.count) * fBlockSize;
            if (at < skipped + bytes) {
                const UInt64 within = at - skipped;
                // Stops at the end of the extent, and the outer loop fetches the rest from the
                // next. An 8192-byte node whose first extent has 4096 bytes left takes two reads.
                const UInt32 n = UInt32(std::min<UInt64>(fNodeSize - done, bytes - within));
                if (OSErr err = FSReadVolumeDevice(fDevice, BlockToByte(e.start) + within, n, out.data() + done))
                    return err;
                done += n;
                found = true;
                break;
            }
            skipped += bytes;
        }
        // Only the extents listed in the volume header are known here; an offset beyond them is an
        // error.
        if (!found) return ioErr;
    }
    return noErr;
}

bool FSVolumeCatalogReader::ParseRecord(const std::vector<UInt8>& node, int index, Record& record) {
    // Record offsets are stored backwards from the node's end: in a 4096-byte node record 0 has
    // its offset at 4094 and record 1 at 4092. A record ends where the next begins, and the last
    // one ends at the free-space offset.
    const size_t at = ReadBE16(node.data() + fNodeSize - 2 * (index + 1));
    const size_t end = ReadBE16(node.data() + fNodeSize - 2 * (index + 2));
    // A record must lie between the descriptor and the offset table. As ForEachRecord counts up
    // from 0 and stops at the first failure, this also keeps an inflated record count from leading
    // the offset reads out of the node.
    if (at < kNodeDescriptor || end <= at || end > fNodeSize - 2 * size_t(index + 2)) return false;
    const UInt8* key = node.data() + at;
    size_t keySize;
    if (fHFSPlus) {
        keySize = 2 + size_t(ReadBE16(key));
        // The smallest key has 2 bytes of length, 4 of parent ID and 2 of name length, with the
        // name's units after them.
        if (keySize < 8 || at + keySize > end) return false;
        const size_t units = ReadBE16(key + 6);
        if (8 + 2 * units > keySize) return false;
        std::vector<UniChar> name(units);
        for (size_t i = 0; i < units; ++i)
            name[i] = ReadBE16(key + 8 + 2 * i);
        // A name that can't be converted becomes empty and the record is kept, so one odd name
        // does not end the whole search.
        if (!FSNameCodec::Encode(name.data(), units, record.name)) record.name.clear();
    } else {
        // The length byte does not count itself, and the data starts at an even offset: key
        // lengths 6 and 7 both give 8.
        keySize = (size_t(key[0]) + 2) & ~size_t(1);
        if (key[0] < 6 || at + keySize > end || size_t(key[6]) + 7 > size_t(key[0]) + 1) return false;
        record.name = FSNameCodec::FromMacRoman(key + 6);
    }
    record.parentID = ReadBE32(key + 2);
    // Points into the node's buffer, so it holds only until the next node is read; visitors must
    // copy what they need.
    record.data = key + keySize;
    record.size = end - at - keySize;
    return true;
}

template <class Visit> OSErr FSVolumeCatalogReader::ForEachRecord(Visit visit) {
    std::vector<UInt8> node;
    UInt32 leaves = 0;
    // Node 0 is the header, so a link of 0 ends the chain.
    for (UInt32 n = fFirstLeaf; n != 0 && leaves < kMaxLeaves; ++leaves) {
        if (OSErr err = ReadNode(n, node)) return err;
        if (SInt8(node[kNodeKind]) != kLeafNode) return ioErr;
        const int records = ReadBE16(node.data() + kNodeRecords);
        for (int i = 0; i < records; ++i) {
            Record record;
            if (!ParseRecord(node, i, record)) return ioErr;
            // A visitor returns true to stop the walk. Running out of leaves gives fnfErr instead.
            if (visit(record)) return noErr;
        }
        n = ReadBE32(node.data() + kNodeForward);
    }
    return fnfErr;
}

void FSVolumeCatalogReader::PlaceOf(const UInt8* fork, ForkPlace& place) const {
    place.extents = 0;
    if (fHFSPlus) {
        place.length = SInt64(ReadBE64(fork));
        for (int i = 0; i < 8; ++i)
            if (ReadBE32(fork + kForkExtents + 8 * i + 4)) ++place.extents;
        // Converts allocation blocks to 512-byte units: block 10 of 4096 bytes gives 10 * 4096 /
        // 512 = 80.
        place.firstBlock = UInt64(ReadBE32(fork + kForkExtents)) * fBlockSize / 512;
    } else {
        // An HFS extent record carries no length, so place.length is left for FindFork to set.
        for (int i = 0; i < 3; ++i)
            if (ReadBE16(fork + 4 * i + 2)) ++place.extents;
        place.firstBlock = UInt64(ReadBE16(fork)) * fBlockSize / 512;
    }
}

OSErr FSVolumeCatalogReader::FindFork(const std::vector<std::string>& path, bool resource, ForkPlace& place) {
    if (path.empty()) return fnfErr;
    UInt32 parent = kRootFolderID;
    for (size_t level = 0; level < path.size(); ++level) {
        const bool last = level + 1 == path.size();
        const std::string wanted = FoldASCII(path[level]);
        bool found = false;
        // Each level walks the leaves again from the first, since a folder's contents may come
        // before the folder's own record.
        OSErr err = ForEachRecord([&](const Record& r) {
            if (r.parentID != parent || r.size < 2 || FoldASCII(r.name) != wanted) return false;
            // The type is one byte in HFS and two in HFS Plus; the size test above covers both.
            // Thread records have other types and fall through as no match.
            const int type = fHFSPlus ? ReadBE16(r.data) : r.data[0];
            if (!last && type == kHFSFolder) {
                const int at = fHFSPlus ? kPlusFolderID : kHFSFolderID;
                if (r.size < size_t(at + 4)) return false;
                // Changing parent during the walk works only because the next line ends it; later
                // records would otherwise be compared with the new folder.
                parent = ReadBE32(r.data + at);
                return found = true;
            }
            // A file in mid-path or a folder at its end is no match, so the walk goes on and
            // finishes with fnfErr.
            if (!last || type != kHFSFile) return false;
            if (fHFSPlus) {
                // The resource fork's 80 bytes come last, so a record of at least 168 + 80 = 248
                // bytes holds both forks.
                if (r.size < size_t(kPlusResFork + 80)) return false;
                PlaceOf(r.data + (resource ? kPlusResFork : kPlusDataFork), place);
            } else {
                if (r.size < size_t(kHFSResExtents + 12)) return false;
                PlaceOf(r.data + (resource ? kHFSResExtents : kHFSDataExtents), place);
                place.length = SInt64(ReadBE32(r.data + (resource ? kHFSResLength : kHFSDataLength)));
            }
            return found = true;
        });
        if (err) return err;
        if (!found) return fnfErr;
    }
    return noErr;
}
