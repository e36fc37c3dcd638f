/*
 * Answers questions about one storage driver in the I/O Registry and works on the medium below it,
 * from its kind and size to its sectors, lock and tray. The raw reads share one device file,
 * opened on demand. RawRead leaves it open, ReadAudio closes it unless the medium is locked, and
 * the CD text, MCN and ISRC reads leave it as they found it. Calls such as HasMedia, GetTOC2,
 * OpenTray and UnmountAll close it before they start. fPlainReads describes the open file and is
 * cleared with it. PrivateFindDrivers walks the registry and hands a new object for each driver it
 * accepts to a TDriver.
 */
#include "src/recording/devices/XDriver.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "diskarbitration/DiskArbitration.h"
#include "files/Files.h"
#include "iokit/BlockStorage.h"
#include "iokit/CDDeviceFile.h"
#include "src/audio/CTOC.h"
#include "src/recording/devices/TDrive.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/UDiskArb.h"
#include "src/recording/devices/UXDriver.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kOpenAttempts = 3;
constexpr unsigned long kOpenRetryTicks = 30;
constexpr long kTOCBufferSize = 4096;
constexpr long kAudioSectorSize = 2352;
constexpr long kSamplesPerSector = 588; // 32-bit words of a 2352-byte sector
constexpr long kMaxVolumes = 30;
constexpr long kDrivesLooked = 50;

SInt16 MediaTypeOf(const std::string& type) {
    if (type == "CD-ROM") return kMediaTypeCDROM;
    if (type == "DVD-ROM" || type == "DVD-RW" || type == "DVD+RW") return kMediaTypeDVDROM;
    if (type == "DVD-RAM") return kMediaTypeDVDRAM;
    if (type == "DVD-R") return kMediaTypeDVDR;
    if (type == "CD-R") return kMediaTypeCDR;
    if (type == "CD-RW") return kMediaTypeCDRW;
    return kMediaTypeUnknown;
}

// Each 16-bit sample's bytes swapped: 0-1-2-3 becomes 1-0-3-2.
void SwapSectors(char* buffer, long count) {
    // The count is in sectors, so the buffer must hold count * 2352 bytes: one sector is 588 words
    // of 4 bytes.
    for (long word = 0; word < count * kSamplesPerSector; ++word) {
        char* p = buffer + word * 4;
        std::swap(p[0], p[1]);
        std::swap(p[2], p[3]);
    }
}

// A disc image's path for its description: the full path of the file, else
// the bytes themselves, each three-byte sequence starting 0xE2 replaced by
// the single byte 0xA5.
std::string ImagePathText(const std::vector<UInt8>& bytes) {
    std::string path(bytes.begin(), bytes.end());
    // Registry data may carry a terminating NUL. Without one, find answers npos and substr keeps
    // the whole text.
    path = path.substr(0, path.find('\0'));
    // realpath succeeds only for a file that exists, and it allocates its result, which has to be
    // freed here.
    if (char* full = ::realpath(path.c_str(), nullptr)) {
        std::string text = full;
        std::free(full);
        return text;
    }
    std::string text;
    for (size_t i = 0; i < path.size(); ++i) {
        // The sequence must lie wholly inside the path. In a path of 5 bytes, 0xE2 at index 2 is
        // replaced together with the two bytes after it, while at index 3 it is copied as it
        // stands.
        if (UInt8(path[i]) == 0xE2 && i + 2 < path.size()) {
            text.push_back(char(0xA5));
            i += 2;
        } else {
            text.push_back(path[i]);
        }
    }
    return text;
}

TCFString Text(const std::string& utf8) {
    return TCFString(utf8.c_str(), kCFStringEncodingUTF8);
}

} // namespace

XDriver::XDriver(io_object_t registryObject) : fRegistryObject(registryObject) {
    IOObjectRetain(fRegistryObject);
}

XDriver::~XDriver() {
    CloseDeviceFile();
    IOObjectRelease(fRegistryObject);
}

void XDriver::Retain() {
    fReferences.fetch_add(1, std::memory_order_relaxed);
}

void XDriver::Release() {
    if (fReferences.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

bool XDriver::IsDeviceDriver(DeviceRef* device) const {
    return fRegistryObject && UDevices::IsDeviceDriverObject(fRegistryObject, device);
}

bool XDriver::HasMedia() {
    // Drops the cached file, so that a later read opens the node of whatever medium is there by
    // then.
    CloseDeviceFile();
    return fRegistryObject && UXDriver::HasMedia(fRegistryObject);
}

bool XDriver::IsCDDriver() {
    return fRegistryObject && IOObjectConformsTo(fRegistryObject, kIOCDBlockStorageDriverClass);
}

bool XDriver::IsDVDRAM() {
    // The type is worked out once and kept. Zero means not yet known, so a zero result is worked
    // out again on the next call.
    if (!fDeviceType) fDeviceType = DetermineDeviceType();
    // The high byte holds the DVD kind and the low byte the CD kind, so the CD side is masked off
    // before comparing.
    return (fDeviceType & 0xFF00) == kDriverDVDRAM;
}

bool XDriver::OwnsDisk(const char* bsdName) {
    std::string whole = fRegistryObject ? UXDriver::GetWholeMediaBSDName(fRegistryObject) : std::string();
    // Only the whole medium's name matches: with "disk2" in the drive, "disk2" is owned but its
    // partition "disk2s1" is not.
    return bsdName && !whole.empty() && whole == bsdName;
}

UInt8 XDriver::GetDeviceBusType() {
    if (!fBusType && fRegistryObject) fBusType = UXDriver::DetermineBusType(fRegistryObject);
    return fBusType;
}

UInt16 XDriver::DetermineDeviceType() {
    if (!fRegistryObject) return 0;
    std::string kind;
    std::vector<UInt8> image;
    // Disc images are recognised first, by a "Generic" device type or an image path, and the
    // feature bits are then not looked at.
    if ((UXDriver::GetParentString(fRegistryObject, "device-type", kind) && kind == "Generic") ||
        UXDriver::GetParentData(fRegistryObject, "image-path", image))
        return kDriverCDDiscImage;
    UInt16 word = 0;
    SInt64 dvd = 0, cd = 0;
    // Bit 2 has to be set before the other DVD bits count. Each later test overwrites the earlier
    // result, so the order ranks the kinds: features 22 (2 + 4 + 16) pass through DVD-ROM and
    // DVD-RW and end as DVD-R.
    if (UXDriver::GetParentNumber(fRegistryObject, kIOPropertyDVDFeatures, dvd) && (dvd & 2)) {
        word = kDriverDVDROM;
        if (dvd & 8) word = kDriverDVDRAM;
        if (dvd & 16) word = kDriverDVDRW;
        if (dvd & 4) word = kDriverDVDR;
    }
    // The CD kind is ORed in beside the DVD kind, so a combined drive keeps both. Bit 2 alone adds
    // nothing here; a drive for which neither block found a kind becomes a plain CD-ROM below.
    if (UXDriver::GetParentNumber(fRegistryObject, kIOPropertyCDFeatures, cd) && (cd & 2)) {
        if (cd & 8) word |= kDriverCDRW;
        if (cd & 4) word |= kDriverCDR;
    }
    if (word == 0) word = kDriverCDROM;
    return word;
}

TCFString XDriver::GetDeviceType() {
    if (!fDeviceType) fDeviceType = DetermineDeviceType();
    static const char* const kDVD[] = {"", "DVD-ROM", "DVD-R", "DVD-RAM", "DVD-RW"};
    static const char* const kCD[] = {"", "", "Disk", "CD-ROM", "CD-R", "CD-RW"};
    // Each byte indexes its own table, and the slash appears only when both sides are present:
    // high byte 2 with low byte 5 gives "DVD-R/CD-RW". A disc image shows its path in place of a
    // table entry.
    UInt16 dvd = fDeviceType >> 8, cd = fDeviceType & 0xFF;
    std::string text = dvd < 5 ? kDVD[dvd] : "";
    if (cd != 0 && !text.empty()) text += "/";
    if (cd == kDriverCDDiscImage) {
        std::vector<UInt8> image;
        if (UXDriver::GetParentData(fRegistryObject, "image-path", image)) text += ImagePathText(image);
    } else if (cd < 6) {
        text += kCD[cd];
    }
    return Text(text);
}

TCFString XDriver::GetDeviceDescription() {
    std::string vendor, product, revision;
    bool any = UXDriver::GetParentString(fRegistryObject, kIOPropertyVendorNameKey, vendor);
    // The |= form still makes the call when an earlier property was found, which || would skip,
    // leaving product or revision empty. Vendor "V", product "P" and revision "1.0" give "V P,
    // 1.0".
    any |= UXDriver::GetParentString(fRegistryObject, kIOPropertyProductNameKey, product);
    any |= UXDriver::GetParentString(fRegistryObject, kIOPropertyProductRevisionLevelKey, revision);
    if (!any) return TCFString();
    std::string text;
    if (!vendor.empty()) text += vendor + " ";
    if (!product.empty()) text += product + ", ";
    text += revision;
    return Text(text);
}

OSStatus XDriver::GetMediaInfo(DriverGestaltMediaInfoResponse& info) {
    // Reset first, so that a caller who gets nsvErr sees zero sizes and an unknown type instead of
    // old values.
    info = DriverGestaltMediaInfoResponse{0, 0, kMediaTypeUnknown};
    io_object_t medium = fRegistryObject ? UXDriver::GetWholeMediaChild(fRegistryObject) : nullptr;
    if (!medium) return nsvErr;
    SInt64 blockSize = 0, size = 0;
    std::string type;
    IORegistryEntryGetNumberProperty(medium, kIOMediaPreferredBlockSizeKey, blockSize);
    IORegistryEntryGetNumberProperty(medium, kIOMediaSizeKey, size);
    IORegistryEntryGetStringProperty(medium, kIOMediaTypeKey, type);
    // The child comes with a reference that belongs to this method, given back once the last
    // property is read.
    IOObjectRelease(medium);
    info.blockSize = UInt32(blockSize);
    // A zero block size leaves the count at 0 and avoids the division. A medium of 737,280,000
    // bytes in blocks of 2048 has 360,000 blocks.
    if (blockSize) info.numberBlocks = UInt32(size / blockSize);
    info.mediaType = MediaTypeOf(type);
    return noErr;
}

OSStatus XDriver::GetTOC2(long* blocks) {
    CloseDeviceFile();
    std::vector<char> buffer(kTOCBufferSize, 0);
    // A table of contents that can't be read and one without tracks give the same error, and
    // *blocks is then left untouched.
    if (GetTOCPropertyData(fRegistryObject, buffer.data(), kTOCBufferSize) != noErr) return -17;
    CTOC toc;
    toc.InitializeFromDeviceTOC(buffer.data(), kTOCBufferSize, true, -1);
    if (toc.NumTracks() < 1) return -17;
    *blocks = toc.DiscSize();
    return noErr;
}

OSStatus XDriver::GetTOC6(char* buffer, unsigned long length) {
    CloseDeviceFile();
    return UXDriver::GetTOC6(fRegistryObject, buffer, length);
}

OSStatus XDriver::GetCDText(char* buffer, long length) {
    // Noted before the open, so that only a file opened by this call is closed again. One that was
    // already open stays open, along with its fPlainReads state. ReadMCN and ReadISRC do the same.
    bool opened = fDeviceFile < 0;
    if (!OpenDeviceFile()) return ioErr;
    OSStatus status = UXDriver::GetCDText(fDeviceFile, buffer, length);
    if (opened) CloseDeviceFile();
    return status;
}

OSStatus XDriver::ReadMCN(char* out) {
    bool opened = fDeviceFile < 0;
    if (!OpenDeviceFile()) return ioErr;
    OSStatus status = UXDriver::ReadMCN(fDeviceFile, out);
    if (opened) CloseDeviceFile();
    return status;
}

OSStatus XDriver::ReadISRC(unsigned char track, char* out) {
    bool opened = fDeviceFile < 0;
    if (!OpenDeviceFile()) return ioErr;
    OSStatus status = UXDriver::ReadISRC(fDeviceFile, track, out);
    if (opened) CloseDeviceFile();
    return status;
}

OSStatus XDriver::RawRead(char* buffer, long first, long count, long sectorSize) {
    if (!OpenDeviceFile()) return ioErr;
    OSStatus status = ioErr;
    if (!fPlainReads) status = UXDriver::ReadCD(fDeviceFile, buffer, first, count, sectorSize);
    // Only 2048-byte data sectors have this second way. BlockRead counts in quarters of a sector,
    // so sectors 100 and 101 become 8 blocks from block 400.
    if (sectorSize == 2048 && (fPlainReads || status != noErr)) {
        status = UXDriver::BlockRead(fDeviceFile, buffer, first * 4, count * 4);
        // Set only after a plain read worked, so a sector that fails both ways doesn't change the
        // method. From then on ReadCD is skipped until the file is closed.
        if (status == noErr) fPlainReads = true;
    }
    return status;
}

OSStatus XDriver::ReadAudio(long first, long count, char* buffer) {
    if (!OpenDeviceFile()) return ioErr;
    OSStatus status = UXDriver::ReadCD(fDeviceFile, buffer, first, count, kAudioSectorSize);
    // While the medium is locked the file stays open for the next read; otherwise each call opens
    // and closes it. The bytes are swapped only after a successful read.
    if (!fMediaLocked) CloseDeviceFile();
    if (status == noErr) SwapSectors(buffer, count);
    return status;
}

OSStatus XDriver::LockMedia(bool lock) {
    std::string name = fRegistryObject ? UXDriver::GetWholeMediaBSDName(fRegistryObject) : std::string();
    OSStatus status = lock ? UDiskArb::LockDisk(name.c_str()) : UDiskArb::UnlockDisk(name.c_str());
    // An unlock clears the flag whatever the status, while a failed lock leaves it as it was. The
    // door below follows the flag and not the request.
    if (status == noErr || !lock) fMediaLocked = lock;
    // The list keeps this program from ejecting it; the door keeps the user.
    if (!name.empty()) DiskArbLockDoor(name.c_str(), fMediaLocked);
    // Closes the file that ReadAudio kept open during the lock.
    if (!lock) CloseDeviceFile();
    return noErr;
}

OSStatus XDriver::Quiescence(bool) {
    CloseDeviceFile();
    return noErr;
}

OSStatus XDriver::OpenTray() {
    CloseDeviceFile();
    if (!fRegistryObject) return nsvErr;
    // With a medium inside, the disc is unmounted and ejected by name. An empty drive has no disk
    // to eject, so the tray is opened through a property of the CD or DVD services object found
    // above the driver.
    if (UXDriver::HasMedia(fRegistryObject)) {
        std::string name = UXDriver::GetWholeMediaBSDName(fRegistryObject);
        if (name.empty()) return noErr;
        return UDiskArb::UnmountAndEject(name.c_str(), 1) == noErr ? noErr : fBsyErr;
    }
    io_object_t services = UXDriver::SearchFor(fRegistryObject, kIOCompactDiscServicesClass,
                                               kIORegistryIterateRecursively | kIORegistryIterateParents);
    if (!services)
        services = UXDriver::SearchFor(fRegistryObject, kIODVDServicesClass,
                                       kIORegistryIterateRecursively | kIORegistryIterateParents);
    if (!services) return nsvErr;
    IORegistryEntrySetBoolProperty(services, kIOTrayStateKey, true);
    IOObjectRelease(services);
    return noErr;
}

long XDriver::CountDriverVolumes() {
    short volumes[kMaxVolumes];
    return GetDriverVolumes(volumes, kMaxVolumes);
}

long XDriver::GetDriverVolumes(short* out, long max) {
    return fRegistryObject ? UXDriver::GetVolumes(fRegistryObject, out, max) : 0;
}

long XDriver::GetDriverDrives(TDrive* out, long max) {
    short volumes[kDrivesLooked];
    // At most 50 volumes are looked at, and max limits the result further, so out needs room for
    // no more than max entries.
    long count = std::min(GetDriverVolumes(volumes, kDrivesLooked), max);
    for (long i = 0; i < count; ++i) out[i].GetDriveFromVolume(volumes[i]);
    return count;
}

bool XDriver::UnmountAll() {
    CloseDeviceFile();
    std::string name = fRegistryObject ? UXDriver::GetWholeMediaBSDName(fRegistryObject) : std::string();
    // No name means no medium to unmount, which counts as success.
    if (name.empty()) return true;
    return UDiskArb::Unmount(name.c_str(), 1) == noErr;
}

OSStatus XDriver::ReadFromDrive(TDrive& drive, char* buffer, long first, long count) {
    return drive.Read(buffer, first, count);
}

bool XDriver::OpenDeviceFile() {
    if (fDeviceFile >= 0) return true;
    char path[64];
    if (!fRegistryObject || UXDriver::GetWholeMediaBSDPath(fRegistryObject, path, true) != noErr) return false;
    for (int attempt = 0; attempt < kOpenAttempts && fDeviceFile < 0; ++attempt) {
        fDeviceFile = DKOpen(path, O_RDONLY);
        // There is no wait after the last attempt. Three tries have at most two pauses of 30
        // ticks, about a second in all.
        if (fDeviceFile < 0 && attempt + 1 < kOpenAttempts) Delay(kOpenRetryTicks, nullptr);
    }
    // A newly opened file starts with ReadCD again, since the medium may be another one.
    fPlainReads = false;
    return fDeviceFile >= 0;
}

void XDriver::CloseDeviceFile() {
    if (fDeviceFile >= 0) DKClose(fDeviceFile);
    fDeviceFile = -1;
    fPlainReads = false;
}

long XDriver::PrivateFindDrivers(TDriver* array, long max, bool cdOnly) {
    mach_port_t master = 0;
    if (IOMasterPort(MACH_PORT_NULL, &master) != kIOReturnSuccess) return 0;
    io_iterator_t services = nullptr;
    if (IOServiceGetMatchingServices(master, IOServiceMatching(""), &services) != kIOReturnSuccess) return 0;
    long found = 0;
    // The limit is tested before the iterator is advanced, so no object is taken and then left
    // unreleased when the array is full.
    while (found < max) {
        io_object_t service = IOIteratorNext(services);
        if (!service) break;
        io_iterator_t below = nullptr;
        if (IORegistryEntryCreateIterator(service, kIOServicePlane, kIORegistryIterateRecursively, &below) ==
            kIOReturnSuccess) {
            while (found < max) {
                io_object_t candidate = IOIteratorNext(below);
                if (!candidate) break;
                if (UXDriver::IsDriverObject(candidate) &&
                    (!cdOnly || IOObjectConformsTo(candidate, kIOCDBlockStorageDriverClass)))
                    array[found++].Adopt(new XDriver(candidate));
                IOObjectRelease(candidate);
            }
            IOObjectRelease(below);
        }
        IOObjectRelease(service);
    }
    IOObjectRelease(services);
    return found;
}
