/*
 * Lists SCSI drives by scanning sysfs anew on each CopyServices call, taking a drive's identity
 * from its attributes, its node from a child device and its bus from its ancestors. The netlink
 * monitor runs beside this and says only that something changed, so the caller has to list the
 * services again to learn what. Without a udev context the list stays empty; without a monitor
 * listing still works, but no changes are reported.
 */
#include "iokit/UdevRegistrySource.h"

#include "iokit/DeviceServices.h"
#include "iokit/SgDevice.h"
#include "iokit/BlockStorage.h"
#include "iokit/UdevBlockStorage.h"

#include <cstdlib>
#include <libudev.h>
#include <string>

namespace {

// SCSI identity strings are padded with blanks to a fixed width, so "ABC" in an eight-character
// field comes back as "ABC". Leading blanks stay, and a missing attribute gives an empty string.
std::string Attribute(udev_device* device, const char* name) {
    const char* value = udev_device_get_sysattr_value(device, name);
    std::string text = value ? value : "";
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The first child device node of a subsystem under a SCSI device, with its
// udev serial number when it has one.
std::string ChildNode(udev* context, udev_device* parent, const char* subsystem, std::string* serial) {
    // An empty result means that no child of this subsystem has a device node.
    std::string node;
    udev_enumerate* children = udev_enumerate_new(context);
    udev_enumerate_add_match_parent(children, parent);
    udev_enumerate_add_match_subsystem(children, subsystem);
    udev_enumerate_scan_devices(children);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(children)) {
        udev_device* child = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        if (!child) continue;
        const char* devnode = udev_device_get_devnode(child);
        const char* id = udev_device_get_property_value(child, "ID_SERIAL");
        // Only the first child with a node counts, and the serial number is taken from that same
        // child. A serial already filled in is kept, so a second call for another subsystem cannot
        // replace it.
        if (devnode && node.empty()) {
            node = devnode;
            if (id && serial && serial->empty()) *serial = id;
        }
        udev_device_unref(child);
    }
    udev_enumerate_unref(children);
    return node;
}

// The whole-disk block node under a SCSI disk.
std::string DiskNode(udev* context, udev_device* parent) {
    std::string node;
    udev_enumerate* children = udev_enumerate_new(context);
    udev_enumerate_add_match_parent(children, parent);
    udev_enumerate_add_match_subsystem(children, "block");
    udev_enumerate_add_match_property(children, "DEVTYPE", "disk");
    udev_enumerate_scan_devices(children);
    // The DEVTYPE match has already dropped partitions, so the first entry is the whole disk, such
    // as /dev/sda and not /dev/sda1.
    if (udev_list_entry* entry = udev_enumerate_get_list_entry(children))
        if (udev_device* child = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry))) {
            if (const char* devnode = udev_device_get_devnode(child)) node = devnode;
            udev_device_unref(child);
        }
    udev_enumerate_unref(children);
    return node;
}

// The bus a device hangs on, from the subsystems of its ancestors.
void FindBus(udev_device* device, DeviceDescription& description) {
    std::string hostPath;
    // A parent handle belongs to its child device and goes with it, so nothing in this walk is
    // unreferenced. The nearest USB or FireWire ancestor ends the search, which is why a USB drive
    // is not taken for parallel SCSI although it also hangs on a SCSI host.
    for (udev_device* up = udev_device_get_parent(device); up; up = udev_device_get_parent(up)) {
        const char* subsystem = udev_device_get_subsystem(up);
        std::string name = subsystem ? subsystem : "";
        std::string path = udev_device_get_syspath(up);
        if (name == "usb") {
            description.busClass = kIOUSBBusClass;
            description.busPath = "udev:" + path;
            return;
        }
        if (name == "firewire") {
            description.busClass = kIOFireWireBusClass;
            description.busPath = "udev:" + path;
            return;
        }
        if (name == "scsi_host" ||
            (name == "scsi" && hostPath.empty() && path.find("/host") != std::string::npos))
            hostPath = path;
    }
    std::string path = udev_device_get_syspath(device);
    // The kernel's ATA layer puts a port directory such as /ata1/ into the path of its devices; a
    // path without one falls to the parallel SCSI class.
    description.busClass = path.find("/ata") != std::string::npos ? kIOATABusClass : kIOSCSIParallelBusClass;
    description.busPath = "udev:" + (hostPath.empty() ? path + "/.." : hostPath);
}

} // namespace

UdevRegistrySource::UdevRegistrySource() : fUdev(udev_new()) {
    if (!fUdev) return;
    // The "udev" group delivers events after the udev daemon has run its rules, so a scan made in
    // answer to one finds the properties and nodes in place.
    fMonitor = udev_monitor_new_from_netlink(fUdev, "udev");
    if (fMonitor) {
        // Filters are set before receiving is enabled, which puts them in force. An event needs to
        // match just one: the first covers drives coming and going, the second also covers disc
        // changes, which the kernel reports on the block disk.
        udev_monitor_filter_add_match_subsystem_devtype(fMonitor, "scsi", "scsi_device");
        udev_monitor_filter_add_match_subsystem_devtype(fMonitor, "block", "disk");
        // A monitor that cannot receive is dropped, and the null pointer then makes
        // ChangeDescriptor return -1 and DrainChanges return false.
        if (udev_monitor_enable_receiving(fMonitor) < 0) {
            udev_monitor_unref(fMonitor);
            fMonitor = nullptr;
        }
    }
}

UdevRegistrySource::~UdevRegistrySource() {
    if (fMonitor) udev_monitor_unref(fMonitor);
    if (fUdev) udev_unref(fUdev);
}

void UdevRegistrySource::CopyServices(std::vector<io_object_t>& services) {
    if (!fUdev) return;
    udev_enumerate* scan = udev_enumerate_new(fUdev);
    udev_enumerate_add_match_subsystem(scan, "scsi");
    udev_enumerate_add_match_property(scan, "DEVTYPE", "scsi_device");
    udev_enumerate_scan_devices(scan);
    udev_list_entry* entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(scan)) {
        udev_device* device = udev_device_new_from_syspath(fUdev, udev_list_entry_get_name(entry));
        if (!device) continue;
        int type = std::atoi(Attribute(device, "type").c_str());
        // CD and DVD drives, tapes, and disks (direct access, optical memory).
        if (type == 5 || type == 1 || type == 0 || type == 7) {
            DeviceDescription description;
            description.path = std::string("udev:") + udev_device_get_syspath(device);
            description.peripheralType = type;
            description.vendor = Attribute(device, "vendor");
            description.model = Attribute(device, "model");
            description.revision = Attribute(device, "rev");
            // Recorders are driven through their sr node; tapes and disks through sg.
            std::string node = type == 5 ? ChildNode(fUdev, device, "block", &description.serial) : "";
            // This is the usual way for tapes and disks and the fallback for a recorder without a
            // block node. A serial found by the first lookup stays.
            if (node.empty()) node = ChildNode(fUdev, device, "scsi_generic", &description.serial);
            // The sysfs path stands in for a missing serial, so two drives of the same model still
            // differ.
            if (description.serial.empty()) description.serial = description.path;
            FindBus(device, description);
            // A device without a node cannot be opened, so it is left out of the list.
            if (!node.empty()) {
                IORegistryObject* service = MakeDeviceService(description, std::make_shared<SgDevice>(node));
                if (type == 0 || type == 7) {
                    // The disk's block node, where its volumes and partitions are.
                    std::string disk = DiskNode(fUdev, device);
                    // The key takes the bare name: in "/dev/sda" the last slash is at index 4, and
                    // the text from 5 on is "sda".
                    if (!disk.empty()) service->stringProperties[kIOBSDNameKey] = disk.substr(disk.rfind('/') + 1);
                }
                if (type == 5) {
                    std::string syspath = udev_device_get_syspath(device);
                    // The path is captured by value because the device handle is released at the
                    // end of this pass, while the callback may run much later.
                    service->listChildren = [syspath](IORegistryObject& self, std::vector<io_object_t>& drivers) {
                        UdevListBlockStorage(syspath, self, drivers);
                    };
                }
                services.push_back(service);
            }
        }
        udev_device_unref(device);
    }
    udev_enumerate_unref(scan);
}

// The descriptor is for waiting only; reports are taken off it through DrainChanges.
int UdevRegistrySource::ChangeDescriptor() {
    return fMonitor ? udev_monitor_get_fd(fMonitor) : -1;
}

// Reports left unread would keep the descriptor readable and wake the caller again at once. Their
// content is dropped, so a burst of events becomes a single true.
bool UdevRegistrySource::DrainChanges() {
    bool changed = false;
    if (!fMonitor) return false;
    // The monitor's socket does not block: read every report waiting.
    while (udev_device* device = udev_monitor_receive_device(fMonitor)) {
        changed = true;
        udev_device_unref(device);
    }
    return changed;
}
