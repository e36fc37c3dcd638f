/*
 * Turns an FSVolume from FSVolumeTable into the structures that the classic volume calls return.
 * Fill gathers sizes from statvfs and dates from the root folder, then adds the results of Flags,
 * FileSystemID and Signature; Parms describes what the volume can do. Values set by tests take
 * precedence over the real ones. Callers normally start with Find, which yields the FSVolume that
 * the other methods take.
 */
#include "files/volumes/FSVolumeInfoReader.h"

#include "files/catalog/FSCatalog.h"
#include "files/catalog/FSCatalogInfoReader.h"
#include "files/forks/FSForkTable.h"
#include "files/volumes/FSVolumeFormatTesting.h"
#include "files/volumes/FSVolumeTable.h"

#include <climits>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <sys/statvfs.h>

namespace {

const std::set<std::string> kReadOnlyMedia = {"iso9660", "udf", "squashfs", "erofs", "cramfs"};
const std::set<std::string> kSmallFileSystems = {"msdos", "vfat", "fat", "umsdos"};
const std::set<std::string> kAudioCDTypes = {"cddafs", "fuse.cddfs"};

// Caps a count that does not fit 32 bits instead of letting it wrap to a small number.
UInt32 Clamp32(UInt64 value) {
    return value > UINT32_MAX ? UINT32_MAX : UInt32(value);
}

// The device name lives as long as the program, for vMDeviceID.
const char* DeviceNameOf(const FSVolume& volume) {
    static std::mutex mutex;
    static std::set<std::string> names;
    std::string name = volume.deviceName;
    FSTestingVolumeDeviceName(volume.vRefNum, name);
    if (name.empty()) return nullptr;
    std::lock_guard lock(mutex);
    // A set's nodes do not move when others are inserted, so the pointer stays valid, and a name
    // asked for again gives the same pointer rather than a new copy.
    return names.insert(name).first->c_str();
}

} // namespace

UInt16 FSVolumeInfoReader::Signature(const FSVolume& volume) {
    if (UInt16 testing = 0; FSTestingVolumeSignature(volume.vRefNum, testing)) return testing;
    if (volume.fsType == "hfs") return kHFSSigWord;
    if (volume.fsType == "iso9660") return kISO9660SigWord;
    if (kAudioCDTypes.count(volume.fsType)) return kAudioCDSigWord;
    // Any other type, ext4 for one, also reports the HFS Plus signature; the file-system id is
    // what tells it apart.
    return kHFSPlusSigWord;
}

UInt16 FSVolumeInfoReader::FileSystemID(const FSVolume& volume) {
    // A test's signature makes the volume pass for HFS or HFS Plus, and those have id 0.
    if (UInt16 testing = 0; FSTestingVolumeSignature(volume.vRefNum, testing)) return 0;
    if (volume.fsType == "hfs" || volume.fsType == "hfsplus") return 0;
    auto upper = [](char c) { return UInt16(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); };
    const std::string& type = volume.fsType;
    // The id is the first two letters of the type in upper case, the first in the high byte:
    // "ext4" gives 'E' 0x45 and 'X' 0x58, so 0x4558. A missing letter becomes '?'.
    UInt16 id = UInt16((upper(type.empty() ? '?' : type[0]) << 8) | upper(type.size() > 1 ? type[1] : '?'));
    // Zero is kept for HFS and HFS Plus, so another type must not produce it.
    return id ? id : 0x3F3F;
}

UInt16 FSVolumeInfoReader::Flags(const FSVolume& volume) {
    UInt16 flags = 0;
    // Media that cannot be written at all count as locked by hardware; another file system mounted
    // "ro" counts as locked by software.
    if (volume.readOnly)
        flags |=
            kReadOnlyMedia.count(volume.fsType) ? kFSVolFlagHardwareLockedMask : kFSVolFlagSoftwareLockedMask;
    if (volume.vRefNum == FSVolumeTable::Shared().SystemVolume()) flags |= kFSVolFlagDefaultVolumeMask;
    if (FSForkTable::Shared().AnyOpenOnVolume(volume.vRefNum)) flags |= kFSVolFlagFilesOpenMask;
    return flags;
}

UInt32 FSVolumeInfoReader::LocalDate(const UTCDateTime& date) {
    SInt64 seconds = SInt64((UInt64(date.highSeconds) << 32) | date.lowSeconds);
    // Zero means no date and stays zero, without a time zone shift.
    if (seconds == 0) return 0;
    // 2082844800 is the number of seconds from 1904 to 1970, so a date of exactly that value is
    // Unix time 0. The zone offset is the one in force on that date, summer time included: at one
    // hour east the result is 2082848400.
    time_t unixSeconds = time_t(seconds - 2082844800LL);
    struct tm local;
    localtime_r(&unixSeconds, &local);
    return UInt32(seconds + local.tm_gmtoff);
}

OSErr FSVolumeInfoReader::Fill(const FSVolume& volume, FSVolumeInfo& info) {
    // Fields not set below stay zero, and info is already cleared when an error is returned.
    std::memset(&info, 0, sizeof info);
    FSItem root;
    if (OSErr err = FSCatalog::VolumeRoot(volume.vRefNum, root)) return err;
    struct statvfs vfs;
    if (statvfs(volume.mountPoint.c_str(), &vfs) != 0) return nsvErr;
    info.createDate = FSCatalogInfoReader::DateOf(root.st.birthTime);
    info.modifyDate = FSCatalogInfoReader::DateOf(root.st.modifyTime);
    // The counts are unsigned, so a file system that reports more free nodes than nodes would
    // wrap; it gives 0 instead.
    info.fileCount = Clamp32(vfs.f_files >= vfs.f_ffree ? vfs.f_files - vfs.f_ffree : 0);
    // The byte totals are 64-bit and exact, while the block counts below are capped, so on a huge
    // volume totalBlocks times blockSize can be less than totalBytes.
    info.totalBytes = UInt64(vfs.f_blocks) * vfs.f_frsize;
    info.freeBytes = UInt64(vfs.f_bavail) * vfs.f_frsize;
    info.blockSize = Clamp32(vfs.f_frsize);
    info.totalBlocks = Clamp32(vfs.f_blocks);
    info.freeBlocks = Clamp32(vfs.f_bavail);
    info.rsrcClumpSize = info.blockSize;
    info.dataClumpSize = info.blockSize;
    info.flags = Flags(volume);
    info.filesystemID = FileSystemID(volume);
    info.signature = Signature(volume);
    return noErr;
}

void FSVolumeInfoReader::Parms(const FSVolume& volume, GetVolParmsInfoBuffer& parms) {
    std::memset(&parms, 0, sizeof parms);
    bool small = kSmallFileSystems.count(volume.fsType) != 0 || FSTestingVolumeSmallFiles(volume.vRefNum);
    parms.vMVersion = 4;
    parms.vMAttrib = FileSystemID(volume) ? SInt32(1) << bHasExtFSVol : 0;
    if (volume.remote) {
        parms.vMAttrib |= SInt32(1) << bHasPersonalAccessPrivileges;
        // The address is made from the mount's source, so mounts of one source share it; setting
        // the lowest bit keeps it from being 0.
        parms.vMServerAdr = SInt32(std::hash<std::string>()(volume.source) | 1);
    }
    SInt32 ext = (1 << bSupportsHFSPlusAPIs) | (1 << bSupportsFSExchangeObjects) | (1 << bSupportsLongNames) |
                 (1 << bSupportsMultiScriptNames) | (1 << bSupportsNamedForks) | (1 << bIsCasePreserving);
    if (!small) ext |= (1 << bSupports2TBFiles) | (1 << bSupportsSymbolicLinks);
    if (!volume.caseInsensitive) ext |= 1 << bIsCaseSensitive;
    if (kReadOnlyMedia.count(volume.fsType) && !volume.deviceName.empty())
        ext |= (1 << bIsEjectable) | (1 << bIsRemovable);
    parms.vMExtendedAttributes = ext;
    parms.vMDeviceID = const_cast<char*>(DeviceNameOf(volume));
    parms.vMMaxNameLength = 255;
}

OSErr FSVolumeInfoReader::Find(SInt16 vRefNum, long index, FSVolume& volume) {
    FSVolumeTable& table = FSVolumeTable::Shared();
    // Only a positive index selects by position; zero or less falls back to the reference number.
    bool found = index > 0 ? table.ByIndex((unsigned long)index, volume)
                           : table.ByRefNum(FSCatalog::VolumeOrDefault(vRefNum), volume);
    return found ? noErr : nsvErr;
}
