// Keeping the slot table in step with the device registry.
#include "iokit/DeviceServices.h"
#include "iokit/SCSITaskDeviceInterface.h"
#include "src/recording/devices/IOObjectList.h"
#include "src/recording/devices/XDeviceTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr SInt64 kDirectAccessDevice = 0;
constexpr SInt64 kOpticalMemoryDevice = 7;

struct BusClass {
    const char* className;
    long busType;
};

// Tested in this order on each ancestor, nearest first.
constexpr BusClass kBusClasses[] = {
    {kIOFireWireBusClass, kBusFireWire}, {kIOATABusClass, kBusATA},           {kIOUSBBusClass, kBusUSB},
    {kIOSCSIParallelBusClass, kBusSCSI}, {kIOEmulatedBusClass, kBusEmulated},
};

// The caller holds DeviceTableLock. The generation test comes first so that free slots are not
// compared. The whole identifier size is compared, which works because DetermineGUID pads short
// values with zeros.
long SlotGivenGUIDLocked(const char* identifier) {
    tXDeviceInfo* slots = SlotsLocked();
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && std::memcmp(slots[i].identifier, identifier, kInstanceIdentifierSize) == 0)
            return i;
    return -1;
}

// Compares with IOObjectIsEqualTo because two handles may stand for the same registry object.
long SlotGivenObjectLocked(io_service_t service) {
    tXDeviceInfo* slots = SlotsLocked();
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].service && IOObjectIsEqualTo(slots[i].service, service)) return i;
    return -1;
}

// A command in flight keeps its slot as it is until it ends.
void WaitUntilIdle(std::unique_lock<std::mutex>& lock, tXDeviceInfo& slot) {
    // The wait gives up the table lock until Unpin reports the slot idle, so other threads can
    // change the table meanwhile. This is why the Locked functions that may wait take the
    // unique_lock as a parameter.
    DeviceTableIdle().wait(lock, [&slot] { return slot.inFlight == 0; });
}

void EmptySlot(tXDeviceInfo& slot) {
    // The service is saved first, since the assignment overwrites the only copy of the pointer.
    // The release balances the retain in AddToArrayLocked.
    io_service_t service = slot.service;
    slot = tXDeviceInfo();
    IOObjectRelease(service);
}

// A disk's slot that nobody uses now, for a recorder that found all ten
// taken: recorders keep their places however many disks there are.
long DiskSlotToGiveUpLocked(std::unique_lock<std::mutex>& lock) {
    tXDeviceInfo* slots = SlotsLocked();
    // Searches from the last slot down, as Scan lists disks after recorders and tapes.
    for (long i = kDeviceSlots - 1; i >= 0; --i) {
        tXDeviceInfo& slot = slots[i];
        if (slot.generation && slot.openCount == 0 && slot.acquireCount == 0 && IsDiskDevice(slot.service)) {
            // A slot without opens can still be busy: ExecuteParam pins a slot without opening it.
            WaitUntilIdle(lock, slot);
            EmptySlot(slot);
            return i;
        }
    }
    return -1;
}

void AddToArrayLocked(std::unique_lock<std::mutex>& lock, io_service_t service, long busType,
                      const char* identifier) {
    tXDeviceInfo* slots = SlotsLocked();
    // The GUID decides when there is one, so a known device is recognised under a new registry
    // object; without a GUID only the object itself can match. A device found in a closed slot is
    // left as it is.
    long index = identifier ? SlotGivenGUIDLocked(identifier) : SlotGivenObjectLocked(service);
    if (index < 0) {
        index = FirstAvailableSlotLocked();
        // With three recorders and seven idle disks in the table, a new recorder or tape takes the
        // highest disk slot, while a new disk is left out.
        if (index < 0 && !IsDiskDevice(service)) index = DiskSlotToGiveUpLocked(lock);
        if (index < 0) return; // all ten in use: the device is left out
        tXDeviceInfo& slot = slots[index];
        slot = tXDeviceInfo();
        slot.generation = NextGenerationLocked();
        slot.busType = SInt32(busType);
        // The slot keeps its own reference, because the list or caller that supplied the service
        // goes on to release its own.
        IOObjectRetain(service);
        slot.service = service;
        if (identifier) std::memcpy(slot.identifier, identifier, kInstanceIdentifierSize);
        // Fixed for as long as the device stays in the slot; it selects the tape or recorder
        // variant of opening and closing.
        slot.tape = IsDeviceType1(service) ? 1 : 0;
        return;
    }
    tXDeviceInfo& slot = slots[index];
    if (slot.openCount == 0) return;
    // Found again while open: close it completely and give it a new
    // reference, so that references handed out before no longer reach it.
    WaitUntilIdle(lock, slot);
    // An acquired device ignores closes; give up its exclusive use first, or
    // the closes below would never bring the open count down.
    if (slot.acquireCount > 0) {
        if (slot.taskInterface) slot.taskInterface->ReleaseExclusiveAccess();
        slot.task.reset();
        slot.taskLock.reset();
        slot.acquireCount = 0;
    }
    // Each round undoes one open. A close that fails or leaves the count unchanged ends the loop,
    // which would otherwise never finish.
    while (slot.openCount > 0) {
        SInt32 before = slot.openCount;
        if (CloseSlotLocked(slot) != 0 || slot.openCount == before) break;
    }
    slot.generation = NextGenerationLocked();
    // Covers the case where the loop stopped early with interfaces still held.
    slot.mmcInterface.reset();
    slot.taskInterface.reset();
    slot.openCount = 0;
}

void RemoveFromArrayLocked(std::unique_lock<std::mutex>& lock, long index) {
    tXDeviceInfo& slot = SlotsLocked()[index];
    // A running command holds a plain pointer to this slot and lowers its inFlight count at the
    // end, so the slot must not be emptied or refilled before then.
    WaitUntilIdle(lock, slot);
    EmptySlot(slot);
}

// Carries SiftList's lock and list through the untyped context pointer of the appliers; both are
// borrowed and valid only during that call.
struct SiftContext {
    std::unique_lock<std::mutex>* lock;
    const IOObjectList* wanted;
};

} // namespace

// The lock is dropped on return, so the index is a snapshot that a later scan can make stale.
long SlotGivenGUID(const char* identifier) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return SlotGivenGUIDLocked(identifier);
}

long SlotGivenObject(io_service_t service) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    return SlotGivenObjectLocked(service);
}

// Compares the low byte without masking, unlike IsDiskDevice: 0x101 passes, 0x81 does not. A
// missing property gives false.
bool IsDeviceType1(io_service_t service) {
    SInt64 type = 0;
    return IORegistryEntryGetNumberProperty(service, kIOPropertySCSIPeripheralDeviceType, type) &&
           SInt8(type) == 1;
}

bool IsDiskDevice(io_service_t service) {
    SInt64 type = -1;
    if (!IORegistryEntryGetNumberProperty(service, kIOPropertySCSIPeripheralDeviceType, type)) return false;
    // Only the low five bits hold the device type, so 0x87 counts as 7. A service without the
    // property is no disk, and ScanForAuthoringDevices then lists it among the recorders.
    return (type & 0x1F) == kDirectAccessDevice || (type & 0x1F) == kOpticalMemoryDevice;
}

// The service itself is not tested; the walk starts at its parent. The nearest ancestor that
// matches wins, even if one higher up comes earlier in the table.
long DetermineBusType(io_service_t service) {
    io_registry_entry_t entry = nullptr;
    if (IORegistryEntryGetParentEntry(service, kIOServicePlane, &entry) != kIOReturnSuccess)
        return kBusUnknown;
    while (entry) {
        for (const BusClass& bus : kBusClasses)
            if (IOObjectConformsTo(entry, bus.className)) {
                IOObjectRelease(entry);
                return bus.busType;
            }
        io_registry_entry_t parent = nullptr;
        IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent);
        IOObjectRelease(entry);
        entry = parent;
    }
    return kBusUnknown;
}

// out must hold kInstanceIdentifierSize bytes. A shorter value is padded with zeros and a longer
// one cut. Without the property the result is null and out is untouched; AddToArrayLocked takes
// that null as "no GUID".
char* DetermineGUID(io_service_t service, char* out) {
    std::vector<UInt8> value;
    if (!IORegistryEntryGetDataProperty(service, kIOPropertySCSITaskUserClientInstanceGUID, value))
        return nullptr;
    std::memset(out, 0, kInstanceIdentifierSize);
    std::memcpy(out, value.data(), std::min<std::size_t>(value.size(), kInstanceIdentifierSize));
    return out;
}

namespace {

// The authoring devices, recorders or disks as asked.
void ScanForAuthoringDevices(mach_port_t masterPort, IOObjectList& list, bool disks) {
    IOMatchingDictionary matching;
    matching.propertyMatch[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    io_iterator_t iterator = nullptr;
    if (IOServiceGetMatchingServices(masterPort, matching, &iterator) != kIOReturnSuccess) return;
    // A registry change can invalidate an iterator, and the reset starts it again from the
    // beginning.
    if (!IOIteratorIsValid(iterator)) IOIteratorReset(iterator);
    while (io_object_t service = IOIteratorNext(iterator)) {
        if (IsDiskDevice(service) == disks) list.Add(service);
        // The iterator's reference is given up whether or not the object was listed.
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
}

} // namespace

void ScanForRecorders(mach_port_t masterPort, IOObjectList& list) {
    ScanForAuthoringDevices(masterPort, list, false);
}

void ScanForDisks(mach_port_t masterPort, IOObjectList& list) {
    ScanForAuthoringDevices(masterPort, list, true);
}

// Tapes are matched by the general peripheral class and then sorted out by device type, not by the
// authoring category used for recorders and disks.
void ScanForTapes(mach_port_t masterPort, IOObjectList& list) {
    io_iterator_t iterator = nullptr;
    if (IOServiceGetMatchingServices(masterPort, IOServiceMatching(kIOSCSIPeripheralDeviceNubClass),
                                     &iterator) != kIOReturnSuccess)
        return;
    while (io_object_t service = IOIteratorNext(iterator)) {
        if (IsDeviceType1(service)) list.Add(service);
        IOObjectRelease(service);
    }
    IOObjectRelease(iterator);
}

long XDeviceSupport::Scan(bool withTapes, bool withDisks) {
    mach_port_t masterPort = MACH_PORT_NULL;
    IOObjectList list;
    if (IOMasterPort(MACH_PORT_NULL, &masterPort) == kIOReturnSuccess && masterPort != MACH_PORT_NULL) {
        // Recorders first: the slots are filled in this order.
        ScanForRecorders(masterPort, list);
        // Devices of a kind not asked for are missing from the list, so SiftList removes the ones
        // an earlier scan had added.
        if (withTapes) ScanForTapes(masterPort, list);
        if (withDisks) ScanForDisks(masterPort, list);
    }
    return SiftList(list);
}

// Holds the lock from the comparison to the count, except while a removal or addition waits for a
// running command. Removals come first so that the slots they free can take the new devices.
long XDeviceSupport::SiftList(IOObjectList& list) {
    std::unique_lock<std::mutex> lock(DeviceTableLock());
    tXDeviceInfo* slots = SlotsLocked();
    IOObjectList gone;
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && !list.Contains(slots[i].service)) gone.Add(slots[i].service);
    SiftContext context{&lock, &list};
    gone.Apply(RemoveIfPresentApplier, &context);
    list.Apply(AddIfNotPresentApplier, &context);
    return CountArrayLocked();
}

void XDeviceSupport::RemoveIfPresentApplier(io_object_t object, void* context) {
    auto* sift = static_cast<SiftContext*>(context);
    tXDeviceInfo* slots = SlotsLocked();
    // Finds the slot again by object rather than by a remembered index, because an earlier removal
    // may have waited and let the table change.
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && IOObjectIsEqualTo(slots[i].service, object)) {
            RemoveFromArrayLocked(*sift->lock, i);
            return;
        }
}

void XDeviceSupport::AddIfNotPresentApplier(io_object_t object, void* context) {
    auto* sift = static_cast<SiftContext*>(context);
    tXDeviceInfo* slots = SlotsLocked();
    // An object already in the table is left alone, open or not, so a repeated scan does not
    // disturb devices in use. A new object may still match an occupied slot by GUID in
    // AddToArrayLocked.
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && IOObjectIsEqualTo(slots[i].service, object)) return;
    char identifier[kInstanceIdentifierSize];
    AddToArrayLocked(*sift->lock, object, DetermineBusType(object), DetermineGUID(object, identifier));
}

void XDeviceSupport::AddToArray(io_service_t service, long busType, char* identifier) {
    std::unique_lock<std::mutex> lock(DeviceTableLock());
    AddToArrayLocked(lock, service, busType, identifier);
}

void XDeviceSupport::RemoveFromArray(long id) {
    std::unique_lock<std::mutex> lock(DeviceTableLock());
    tXDeviceInfo* slots = SlotsLocked();
    // A reference that no slot carries, 0 included, does nothing.
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && slots[i].generation == UInt32(id)) {
            RemoveFromArrayLocked(lock, i);
            return;
        }
}

bool XDeviceSupport::IDMatchesObject(long id, io_object_t object) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    tXDeviceInfo* slots = SlotsLocked();
    for (long i = 0; i < kDeviceSlots; ++i)
        if (slots[i].generation && slots[i].generation == UInt32(id))
            return slots[i].service && IOObjectIsEqualTo(slots[i].service, object);
    return false;
}

bool XDeviceSupport::GetDevice(io_object_t object, long* id) {
    // Retained so that the loop can release each entry in the same way, the caller's object
    // included. The walk lets an object below a device, such as its medium, lead to that device.
    // *id is written only on success.
    IOObjectRetain(object);
    io_registry_entry_t entry = object;
    while (entry) {
        DeviceRef found = 0;
        {
            // The lock covers only the table search and is dropped before the registry calls that
            // step to the parent.
            std::lock_guard<std::mutex> hold(DeviceTableLock());
            tXDeviceInfo* slots = SlotsLocked();
            for (long i = 0; i < kDeviceSlots && !found; ++i)
                if (slots[i].generation && slots[i].service && IOObjectIsEqualTo(slots[i].service, entry))
                    found = slots[i].generation;
        }
        if (found) {
            IOObjectRelease(entry);
            *id = long(found);
            return true;
        }
        io_registry_entry_t parent = nullptr;
        IORegistryEntryGetParentEntry(entry, kIOServicePlane, &parent);
        IOObjectRelease(entry);
        entry = parent;
    }
    return false;
}
