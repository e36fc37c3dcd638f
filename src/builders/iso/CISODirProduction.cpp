// What a directory contributes to a volume besides its records: the summary
// that sizes the volume, the data of its files, and a listing of its names.
#include "src/builders/iso/CISODir.h"

#include "base/MacMemory.h"
#include "src/builders/names/ISOEntryNames.h"
#include "src/builders/names/JolietNames.h"
#include "src/builders/iso/VirtualFileContents.h"
#include "src/builders/iso/tISOTreeInfo.h"
#include "src/images/sectors/CSectorizer.h"
#include "src/images/UDiskCache.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr long kSector = 2048;
constexpr long kRTFSectorSize = 2352;
constexpr long kEndOfFileAndRecord = 0x8100;

// Rounds up: 2049 bytes in 2048-byte sectors give (2049 + 2047) / 2048 = 2, and 0 bytes give 0.
long CeilSectors(Int64 bytes, long size) {
    return long(((bytes + Int64(size - 1)) / Int64(size)).Value());
}

// Real-time files are stored as raw 2352-byte sectors, each taking one sector of the volume, and a
// partial one at the end is not counted: 5000 bytes give 2. Other files round up.
long DataSectors(const tISONode& node) {
    if (node.flagsC & kISONodeRealTime) return long((node.dataLength / Int64(kRTFSectorSize)).Value());
    return CeilSectors(node.dataLength, kSector);
}

// The estimated bytes of one record, by what its system use holds.
long EstimatedRecordSize(short flags) {
    // The steps match what the record builder appends: 14 bytes for XA, 14 for Apple and 6 for
    // UDF. With all three the result is 48 + 28 + 6 = 82.
    long size = 48;
    if ((flags & kISOFlagXA) && (flags & kISOFlagApple))
        size = 76;
    else if (flags & (kISOFlagXA | kISOFlagApple))
        size = 62;
    if (flags & kISOFlagUDF) size += 6;
    return size;
}

// Rebuilds the spec that AddHFSPlusNode stored in pieces. The extra byte in the copy is the length
// byte of the Pascal name.
FSSpec NodeFileSpec(const tISONode& node) {
    FSSpec spec{};
    spec.vRefNum = node.fileRef.vRefNum;
    spec.parID = SInt32(node.fileRef.parID);
    std::memcpy(spec.name, node.fileRef.name, size_t(node.fileRef.name[0]) + 1);
    return spec;
}

} // namespace

// Adds this directory and everything below it to info. Totals and extremes are updated, never
// reset, so the caller must set their starting values, including a high one for lowestDataStart.
void CISODir::GetTreeInfo(tISOTreeInfo& info, short flags) {
    info.deepestLevel = std::max(info.deepestLevel, (unsigned long)GetLevel(0));
    // The two extra records are the directory's own and its parent's, which open every directory.
    long records = GetNumItems() + 2;
    for (long i = 1; i <= GetNumItems(); ++i) {
        tISONode& node = *GetNodePtr(i);
        if (node.subdirectory) {
            // The subfolder's record is already in the starting count, so only its own contents
            // remain to be added.
            ++info.directories;
            node.subdirectory->GetTreeInfo(info, flags);
            continue;
        }
        ++info.files;
        long sectors = DataSectors(node);
        bool resourceFork = (flags & kISOFlagApple) && node.resourceLength > 0;
        long resourceSectors = resourceFork ? CeilSectors(Int64(node.resourceLength), kSector) : 0;
        // A resource fork gets a separate record for the associated file, next to the one for the
        // data.
        if (resourceFork) ++records;
        // Files of 2 GiB and more take one record per extent.
        if (node.dataLength >= Int64(0x80000000LL)) records += CeilSectors(node.dataLength, 0x7FFFF800) - 1;
        info.largestFile = std::max(info.largestFile, node.dataLength);
        if (node.macName)
            info.longestName = std::max(info.longestName, long(CFStringGetLength(node.macName)));
        // The order of these tests decides where a file with several flags is counted. Only the
        // last branch adds to fileSectors, the data still to be written for this volume.
        if (node.flagsB & kISONodeEarlierSession) {
            ++info.earlierSessionFiles;
        } else if (node.flagsC & kISONodeCommonData) {
            ++info.commonDataFiles;
            info.commonDataSectors += sectors + resourceSectors;
        } else if (node.flagsB & kISONodeTrackReference) {
            // Data in a track already has its place, so what matters is where it ends: a start of
            // 1000 and 50 sectors give 1050.
            info.fixedDataEnd = std::max(info.fixedDataEnd, long(node.dataStart) + sectors);
        } else {
            info.fileSectors += sectors + resourceSectors;
            // An empty fork takes no sectors, so its start means nothing and must not pull the
            // minimum down.
            if (node.dataLength > Int64(0))
                info.lowestDataStart = std::min(info.lowestDataStart, long(node.dataStart));
            if (node.resourceLength > 0)
                info.lowestDataStart = std::min(info.lowestDataStart, long(node.resourceStart));
        }
    }
    long size = EstimatedRecordSize(flags);
    info.directorySectors += CeilSectors(Int64(size * records), kSector);
    // Joliet has a second set of directories beside the ISO one, and its records are estimated 24
    // bytes longer for their two-byte characters.
    if (flags & kISOFlagJoliet) info.directorySectors += CeilSectors(Int64((size + 24) * records), kSector);
}

// Adds to total without clearing it. The forks are rounded up separately, so a file with one byte
// in each takes two blocks; folders add nothing of their own.
void CISODir::CountAllocationBlocks(long& total, long blockSize) {
    for (long i = 1; i <= GetNumItems(); ++i) {
        tISONode& node = *GetNodePtr(i);
        if (node.subdirectory) {
            node.subdirectory->CountAllocationBlocks(total, blockSize);
            continue;
        }
        total += CeilSectors(node.dataLength, blockSize) + CeilSectors(Int64(node.resourceLength), blockSize);
    }
}

namespace {

// Where an entry's data comes from: none is written here for data shared
// with another entry, an earlier session or a track.
enum class DataSource { kNone, kMemory, kVirtual, kFile };

// The tests for shared data come first, so a memory or virtual file that shares another's data is
// not written a second time.
DataSource SourceOf(const tISONode& node) {
    if (node.flagsC & kISONodeCommonData) return DataSource::kNone;
    if (node.flagsB & (kISONodeEarlierSession | kISONodeTrackReference)) return DataSource::kNone;
    if (node.flagsC & kISONodeMemoryFile) return DataSource::kMemory;
    if (node.flagsA & kISONodeVirtualFile) return DataSource::kVirtual;
    return DataSource::kFile;
}

// Plain ISO and Joliet records have no place for a resource fork, so it is read only when Apple or
// UDF information is wanted.
bool ReadsResourceFork(const tISONode& node, short flags) {
    return node.resourceLength > 0 && (flags & (kISOFlagApple | kISOFlagUDF));
}

} // namespace

void CISODir::WriteFileData(long entry, CSectorizer* sectorizer, short flags) {
    tISONode* found = GetNodePtr(entry);
    if (!found || entry < 1 || found->subdirectory) return;
    tISONode& node = *found;
    long subheader = long(node.subheader);
    sectorizer->SetSubheader(subheader, subheader + kEndOfFileAndRecord);
    unsigned char realTime = (node.flagsC & kISONodeRealTime) ? 1 : 0;
    switch (SourceOf(node)) {
    case DataSource::kNone:
        return;
    case DataSource::kMemory:
        // A missing handle writes nothing and is not an error.
        if (Handle data = static_cast<Handle>(node.dataSource)) sectorizer->CopyPtr(*data, GetHandleSize(data), realTime);
        return;
    case DataSource::kVirtual:
        if (auto* contents = static_cast<VirtualFileContents*>(node.dataSource)) {
            TCFString name = node.macName ? TCFString(node.macName) : TCFString();
            sectorizer->CopyVirtualFile(contents, name, node.dataLength, realTime);
        }
        return;
    case DataSource::kFile:
        break;
    }
    // Forks copied into the hard-disk cache before the write are read from
    // there.
    FSSpec spec = NodeFileSpec(node);
    // The resource fork is written ahead of the data fork. GetFileForks lists them in the same
    // order, and the two must be changed together.
    if (ReadsResourceFork(node, flags)) {
        // UDF keeps the fork in an attribute file whose headers precede it.
        if (flags & kISOFlagUDF) BuildResourceEAHeader(node.resourceLength, sectorizer);
        // A cache reference of 0 means the fork was not cached and is read from the file itself.
        if (node.resourceCacheRef)
            sectorizer->CopyPtr(UDiskCache::GetCachedItem(long(node.resourceCacheRef), node.resourceLength),
                                node.resourceLength, 0);
        else
            sectorizer->CopyResFork(&spec, Int64(node.resourceLength));
    }
    if (node.dataLength > Int64(0)) {
        long length = long(node.dataLength.Lo32());
        if (node.dataCacheRef)
            sectorizer->CopyPtr(UDiskCache::GetCachedItem(long(node.dataCacheRef), length), length, realTime);
        else
            sectorizer->CopyDataFork(&spec, node.dataLength, realTime);
    }
}

// Fills the caller's array, which must have room for two forks, and returns how many were set.
// Cached forks are left out because WriteFileData does not open the file for them; memory, virtual
// and shared entries give 0.
int CISODir::GetFileForks(long entry, short flags, CForkReadPlan::Fork forks[2]) {
    tISONode* node = GetNodePtr(entry);
    if (!node || entry < 1 || node->subdirectory || SourceOf(*node) != DataSource::kFile) return 0;
    int count = 0;
    if (ReadsResourceFork(*node, flags) && !node->resourceCacheRef) {
        forks[count].spec = NodeFileSpec(*node);
        forks[count].resourceFork = true;
        forks[count++].length = Int64(node->resourceLength);
    }
    if (node->dataLength > Int64(0) && !node->dataCacheRef) {
        forks[count].spec = NodeFileSpec(*node);
        forks[count].resourceFork = false;
        forks[count++].length = node->dataLength;
    }
    return count;
}

// One line per entry, depth first: a tab per level, the entry's own name,
// " -> " and the name the volume shows, then a carriage return.
void CISODir::Dump(short fileRef, short flags) {
    // The names are in entry order but counted from 0, so entry i has names[i - 1].
    std::vector<MacFinalName> names = GetEntryFinalNames(*this, flags);
    // The level must be at least 1: a directory at level 1 gets no tab, one at level 3 gets two.
    std::string tabs(size_t(GetLevel(0) - 1), '\t');
    for (long i = 1; i <= GetNumItems(); ++i) {
        tISONode& node = *GetNodePtr(i);
        unsigned char shown[256];
        if (flags & kISOFlagJoliet)
            UCS2ToMac(names[size_t(i - 1)].data(), shown);
        else
            std::memcpy(shown, names[size_t(i - 1)].data(), 256);
        std::string line = tabs;
        char own[1024] = "";
        if (node.macName) TCFString(node.macName).UTF8(sizeof own - 1, own);
        line += own;
        line += " -> ";
        // The shown name is a Pascal string, so its first byte gives the length and the text
        // starts at the second.
        line.append(reinterpret_cast<const char*>(shown + 1), shown[0]);
        line += '\r';
        FSWriteFork(fileRef, fsAtMark, 0, line.size(), line.data(), nullptr);
        // Descending right after the line is written puts a folder's contents directly under its
        // own name.
        if (node.subdirectory) node.subdirectory->Dump(fileRef, flags);
    }
}
