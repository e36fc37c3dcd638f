/*
 * Builds the storage nodes under an emulated drive on demand: a services node, below it a driver,
 * and below that a medium if the drive reports a disc. Attaching installs a listing callback on
 * the service; each listing makes new nodes and asks the drive again, so a change of disc shows at
 * the next listing. Nodes retain their parents but do not store their children, and the callbacks
 * hold weak references to the drive, which keeps ownership free of cycles. The services node also
 * takes the tray property and turns it into a command.
 */
#include "iokit/EmulatedBlockStorage.h"

#include "base/Endian.h"
#include "iokit/BlockStorage.h"
#include "iokit/CDDeviceFile.h"
#include "iokit/MediumTOC.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// True when the two lists share at least one profile; an empty list on either side gives false.
bool Has(const std::vector<UInt16>& profiles, std::initializer_list<UInt16> any) {
    return std::any_of(any.begin(), any.end(),
                       [&](UInt16 p) { return std::find(profiles.begin(), profiles.end(), p) != profiles.end(); });
}

const char* TypeOfProfile(UInt16 profile) {
    switch (profile) {
    case 0x08: return "CD-ROM";
    case 0x09: return "CD-R";
    case 0x0A: return "CD-RW";
    case 0x10: return "DVD-ROM";
    case 0x11: case 0x14: return "DVD-R";
    case 0x12: return "DVD-RAM";
    case 0x13: return "DVD-RW";
    case 0x1A: return "DVD+RW";
    case 0x1B: return "DVD+R";
    default: return "";
    }
}

// The disc in the drive, when there is one the drive can read.
IORegistryObject* MakeMedium(SCSIDeviceBackend& drive, const std::string& name, IORegistryObject& driver) {
    std::vector<UInt8> config(8), capacity(8);
    // GET CONFIGURATION for the current features, cut to the 8-byte header, whose last two bytes
    // hold the current profile. Profile zero means no usable disc, so no medium is made.
    if (AskDrive(drive, {0x46, 0x01, 0, 0, 0, 0, 0, 0, 8, 0}, config) < 8) return nullptr;
    UInt16 profile = ReadBE16(config.data() + 6);
    if (!profile || AskDrive(drive, {0x25, 0, 0, 0, 0, 0, 0, 0, 0, 0}, capacity) < 8) return nullptr;
    // READ CAPACITY returns the last block address, so one is added: 359999 gives 360000 blocks,
    // or 737280000 bytes at 2048 each. Widening first keeps FFFFFFFF from wrapping to zero.
    SInt64 blocks = SInt64(ReadBE32(capacity.data())) + 1;
    auto* medium = new IORegistryObject(driver.Path() + "/" + name, kIOMediaClass, &driver);
    medium->numberProperties[kIOMediaWholeKey] = 1;
    medium->stringProperties[kIOBSDNameKey] = name;
    medium->numberProperties[kIOMediaSizeKey] = blocks * 2048;
    medium->numberProperties[kIOMediaPreferredBlockSizeKey] = 2048;
    // A profile without a name leaves the type key out instead of storing an empty string.
    if (const char* type = TypeOfProfile(profile); *type) medium->stringProperties[kIOMediaTypeKey] = type;
    // The full TOC, as a CD's medium carries it.
    if (std::vector<UInt8> full; ReadMediumTOC(drive, full)) medium->dataProperties[kIOMediaTOCKey] = full;
    return medium;
}

IORegistryObject* MakeDriver(std::weak_ptr<SCSIDeviceBackend> weak, const std::string& name, long cd, long dvd,
                             IORegistryObject& parent) {
    // One DVD feature is enough to make this a DVD driver, even when the drive also handles CDs.
    const char* className = dvd ? kIODVDBlockStorageDriverClass : kIOCDBlockStorageDriverClass;
    auto* driver = new IORegistryObject(parent.Path() + "/driver", className, &parent);
    driver->numberProperties[kIOPropertyCDFeatures] = cd;
    driver->numberProperties[kIOPropertyDVDFeatures] = dvd;
    driver->listChildren = [weak, name](IORegistryObject& driver, std::vector<io_object_t>& media) {
        if (std::shared_ptr<SCSIDeviceBackend> drive = weak.lock())
            if (IORegistryObject* medium = MakeMedium(*drive, name, driver)) media.push_back(medium);
    };
    return driver;
}

// Opening or closing the tray: START STOP UNIT with the load/eject bit.
IOReturn SetTray(const std::weak_ptr<SCSIDeviceBackend>& weak, const std::string& key, bool open) {
    std::shared_ptr<SCSIDeviceBackend> drive = weak.lock();
    if (key != kIOTrayStateKey || !drive) return kIOReturnUnsupported;
    std::unique_ptr<SCSIChannel> channel;
    if (drive->OpenChannel(false, channel) != kIOReturnSuccess) return kIOReturnNotOpen;
    SCSICommand command;
    // Byte 4 holds the load/eject bit (02) and the start bit (01): 02 alone ejects, and both
    // together, 03, load the disc.
    UInt8 cdb[6] = {0x1B, 0, 0, 0, UInt8(open ? 0x02 : 0x03), 0};
    std::memcpy(command.cdb, cdb, 6);
    command.cdbLength = 6;
    SCSIResult result;
    if (channel->Execute(command, result) != kIOReturnSuccess || result.taskStatus != kSCSITaskStatus_GOOD)
        return kIOReturnNotPermitted;
    return kIOReturnSuccess;
}

} // namespace

void AttachEmulatedBlockStorage(IORegistryObject& service, std::shared_ptr<SCSIDeviceBackend> drive,
                                const std::vector<UInt16>& profiles, int index) {
    std::string name = "mmcsim" + std::to_string(index);
    DKRegisterEmulatedMedium(name, drive);
    // CD reading is granted whatever the profiles say. Profiles 09 and 1B, for instance, add
    // write-once to both sets and reading to the DVD set.
    long cd = kCDFeaturesRead | (Has(profiles, {0x09}) ? kCDFeaturesWriteOnce : 0) |
              (Has(profiles, {0x0A}) ? kCDFeaturesReWrite : 0);
    long dvd = 0;
    if (Has(profiles, {0x10, 0x11, 0x12, 0x13, 0x14, 0x1A, 0x1B})) dvd |= kDVDFeaturesRead;
    if (Has(profiles, {0x11, 0x14, 0x1B})) dvd |= kDVDFeaturesWriteOnce;
    if (Has(profiles, {0x12})) dvd |= kDVDFeaturesRandomWrite;
    if (Has(profiles, {0x13, 0x1A})) dvd |= kDVDFeaturesReWrite;
    std::weak_ptr<SCSIDeviceBackend> weak = drive;
    service.listChildren = [weak, name, cd, dvd](IORegistryObject& self, std::vector<io_object_t>& children) {
        std::shared_ptr<SCSIDeviceBackend> drive = weak.lock();
        if (!drive) return;
        auto* services =
            new IORegistryObject(self.Path() + "/services", dvd ? kIODVDServicesClass : kIOCompactDiscServicesClass, &self);
        services->setBoolProperty = [weak](const std::string& key, bool value) { return SetTray(weak, key, value); };
        services->listChildren = [weak, name, cd, dvd](IORegistryObject& services, std::vector<io_object_t>& drivers) {
            drivers.push_back(MakeDriver(weak, name, cd, dvd, services));
        };
        children.push_back(services);
    };
}
