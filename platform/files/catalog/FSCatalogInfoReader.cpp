/*
 * Builds the catalog information, name and FSSpec of an item already found. Dates, owner, mode and
 * data sizes come from the stat the item carries and are filled in whatever the bitmap says. The
 * parts that need more work, such as Finder information, resource fork size and valence, are
 * fetched when their bits are set. Sizes and valence left out read as zero.
 */
#include "files/catalog/FSCatalogInfoReader.h"

#include "files/forks/FSAppleDouble.h"
#include "files/forks/FSFinderInfo.h"
#include "files/forks/FSForkTable.h"
#include "files/catalog/FSFolderListing.h"
#include "files/catalog/FSNameCodec.h"

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

constexpr SInt64 kMacEpochToUnix = 2082844800LL;

UInt64 RoundUp(UInt64 size, UInt64 unit) {
    // The division drops the remainder: 1000 with a unit of 512 gives 1511 / 512 * 512 = 1024,
    // while 0 stays 0. The unit must not be zero.
    return (size + unit - 1) / unit * unit;
}

} // namespace

UTCDateTime FSCatalogInfoReader::DateOf(const FSStat::Time& time) {
    UTCDateTime date{};
    // Mac dates count from 1904 and Unix times from 1970. A time before 1904 cannot be expressed
    // and gives the zero date.
    SInt64 seconds = time.seconds + kMacEpochToUnix;
    if (seconds < 0) return date;
    date.highSeconds = UInt16(UInt64(seconds) >> 32);
    date.lowSeconds = UInt32(seconds);
    // The fraction counts 65536ths of a second, so 500000000 ns becomes 32768. Both directions
    // round down, and a time taken there and back may lose up to about 15 microseconds.
    date.fraction = UInt16((UInt64(time.nanoseconds) << 16) / 1000000000ULL);
    return date;
}

FSStat::Time FSCatalogInfoReader::TimeOf(const UTCDateTime& date) {
    FSStat::Time time;
    time.seconds = SInt64((UInt64(date.highSeconds) << 32) | date.lowSeconds) - kMacEpochToUnix;
    time.nanoseconds = UInt32((UInt64(date.fraction) * 1000000000ULL) >> 16);
    return time;
}

UInt32 FSCatalogInfoReader::Valence(const FSItem& folder) {
    FSFolderListing listing;
    // A folder that cannot be listed counts as empty instead of failing the whole call.
    if (listing.Read(folder.path) != 0) return 0;
    return UInt32(listing.Items().size());
}

OSErr FSCatalogInfoReader::FillFinderInfo(const FSItem& item, FSCatalogInfo& info, bool hasPartner) {
    UInt8 disk[32] = {};
    if (hasPartner)
        if (OSErr err = FSAppleDouble::ReadFinderInfo(item.MetadataPath(), disk)) return err;
    FSFinderInfo::ToHost(item.st.IsDirectory(), disk, info.finderInfo, info.extFinderInfo);
    // A link shows as an alias file whatever its partner holds: type and creator are replaced,
    // while the other Finder flags are kept.
    if (item.st.IsSymlink()) {
        FileInfo fileInfo;
        std::memcpy(&fileInfo, info.finderInfo, sizeof fileInfo);
        fileInfo.fileType = kSymLinkFileType;
        fileInfo.fileCreator = kSymLinkCreator;
        fileInfo.finderFlags |= kIsAlias;
        std::memcpy(info.finderInfo, &fileInfo, sizeof fileInfo);
    }
    return noErr;
}

OSErr FSCatalogInfoReader::Fill(const FSItem& item, FSCatalogInfoBitmap whichInfo, FSCatalogInfo& info,
                                bool hasPartner) {
    std::memset(&info, 0, sizeof info);
    const FSStat& st = item.st;
    if (whichInfo & kFSCatInfoNodeFlags) {
        info.nodeFlags = st.IsDirectory() ? kFSNodeIsDirectoryMask : 0;
        info.nodeFlags |= FSForkTable::Shared().OpenFlags(item.volume.vRefNum, item.nodeID);
    }
    info.volume = item.volume.vRefNum;
    info.parentDirID = item.parentID;
    info.nodeID = item.nodeID;
    info.createDate = DateOf(st.birthTime);
    info.contentModDate = DateOf(st.modifyTime);
    info.attributeModDate = DateOf(st.changeTime);
    info.accessDate = DateOf(st.accessTime);
    FSPermissionInfo permissions{st.uid, st.gid, 0, 0, UInt16(st.mode), 0};
    std::memcpy(info.permissions, &permissions, sizeof permissions);
    if (whichInfo & (kFSCatInfoFinderInfo | kFSCatInfoFinderXInfo))
        if (OSErr err = FillFinderInfo(item, info, hasPartner)) return err;
    if (st.IsRegular()) {
        info.dataLogicalSize = st.size;
        // The block count is in units of 512 bytes whatever the file system's block size, so a
        // sparse file can have a physical size below its logical one.
        info.dataPhysicalSize = st.blocks * 512;
        if ((whichInfo & kFSCatInfoRsrcSizes) && hasPartner) {
            if (OSErr err = FSAppleDouble::ResourceForkSize(item.MetadataPath(), info.rsrcLogicalSize))
                return err;
            info.rsrcPhysicalSize = RoundUp(info.rsrcLogicalSize, 512);
        }
    }
    if ((whichInfo & kFSCatInfoValence) && st.IsDirectory()) info.valence = Valence(item);
    return noErr;
}

void FSCatalogInfoReader::Name(const FSItem& item, HFSUniStr255& name) {
    // A root's own name is empty, so the volume's name stands in for it.
    FSNameCodec::ToHFSUniStr255(item.IsRoot() ? item.volume.name : item.name, name);
}

void FSCatalogInfoReader::Spec(const FSItem& item, FSSpec& spec) {
    std::memset(&spec, 0, sizeof spec);
    spec.vRefNum = item.volume.vRefNum;
    spec.parID = SInt32(item.parentID);
    FSNameCodec::ToShortName(item.IsRoot() ? item.volume.name : item.name, item.nodeID, spec.name);
}
