/*
 * Turns a registry object into what is needed to read its disc: a bus type, a medium, a /dev path,
 * mounted volumes. Searches go through FirstOf, which hands back one retained object, and property
 * lookups towards the root go through FromNearest. Names and property values are copied out, so
 * registry references taken on the way are released before a method returns. The calls that take a
 * descriptor work on a device file the caller has already opened and do not touch the registry.
 * The class keeps no state between calls.
 */
#include "src/recording/devices/UXDriver.h"

#include "base/MacErrors.h"
#include "files/Files.h"
#include "iokit/BlockStorage.h"
#include "iokit/CDDeviceFile.h"
#include "src/foundation/threads/LXThread.h"
#include "src/recording/devices/DriverTypes.h"
#include "src/recording/devices/XDeviceSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// Device paths are at most 64 bytes with their terminator.
constexpr size_t kBSDPathSize = 64;
constexpr const char* kImagePathKey = "image-path";

// The first object of the walk from object (options as for
// IORegistryEntryCreateIterator) that passes test, retained; null when none.
template <class Test> io_object_t FirstOf(io_object_t object, UInt32 options, Test test) {
    // Waits for the registry below the object to settle, so that a driver or medium still being
    // matched is not missed by the walk.
    IOServiceWaitQuiet(object, nullptr);
    io_iterator_t iterator = nullptr;
    if (IORegistryEntryCreateIterator(object, kIOServicePlane, options, &iterator) != kIOReturnSuccess)
        return nullptr;
    // The reference from IOIteratorNext passes to found when the test succeeds; a rejected
    // candidate is released at once. The loop stops at the first match, so the rest of the subtree
    // is not visited.
    io_object_t found = nullptr;
    while (!found) {
        io_object_t candidate = IOIteratorNext(iterator);
        if (!candidate) break;
        if (test(candidate))
            found = candidate;
        else
            IOObjectRelease(candidate);
    }
    IOObjectRelease(iterator);
    return found;
}

// After the release the pointer is only compared with null, not used as an object.
bool Has(io_object_t object, const char* className, UInt32 options) {
    io_object_t found = UXDriver::SearchFor(object, className, options);
    IOObjectRelease(found);
    return found != nullptr;
}

} // namespace

io_object_t UXDriver::SearchFor(io_object_t object, const char* className, UInt32 options) {
    return FirstOf(object, options, [className](io_object_t candidate) {
        return IOObjectConformsTo(candidate, className);
    });
}

// Also serves as the test of GetDriverChildOf, where it runs inside another walk. The class check
// comes first so that the two nested walks are made only for candidates that are block-storage
// drivers.
bool UXDriver::IsDriverObject(io_object_t object) {
    return IOObjectConformsTo(object, kIOBlockStorageDriverClass) &&
           !Has(object, kIOBlockStorageDriverClass, kIORegistryIterateRecursively) &&
           !Has(object, kIOMediaClass, kIORegistryIterateRecursively | kIORegistryIterateParents);
}

io_object_t UXDriver::GetDriverChildOf(io_object_t object) {
    return FirstOf(object, kIORegistryIterateRecursively, IsDriverObject);
}

std::string UXDriver::GetObjectBSDName(io_object_t object) {
    std::string name;
    IORegistryEntryGetStringProperty(object, kIOBSDNameKey, name);
    return name;
}

namespace {

// Walks from the object up through its ancestors until get finds the key.
template <class Get> bool FromNearest(io_object_t object, Get get) {
    IOServiceWaitQuiet(object, nullptr);
    // The object itself is borrowed from the caller and is not released here. Each ancestor
    // reached below is owned by the loop, which fetches the next parent before it releases the
    // current entry. At the root no parent is stored, entry becomes null and the answer is false.
    if (!object) return false;
    if (get(object)) return true;
    io_object_t entry = nullptr;
    IORegistryEntryGetParentEntry(object, kIOServicePlane, &entry);
    while (entry) {
        if (get(entry)) {
            IOObjectRelease(entry);
            return true;
        }
        io_object_t parent = nullptr;
        IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent);
        IOObjectRelease(entry);
        entry = parent;
    }
    return false;
}

// Blocking device calls leave the task level, so other tasks run meanwhile.
template <class Call> auto Blocking(Call call) {
    LXThreadExitTaskLevel();
    // The result is held while the task level is entered again, so call must finish everything
    // that depends on the device call, errno included.
    auto result = call();
    LXThreadEnterTaskLevel();
    return result;
}

// Reads errno, so it has to run straight after the failed call. ReadISRC, ReadMCN and ReadCD
// therefore call it inside the function they pass to Blocking, before LXThreadEnterTaskLevel could
// change errno.
OSStatus ErrnoStatus(int rc) {
    if (rc == 0) return noErr;
    return errno == EINVAL ? paramErr : ioErr;
}

} // namespace

bool UXDriver::GetParentString(io_object_t object, const char* key, std::string& value) {
    return FromNearest(object, [&](io_object_t entry) { return IORegistryEntryGetStringProperty(entry, key, value); });
}

bool UXDriver::GetParentNumber(io_object_t object, const char* key, SInt64& value) {
    return FromNearest(object, [&](io_object_t entry) { return IORegistryEntryGetNumberProperty(entry, key, value); });
}

bool UXDriver::GetParentData(io_object_t object, const char* key, std::vector<UInt8>& value) {
    return FromNearest(object, [&](io_object_t entry) { return IORegistryEntryGetDataProperty(entry, key, value); });
}

UInt8 UXDriver::DetermineBusType(io_object_t object) {
    // The global function looks only at bus classes among the ancestors. A result without a case
    // here leads to the image-path test, which starts at the object itself; the property's
    // presence decides, not its contents.
    switch (::DetermineBusType(object)) {
    case kBusSCSI: return kDriverBusSCSI;
    case kBusATA: return kDriverBusATAPI;
    case 2:
    case kBusUSB: return kDriverBusUSB;
    case kBusFireWire: return kDriverBusFireWire;
    default: break;
    }
    std::vector<UInt8> path;
    return GetParentData(object, kImagePathKey, path) ? kDriverBusDiscImage : kDriverBusUnknown;
}

// A medium without the property counts as not whole, the same as one whose value is 0.
bool IOMediaIsWhole(io_object_t object) {
    SInt64 whole = 0;
    return IORegistryEntryGetNumberProperty(object, kIOMediaWholeKey, whole) && whole != 0;
}

io_object_t UXDriver::GetWholeMediaChild(io_object_t object) {
    return FirstOf(object, kIORegistryIterateRecursively, [](io_object_t candidate) {
        return IOObjectConformsTo(candidate, kIOMediaClass) && IOMediaIsWhole(candidate);
    });
}

// An empty name means either that there is no whole medium or that it has no BSD name. The medium
// is released only after its name has been copied.
std::string UXDriver::GetWholeMediaBSDName(io_object_t object) {
    io_object_t medium = GetWholeMediaChild(object);
    std::string name = medium ? GetObjectBSDName(medium) : std::string();
    IOObjectRelease(medium);
    return name;
}

OSStatus UXDriver::GetWholeMediaBSDPath(io_object_t object, char* out, bool raw) {
    std::string name = GetWholeMediaBSDName(object);
    // out must hold 64 bytes. It is emptied before the first check, so a caller that gets nsvErr
    // finds an empty string.
    out[0] = 0;
    if (name.empty()) return nsvErr;
    std::string path = std::string("/dev/") + (raw ? "r" : "") + name;
    // The terminator needs the 64th byte, so the path may have 63 characters at most. With "/dev/"
    // and "r" taking six, a raw name can have 57 characters; one of 58 gives nsvErr.
    if (path.size() >= kBSDPathSize) return nsvErr;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return noErr;
}

// Unlike GetWholeMediaChild, this passes over whole media that carry no TOC. At most length bytes
// are copied, and a longer TOC is cut. The number copied is not reported, and bytes of the buffer
// past the TOC keep their old contents.
OSStatus GetTOCPropertyData(io_object_t object, char* buffer, unsigned long length) {
    io_object_t medium = FirstOf(object, kIORegistryIterateRecursively, [](io_object_t candidate) {
        std::vector<UInt8> toc;
        return IOObjectConformsTo(candidate, kIOMediaClass) && IOMediaIsWhole(candidate) &&
               IORegistryEntryGetDataProperty(candidate, kIOMediaTOCKey, toc);
    });
    if (!medium) return nsvErr;
    std::vector<UInt8> toc;
    IORegistryEntryGetDataProperty(medium, kIOMediaTOCKey, toc);
    IOObjectRelease(medium);
    std::memcpy(buffer, toc.data(), std::min<size_t>(length, toc.size()));
    return noErr;
}

OSStatus UXDriver::GetTOC6(io_object_t object, char* buffer, unsigned long length) {
    return GetTOCPropertyData(object, buffer, length);
}

bool UXDriver::HasMedia(io_object_t object) {
    return Has(object, kIOMediaClass, kIORegistryIterateRecursively);
}

OSStatus UXDriver::GetTOCWithFormat(int fd, UInt8 format, bool asTime, UInt8 address, void* buffer,
                                    UInt16 length) {
    dk_cd_read_toc_t request;
    request.format = format;
    request.formatAsTime = asTime;
    request.address = address;
    request.bufferLength = length;
    request.buffer = buffer;
    // Called directly rather than through Blocking, so the task level is kept during this call.
    return ErrnoStatus(DKIOCCDReadTOC(fd, &request));
}

OSStatus UXDriver::GetCDText(int fd, void* buffer, long length) {
    // The request's length field has 16 bits. Clamping turns 70000 into 65535 and -1 into 0, where
    // a plain cast would give 4464 and 65535.
    return GetTOCWithFormat(fd, 5, false, 0, buffer, UInt16(std::clamp<long>(length, 0, 65535)));
}

// out needs 13 bytes: twelve characters and the terminator added here. On failure it is left
// untouched.
OSStatus UXDriver::ReadISRC(int fd, UInt8 track, char* out) {
    dk_cd_read_isrc_t request;
    request.track = track;
    OSStatus status = Blocking([&] { return ErrnoStatus(DKIOCCDReadISRC(fd, &request)); });
    if (status == noErr) {
        std::memcpy(out, request.isrc, 12);
        out[12] = 0;
    }
    return status;
}

// Like ReadISRC, but out needs 14 bytes for thirteen characters and the terminator.
OSStatus UXDriver::ReadMCN(int fd, char* out) {
    dk_cd_read_mcn_t request;
    OSStatus status = Blocking([&] { return ErrnoStatus(DKIOCCDReadMCN(fd, &request)); });
    if (status == noErr) {
        std::memcpy(out, request.mcn, 13);
        out[13] = 0;
    }
    return status;
}

OSStatus UXDriver::ReadCD(int fd, void* buffer, long first, long count, long sectorSize) {
    dk_cd_read_t request;
    // The sector size alone selects which parts of a sector are asked for and which sector type is
    // expected. A size outside these five is refused before the device is touched.
    switch (sectorSize) {
    case 2048: request.sectorArea = 0x10, request.sectorType = kCDSectorTypeMode1; break;
    case 2056: request.sectorArea = 0x50, request.sectorType = kCDSectorTypeMode2Form1; break;
    case 2336: request.sectorArea = 0x10, request.sectorType = kCDSectorTypeMode2; break;
    case 2352: request.sectorArea = 0xF8, request.sectorType = kCDSectorTypeUnknown; break;
    case 2448: request.sectorArea = 0xF9, request.sectorType = kCDSectorTypeUnknown; break;
    default: return paramErr;
    }
    // The length must fit the 32-bit bufferLength. At 2352 bytes a sector, 1826091 sectors make
    // 4294966032 bytes and pass; one more sector gives paramErr.
    if (first < 0 || count < 0 || UInt64(count) * UInt64(sectorSize) > 0xFFFFFFFFu) return paramErr;
    // The offset is in bytes of the chosen sector size, not of a fixed block: sector 16 lies at
    // 32768 for 2048 and at 37632 for 2352.
    request.offset = UInt64(first) * UInt64(sectorSize);
    request.bufferLength = UInt32(count * sectorSize);
    request.buffer = buffer;
    return Blocking([&] { return ErrnoStatus(DKIOCCDRead(fd, &request)); });
}

OSStatus UXDriver::BlockRead(int fd, void* buffer, long first, long count) {
    if (first < 0 || count < 0) return paramErr;
    // Widened before the multiplication, so that block 4194304 gives 2147483648 even where long
    // has 32 bits.
    off_t at = off_t(first) * 512;
    return Blocking([&]() -> OSStatus {
        if (DKSeek(fd, at) != at) return ioErr;
        size_t wanted = size_t(count) * 512;
        ssize_t got = DKRead(fd, buffer, wanted);
        // A short read counts as a failure, because the byte count is not passed on and the caller
        // could not tell how much of the buffer is filled.
        return got >= 0 && size_t(got) == wanted ? noErr : ioErr;
    });
}

OSStatus UXDriver::GetVolumeBSDName(short vRefNum, char* out) {
    out[0] = 0;
    GetVolParmsInfoBuffer parms{};
    HParamBlockRec block{};
    block.ioParam.ioVRefNum = vRefNum;
    block.ioParam.ioBuffer = reinterpret_cast<Ptr>(&parms);
    block.ioParam.ioReqCount = sizeof parms;
    OSErr status = PBHGetVolParmsSync(&block);
    if (status != noErr) return status;
    // The device name is read only if the volume filled the whole structure, its version is above
    // 3 and the pointer is set. Otherwise the answer is noErr with an empty out, so callers must
    // check out[0] as well as the status.
    if (block.ioParam.ioActCount < SInt32(sizeof parms) || parms.vMVersion <= 3 || !parms.vMDeviceID) return noErr;
    std::strncpy(out, static_cast<const char*>(parms.vMDeviceID), kBSDPathSize - 1);
    out[kBSDPathSize - 1] = 0;
    return noErr;
}

short UXDriver::GetVRefNumForBSDName(const std::string& name) {
    // Volumes are numbered from 1, and the first index that cannot be looked up ends the search
    // with 0, meaning no such volume. Volumes without a device name are passed over.
    for (ItemCount index = 1;; ++index) {
        FSVolumeRefNum volume = kFSInvalidVolumeRefNum;
        if (FSGetVolumeInfo(kFSInvalidVolumeRefNum, index, &volume, kFSVolInfoNone, nullptr, nullptr, nullptr) !=
            noErr)
            return 0;
        char device[kBSDPathSize];
        if (GetVolumeBSDName(volume, device) == noErr && device[0] && name == device) return volume;
    }
}

io_object_t UXDriver::GetIOMediaObjectWithBSDName(const char* name) {
    if (!name || !*name) return nullptr;
    io_iterator_t services = nullptr;
    if (IOServiceGetMatchingServices(kIOMasterPortDefault, IOServiceMatching(""), &services) != kIOReturnSuccess)
        return nullptr;
    io_object_t found = nullptr;
    while (!found) {
        io_object_t service = IOIteratorNext(services);
        if (!service) break;
        // The match comes back with its own reference, so the service it was found under can be
        // released and the match still returned.
        found = FirstOf(service, kIORegistryIterateRecursively, [name](io_object_t candidate) {
            return IOObjectConformsTo(candidate, kIOMediaClass) && GetObjectBSDName(candidate) == name;
        });
        IOObjectRelease(service);
    }
    IOObjectRelease(services);
    return found;
}

OSStatus UXDriver::GetMediaBSDPath(io_object_t object, char* out, bool raw) {
    std::string name = object ? GetObjectBSDName(object) : std::string();
    out[0] = 0;
    if (name.empty()) return nsvErr;
    std::string path = std::string("/dev/") + (raw ? "r" : "") + name;
    if (path.size() >= kBSDPathSize) return nsvErr;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return noErr;
}

long UXDriver::GetVolumes(io_object_t object, short* out, long max) {
    // Names are gathered first and the iterator is released before any volume is looked up.
    std::vector<std::string> names;
    IOServiceWaitQuiet(object, nullptr);
    io_iterator_t iterator = nullptr;
    if (IORegistryEntryCreateIterator(object, kIOServicePlane, kIORegistryIterateRecursively, &iterator) !=
        kIOReturnSuccess)
        return 0;
    while (io_object_t candidate = IOIteratorNext(iterator)) {
        if (IOObjectConformsTo(candidate, kIOMediaClass)) names.push_back(GetObjectBSDName(candidate));
        IOObjectRelease(candidate);
    }
    IOObjectRelease(iterator);
    long count = 0;
    for (const std::string& name : names) {
        if (count >= max) break;
        // A medium without a mounted volume gives 0 and takes no place in out. With disk2, disk2s1
        // and disk2s2 below the object and only disk2s1 mounted, count ends at 1. The media after
        // the max-th volume found are not looked up.
        if (short volume = name.empty() ? 0 : GetVRefNumForBSDName(name)) out[count++] = volume;
    }
    return count;
}
