/*
 * Builds the registry tree below a SCSI device one level at a time: a services object that moves
 * the tray, a driver with the drive's features below it, and the medium below that. The lower
 * levels are made only when the listChildren callback of the level above runs. The callbacks hold
 * sysfs paths, not udev handles, and open their own udev context on each call, so they see the
 * device as it is then and add nothing when it has gone.
 */
#include "iokit/UdevBlockStorage.h"

#include "iokit/BlockStorage.h"
#include "iokit/MediumTOC.h"
#include "iokit/SgDevice.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>
#include <libudev.h>
#include <memory>

namespace {

// One deleter serves all three handle types through its overloads; each call drops the single
// reference that the matching udev "new" function returned.
struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_enumerate* scan) const { udev_enumerate_unref(scan); }
};
template <class T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// Only the exact text "1" counts as set; a missing property is the same as a cleared one.
bool HasProperty(udev_device* device, const char* name) {
    const char* value = udev_device_get_property_value(device, name);
    return value && std::string(value) == "1";
}

// A missing attribute reads as 0, which ListMedium takes as no medium for the size and as unknown
// for the block size.
long long NumberAttribute(udev_device* device, const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    return value ? std::atoll(value) : 0;
}

// What udev's CD probe says the drive can do.
void SetFeatures(udev_device* disk, IORegistryObject& driver) {
    // Reading CDs is taken for granted; the other bits each need a property from udev.
    long cd = kCDFeaturesRead;
    if (HasProperty(disk, "ID_CDROM_CD_R")) cd |= kCDFeaturesWriteOnce;
    if (HasProperty(disk, "ID_CDROM_CD_RW")) cd |= kCDFeaturesReWrite;
    long dvd = 0;
    if (HasProperty(disk, "ID_CDROM_DVD")) dvd |= kDVDFeaturesRead;
    // Dash and plus formats share one bit, so a drive with only ID_CDROM_DVD_PLUS_R set is still
    // marked write-once.
    if (HasProperty(disk, "ID_CDROM_DVD_R") || HasProperty(disk, "ID_CDROM_DVD_PLUS_R"))
        dvd |= kDVDFeaturesWriteOnce;
    if (HasProperty(disk, "ID_CDROM_DVD_RAM")) dvd |= kDVDFeaturesRandomWrite;
    if (HasProperty(disk, "ID_CDROM_DVD_RW") || HasProperty(disk, "ID_CDROM_DVD_PLUS_RW"))
        dvd |= kDVDFeaturesReWrite;
    driver.numberProperties[kIOPropertyCDFeatures] = cd;
    driver.numberProperties[kIOPropertyDVDFeatures] = dvd;
}

// The medium's type name, from the kind udev's probe saw in the drive.
const char* MediaType(udev_device* disk) {
    // Searched from the top, and the first match wins, so the general DVD and CD kinds must stay
    // last: a disc with both ID_CDROM_MEDIA_CD_RW and ID_CDROM_MEDIA_CD set is named CD-RW.
    static const struct {
        const char* property;
        const char* type;
    } kinds[] = {
        {"ID_CDROM_MEDIA_CD_RW", "CD-RW"},   {"ID_CDROM_MEDIA_CD_R", "CD-R"},
        {"ID_CDROM_MEDIA_DVD_RAM", "DVD-RAM"}, {"ID_CDROM_MEDIA_DVD_RW", "DVD-RW"},
        {"ID_CDROM_MEDIA_DVD_PLUS_RW", "DVD+RW"}, {"ID_CDROM_MEDIA_DVD_R", "DVD-R"},
        {"ID_CDROM_MEDIA_DVD", "DVD-ROM"},   {"ID_CDROM_MEDIA_CD", "CD-ROM"},
    };
    for (const auto& kind : kinds)
        if (HasProperty(disk, kind.property)) return kind.type;
    // The empty name makes the caller leave the type key out.
    return "";
}

// The disc in the drive as a whole medium; none when the drive is empty.
void ListMedium(const std::string& diskSyspath, IORegistryObject& driver, std::vector<io_object_t>& media) {
    UdevPtr<udev> context(udev_new());
    if (!context) return;
    UdevPtr<udev_device> disk(udev_device_new_from_syspath(context.get(), diskSyspath.c_str()));
    if (!disk) return;
    long long sectors = NumberAttribute(disk.get(), "size");
    const char* name = udev_device_get_sysname(disk.get());
    if (sectors <= 0 || !name) return;
    // Medium, driver and services all derive from the same sysfs path; the "#driver" and
    // "#services" suffixes of the other two keep the three names apart.
    auto* medium = new IORegistryObject("udev:" + diskSyspath, kIOMediaClass, &driver);
    medium->numberProperties[kIOMediaWholeKey] = 1;
    medium->stringProperties[kIOBSDNameKey] = name;
    // The kernel gives the size attribute in 512-byte units whatever the disc's own block size:
    // 1,433,600 units make 734,003,200 bytes, which is 358,400 blocks of 2048.
    medium->numberProperties[kIOMediaSizeKey] = sectors * 512;
    long long blockSize = NumberAttribute(disk.get(), "queue/logical_block_size");
    medium->numberProperties[kIOMediaPreferredBlockSizeKey] = blockSize > 0 ? blockSize : 2048;
    if (const char* type = MediaType(disk.get()); *type)
        medium->stringProperties[kIOMediaTypeKey] = type;
    // A disc's medium carries its full TOC, read from the drive.
    SgDevice drive(std::string("/dev/") + name);
    // The property is tested first, so the TOC is asked only of an optical drive. When the read
    // fails the medium is still listed, just without a TOC.
    if (std::vector<UInt8> toc; HasProperty(disk.get(), "ID_CDROM") && ReadMediumTOC(drive, toc))
        medium->dataProperties[kIOMediaTOCKey] = toc;
    media.push_back(medium);
}

// Opens or closes the drive's tray.
IOReturn SetTray(const std::string& node, const std::string& key, bool open) {
    if (key != kIOTrayStateKey) return kIOReturnUnsupported;
    // O_NONBLOCK lets the open succeed with no disc in the drive or with the tray out; without it
    // an empty drive could not be told to close its tray.
    int fd = ::open(node.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Lack of permission is told apart from a missing node, so the caller can tell the two cases
    // apart; any other open error counts as no device.
    if (fd < 0) return errno == EACCES || errno == EPERM ? kIOReturnNotPrivileged : kIOReturnNoDevice;
    int rc = ::ioctl(fd, open ? CDROMEJECT : CDROMCLOSETRAY, 0);
    ::close(fd);
    return rc == 0 ? kIOReturnSuccess : kIOReturnNotPermitted;
}

IORegistryObject* MakeDriver(udev_device* disk, IORegistryObject& parent) {
    // The path is copied into a string because udev owns the returned text and frees it with the
    // device, while the callback below keeps its copy for later calls.
    std::string syspath = udev_device_get_syspath(disk);
    const char* className =
        HasProperty(disk, "ID_CDROM_DVD") ? kIODVDBlockStorageDriverClass : kIOCDBlockStorageDriverClass;
    auto* driver = new IORegistryObject("udev:" + syspath + "#driver", className, &parent);
    SetFeatures(disk, *driver);
    driver->listChildren = [syspath](IORegistryObject& self, std::vector<io_object_t>& media) {
        ListMedium(syspath, self, media);
    };
    return driver;
}


// The drive's CD or DVD services, which hold the tray, with the driver below.
IORegistryObject* MakeServices(udev_device* disk, IORegistryObject& parent) {
    std::string syspath = udev_device_get_syspath(disk);
    const char* node = udev_device_get_devnode(disk);
    auto* services = new IORegistryObject("udev:" + syspath + "#services",
                                          HasProperty(disk, "ID_CDROM_DVD") ? kIODVDServicesClass
                                                                             : kIOCompactDiscServicesClass,
                                          &parent);
    // A disk without a device node gets no setter, as there would be nothing to open for the tray.
    if (node)
        services->setBoolProperty = [path = std::string(node)](const std::string& key, bool value) {
            return SetTray(path, key, value);
        };
    services->listChildren = [syspath](IORegistryObject& self, std::vector<io_object_t>& drivers) {
        UdevPtr<udev> context(udev_new());
        if (!context) return;
        // The disk is looked up again here because the handle MakeServices was given is released
        // by its caller long before this callback may run.
        UdevPtr<udev_device> disk(udev_device_new_from_syspath(context.get(), syspath.c_str()));
        if (disk) drivers.push_back(MakeDriver(disk.get(), self));
    };
    return services;
}

} // namespace

// What lands in the vector are the services objects; the drivers appear only when those objects
// list their children.
void UdevListBlockStorage(const std::string& scsiDeviceSyspath, IORegistryObject& parent,
                          std::vector<io_object_t>& drivers) {
    UdevPtr<udev> context(udev_new());
    if (!context) return;
    UdevPtr<udev_device> device(udev_device_new_from_syspath(context.get(), scsiDeviceSyspath.c_str()));
    if (!device) return;
    UdevPtr<udev_enumerate> scan(udev_enumerate_new(context.get()));
    // The parent match takes in everything below the SCSI device, the subsystem match narrows that
    // to block devices, and DEVTYPE "disk" leaves out partitions.
    udev_enumerate_add_match_parent(scan.get(), device.get());
    udev_enumerate_add_match_subsystem(scan.get(), "block");
    udev_enumerate_add_match_property(scan.get(), "DEVTYPE", "disk");
    udev_enumerate_scan_devices(scan.get());
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan.get())) {
        UdevPtr<udev_device> disk(udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry)));
        // A disk can vanish between the scan and this lookup; it is then skipped.
        if (disk) drivers.push_back(MakeServices(disk.get(), parent));
    }
}
