// What a directory contributes to the UDF side of a bridge volume: its
// identifier descriptors, the file entries of its entries with their Mac
// attributes, the attribute files of resource forks, and its share of the
// volume's size.
#include "src/builders/iso/CISODir.h"

#include "base/Endian.h"
#include "src/builders/iso/CISORootDir.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/builders/udf/UDFAttributes.h"
#include "src/builders/udf/UDFStructures.h"
#include "src/foundation/core/Fail.h"
#include "src/images/sectors/CSectorizer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

using namespace udf;

namespace {

// The length of an identifier is stored in one byte of its descriptor, so 255 is the most it can
// hold.
constexpr long kMaxIdentifier = 255;
constexpr UInt8 kHidden = 0x01, kDirectory = 0x02, kParent = 0x08;
constexpr UInt32 kUniqueIDOffset = 16;

long CeilSectors(Int64 bytes) {
    return long(((bytes + Int64(udf::kBlockSize - 1)) / Int64(udf::kBlockSize)).Value());
}

// Built from the block of the node's file entry, so that block has to be set first: block 300
// gives 316.
UInt64 UniqueIDOf(const tISONode& node) { return UInt64(node.udfEntryBlock) + kUniqueIDOffset; }

bool IsLockedNode(const tISONode& node) { return (node.flagsB & kISONodeLocked) != 0; }

UInt32 Permissions(const tISONode& node) { return IsLockedNode(node) ? kPermissionsLocked : kPermissionsOpen; }

// The identifier of a name whose cut form collides: its start, then "#" and
// a number, within 255 bytes.
std::vector<UInt8> NumberedIdentifier(const TCFString& name, long number) {
    TCFString suffix(("#" + std::to_string(number)).c_str());
    UInt8 whole[kMaxIdentifier + 1];
    long length = mac2dchars(name, whole, kMaxIdentifier);
    UInt8 tail[16];
    long tailLength = mac2dchars(suffix, tail, sizeof tail);
    // The first byte names the compression: 16 means two bytes for a character, anything else is
    // taken as one.
    long unit = whole[0] == 16 ? 2 : 1;
    std::vector<UInt8> out(whole, whole + length);
    // Same compression for the suffix as for the name.
    std::vector<UInt8> tailBytes;
    // Starts at 1 to leave out the suffix's own compression byte. For a 16-bit name each character
    // gets a zero high byte, so "#1" takes 4 bytes instead of 2.
    for (long i = 1; i < tailLength; ++i) {
        if (unit == 2) tailBytes.push_back(0);
        tailBytes.push_back(tail[i]);
    }
    // The suffix is taken off the 255 bytes first. For a 16-bit name of 255 bytes and "#10", 6
    // bytes long, 249 bytes of the name stay and the result is 255 again.
    long keep = std::min<long>(length, kMaxIdentifier - long(tailBytes.size()));
    // Rounds down to whole characters behind the compression byte, so that a 16-bit character is
    // not split.
    keep = 1 + (keep - 1) / unit * unit;
    // Never end on the first half of a surrogate pair.
    if (unit == 2 && keep >= 3 && (ReadBE16(&out[size_t(keep - 2)]) & 0xFC00) == 0xD800) keep -= 2;
    out.resize(size_t(keep));
    out.insert(out.end(), tailBytes.begin(), tailBytes.end());
    return out;
}

} // namespace

// Returns the identifiers in table order, so that ids[i - 1] belongs to Entry(i). They depend on
// the names and their order alone, so repeated calls on an unchanged table agree.
std::vector<std::vector<UInt8>> CISODir::MakeUDFIdentifiers() {
    std::vector<std::vector<UInt8>> ids;
    std::set<std::vector<UInt8>> used;
    std::vector<long> cut;
    for (long i = 1; i <= fCount; ++i) {
        UInt8 bytes[kMaxIdentifier + 2];
        TCFString name(Entry(i)->macName);
        // The limit is two bytes above the maximum, enough for one more 16-bit character, so a
        // result over 255 shows that the name has to be cut.
        long length = mac2dchars(name, bytes, kMaxIdentifier + 2);
        if (length > kMaxIdentifier) {
            length = mac2dchars(name, bytes, kMaxIdentifier);
            cut.push_back(i - 1);
        }
        ids.emplace_back(bytes, bytes + length);
    }
    // Names that fit claim their identifiers before any cut name does, so a cut name gives way to
    // them wherever it stands in the table.
    for (long i = 0; i < long(ids.size()); ++i)
        if (std::find(cut.begin(), cut.end(), i) == cut.end()) used.insert(ids[size_t(i)]);
    // Names cut to the same bytes are numbered, as cut Joliet names are.
    for (long i : cut) {
        // The first name cut to certain bytes keeps them; only later ones get a number, counting
        // up from 1 until the result is free.
        if (used.insert(ids[size_t(i)]).second) continue;
        TCFString name(Entry(i + 1)->macName);
        for (long number = 1;; ++number) {
            std::vector<UInt8> candidate = NumberedIdentifier(name, number);
            if (used.insert(candidate).second) {
                ids[size_t(i)] = candidate;
                break;
            }
        }
    }
    return ids;
}

// Adds this directory and those below it to info, which the caller has to set up first because the
// values here are only added to or compared.
void CISODir::GetUDFTreeInfo(tISOTreeInfo& info, unsigned char flags) {
    info.deepestLevel = std::max(info.deepestLevel, (unsigned long)GetLevel(0));
    long entries = fCount;
    for (long i = 1; i <= fCount; ++i) {
        tISONode& node = *Entry(i);
        if (node.subdirectory) {
            ++info.directories;
            ++info.directorySectors;
            node.subdirectory->GetUDFTreeInfo(info, flags);
            continue;
        }
        ++info.files;
        // One sector for the file's own entry; a resource fork adds another below for its
        // attribute file's entry.
        ++info.directorySectors;
        long sectors = CeilSectors(node.dataLength);
        info.largestFile = std::max(info.largestFile, node.dataLength);
        if (node.macName) info.longestName = std::max(info.longestName, long(CFStringGetLength(node.macName)));
        // The data of a track reference is already in place, so it moves the end of the fixed data
        // and is not counted among the sectors to be written.
        if (node.flagsB & kISONodeTrackReference) {
            info.fixedDataEnd = std::max(info.fixedDataEnd, long(node.dataStart) + sectors);
            continue;
        }
        info.fileSectors += sectors;
        // An empty file has no data, so its start must not lower the minimum.
        if (node.dataLength > Int64(0)) info.lowestDataStart = std::min(info.lowestDataStart, long(node.dataStart));
        if (node.resourceLength > 0) {
            info.fileSectors += CeilSectors(AttributeFileLength(node.resourceLength));
            ++info.directorySectors;
            info.lowestDataStart = std::min(info.lowestDataStart, long(node.resourceStart));
        }
    }
    info.directorySectors += CeilSectors(Int64(48 * entries + 96)) + CeilSectors(Int64(56 * entries + 56));
}

void CISODir::WriteAllUDFDirectories(CSectorizer* sectorizer) {
    WriteUDFDirectory(sectorizer);
    for (long i = 1; i <= fCount; ++i)
        if (CISODir* sub = Entry(i)->subdirectory) sub->WriteAllUDFDirectories(sectorizer);
}

// Writes the identifiers, then the entries' file entries, then those of resource forks.
// Identifiers name entry blocks assigned further down, a directory's entry names the start and
// length that its own call sets, and a file's entry names the attribute entry built last. The
// output is therefore right only if an earlier pass over the same layout has filled in these
// values.
void CISODir::WriteUDFDirectory(CSectorizer* sectorizer) {
    // Block numbers in these structures count from the start of the partition, not of the disc.
    const long partitionStart = GetRoot()->GetUDFPartStartBlock();
    fUDFDataLength = 0;
    fUDFStartBlock = sectorizer->GetCurrentSector() - partitionStart;
    std::vector<std::vector<UInt8>> ids = MakeUDFIdentifiers();
    UInt8 fid[udf::kBlockSize];
    long length = BuildParentFID(fid, fUDFStartBlock);
    sectorizer->CopyToFillSector(reinterpret_cast<const char*>(fid), length);
    fUDFDataLength += length;
    for (long i = 1; i <= fCount; ++i) {
        const std::vector<UInt8>& id = ids[size_t(i - 1)];
        // A descriptor's location is the block in which it begins. With blocks of 2048 bytes, one
        // that begins 2100 bytes into the directory gets the start block plus 1.
        length = BuildFID(Entry(i), fid, fUDFStartBlock + fUDFDataLength / udf::kBlockSize, id.data(), long(id.size()));
        sectorizer->CopyToFillSector(reinterpret_cast<const char*>(fid), length);
        fUDFDataLength += length;
    }
    sectorizer->FlushSector(0);

    UInt8 entry[udf::kBlockSize];
    for (long i = 1; i <= fCount; ++i) {
        Entry(i)->udfEntryBlock = UInt32(sectorizer->GetCurrentSector() - partitionStart);
        Entry(i)->udfEntryLength = udf::kBlockSize;
        BuildICB(Entry(i), entry, sectorizer);
    }
    for (long i = 1; i <= fCount; ++i) {
        tISONode* node = Entry(i);
        if (!node->subdirectory && node->resourceLength > 0) BuildEAICB(node, entry, sectorizer);
    }
}

long CISODir::BuildFID(tISONode* node, UInt8* fid, long location, const UInt8* name, long nameLength) {
    // 38 fixed bytes and the name, rounded up to a multiple of 4: a name of 9 bytes gives 47 and
    // so 48. The buffer has to hold 296 bytes for the longest name.
    long total = (38 + nameLength + 3) / 4 * 4;
    std::memset(fid, 0, size_t(total));
    WriteLE16(fid + 16, 1);
    UInt8 characteristics = node->subdirectory ? kDirectory : 0;
    if (GetISONodeFinderFlags(*node) & kISOFinderInvisible) characteristics |= kHidden;
    fid[18] = characteristics;
    fid[19] = UInt8(nameLength);
    WriteLE32(fid + 20, udf::kBlockSize);
    WriteLE32(fid + 24, node->udfEntryBlock);
    std::memcpy(fid + 38, name, size_t(nameLength));
    // The tag carries a checksum of the contents, so the fields have to be complete before this
    // call.
    ValidateDescriptor(fid, kTagFileIdentifier, UInt32(total), UInt32(location));
    return total;
}

// The parent's identifier has no name, so its 38 bytes round up to 40. It points at the file entry
// of the directory above, or at block 0 if there is none.
long CISODir::BuildParentFID(UInt8* fid, long location) {
    std::memset(fid, 0, 40);
    WriteLE16(fid + 16, 1);
    fid[18] = kDirectory | kParent;
    WriteLE32(fid + 20, udf::kBlockSize);
    tISONode* parentNode = fParent ? fParent->GetNodePtr(0) : nullptr;
    WriteLE32(fid + 24, parentNode ? parentNode->udfEntryBlock : 0);
    ValidateDescriptor(fid, kTagFileIdentifier, 40, UInt32(location));
    return 40;
}

// The root has no directory above it and names itself as its parent.
long CISORootDir::BuildParentFID(UInt8* fid, long location) {
    std::memset(fid, 0, 40);
    WriteLE16(fid + 16, 1);
    fid[18] = kDirectory | kParent;
    WriteLE32(fid + 20, udf::kBlockSize);
    WriteLE32(fid + 24, fOwnNode.udfEntryBlock);
    ValidateDescriptor(fid, kTagFileIdentifier, 40, UInt32(location));
    return 40;
}

// Returns the ID of this directory, which is the parent of the entries that BuildICB asks for.
// Entries of the root get 0.
UInt32 CISODir::GetParentUniqueID() {
    if (!fParent) return 0;
    tISONode* own = GetNodePtr(0);
    return own ? UInt32(UniqueIDOf(*own)) : 0;
}

// Builds and writes the file entry of one file or subdirectory at the current sector. The
// attributes come right behind the fixed part and the allocation descriptors right behind the
// attributes.
void CISODir::BuildICB(tISONode* node, UInt8* entry, CSectorizer* sectorizer) {
    const long partitionStart = GetRoot()->GetUDFPartStartBlock();
    std::memset(entry, 0, udf::kBlockSize);
    CISODir* sub = node->subdirectory;
    Int64 length = sub ? Int64(sub->fUDFDataLength) : node->dataLength;
    // A directory is linked once from its parent and once from each subdirectory's parent
    // identifier, so three subdirectories give 4.
    UInt16 links = UInt16(sub ? 1 + sub->GetNumSubDirectories() : 1);
    setupPartOfFileEntry(entry, sub ? kFileTypeDirectory : kFileTypeFile, Permissions(*node), links, length,
                         node->modificationDate, UniqueIDOf(*node));
    const bool resourceFork = !sub && node->resourceLength > 0;
    // The reference to the attribute file's entry is written only for a file with a resource fork;
    // otherwise both fields stay zero from the memset.
    if (resourceFork) {
        WriteLE32(entry + 112, udf::kBlockSize);
        WriteLE32(entry + 116, node->udfAttributeEntryBlock);
    }
    long attributes = sub ? kDirectoryAttributes : kFileAttributes;
    UInt8* ea = entry + kFileEntryFixedLength;
    PutTimesAttribute(ea + 24, 6, node->creationDate);
    // Fills the 52 bytes from 56 up to the next attribute at 108, so that the attributes follow
    // each other without a gap.
    PutFreeSpaceAttribute(ea + 56, 52);
    PutCGMSAttribute(ea + 108);
    if (sub)
        PutFolderFinderInfo(ea + 164, GetParentUniqueID(), node->finderInfo, node->extFinderInfo);
    else
        PutFileFinderInfo(ea + 164, GetParentUniqueID(), node->finderInfo, node->extFinderInfo,
                          resourceFork ? UInt32(node->resourceLength) : 0);
    const UInt32 block = UInt32(sectorizer->GetCurrentSector() - partitionStart);
    PutAttributeHeader(ea, 56, UInt32(attributes), block);
    WriteLE32(entry + 168, UInt32(attributes));
    // A file's data is the one copy the ISO side points at too.
    long start = sub ? sub->fUDFStartBlock : long(node->dataStart) - partitionStart;
    // The descriptors must fit in the entry's sector; a file too large for
    // that is refused rather than written past it.
    if (kFileEntryFixedLength + attributes + 8 * CountAllocationDescriptors(length) > udf::kBlockSize)
        Fail(paramErr);
    long descriptors = WriteAllocationDescriptors(ea + attributes, UInt32(start), length);
    WriteLE32(entry + 172, UInt32(descriptors));
    long total = kFileEntryFixedLength + attributes + descriptors;
    ValidateDescriptor(entry, kTagFileEntry, UInt32(total), block);
    sectorizer->CopyTo(reinterpret_cast<const char*>(entry), total);
    sectorizer->FlushSector(0);
}

// Writes the file entry of a resource fork's attribute file and notes its block in the node, where
// BuildICB finds it. The entry has the unique ID of its file and a link count of 0, as no
// directory names it.
void CISODir::BuildEAICB(tISONode* node, UInt8* entry, CSectorizer* sectorizer) {
    const long partitionStart = GetRoot()->GetUDFPartStartBlock();
    std::memset(entry, 0, udf::kBlockSize);
    const UInt32 block = UInt32(sectorizer->GetCurrentSector() - partitionStart);
    node->udfAttributeEntryBlock = block;
    node->udfAttributeEntryLength = udf::kBlockSize;
    // Longer than the fork itself, because the attribute file also holds the headers that
    // BuildResourceEAHeader writes.
    Int64 length = AttributeFileLength(node->resourceLength);
    setupPartOfFileEntry(entry, kFileTypeAttributes, Permissions(*node), 0, length, node->modificationDate,
                         UniqueIDOf(*node));
    long descriptors = WriteAllocationDescriptors(entry + kFileEntryFixedLength,
                                                  UInt32(long(node->resourceStart) - partitionStart), length);
    WriteLE32(entry + 172, UInt32(descriptors));
    long total = kFileEntryFixedLength + descriptors;
    ValidateDescriptor(entry, kTagFileEntry, UInt32(total), block);
    sectorizer->CopyTo(reinterpret_cast<const char*>(entry), total);
    sectorizer->FlushSector(0);
}

// Writes what stands before the fork's bytes in an attribute file: one block with the attribute
// header and free space, then the header of the fork. The bytes of the fork are not written here
// and have to follow directly.
void CISODir::BuildResourceEAHeader(long resourceLength, CSectorizer* sectorizer) {
    const long partitionStart = GetRoot()->GetUDFPartStartBlock();
    UInt8 first[udf::kBlockSize] = {};
    const UInt32 fileLength = UInt32(AttributeFileLength(resourceLength).Value());
    // The free space takes up the rest of the block behind the 24-byte header, so the fork's
    // header begins on the next one.
    PutFreeSpaceAttribute(first + 24, udf::kBlockSize - 24);
    PutAttributeHeader(first, 24, fileLength, UInt32(sectorizer->GetCurrentSector() - partitionStart));
    sectorizer->CopyTo(reinterpret_cast<const char*>(first), udf::kBlockSize);
    sectorizer->FlushSector(0);
    UInt8 header[kResourceHeaderLength];
    PutResourceForkHeader(header, UInt32(resourceLength));
    sectorizer->CopyFileHeader(reinterpret_cast<const char*>(header), kResourceHeaderLength);
}
