// The ten device slots and the execution of one command on a device, shared
// (the device is open) or exclusive (the device is acquired).
//
// One lock guards the slots, the generation counter and the sense cache. A
// command in flight pins its slot: the interfaces it runs on stay alive until
// it ends, and scanning waits for it before it empties or refills the slot.
#pragma once

#include "iokit/IORegistry.h"
#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/tKavorUserClientExecuteCDB.h"

#include <condition_variable>
#include <memory>
#include <mutex>

class IOCFPlugInInterface;
class MMCDeviceInterface;
class SCSITaskDeviceInterface;
class SCSITask;
class IOObjectList;

inline constexpr int kDeviceSlots = 10;
inline constexpr int kInstanceIdentifierSize = 12;

// Bus types stored in a slot.
enum { kBusSCSI = 0, kBusATA = 1, kBusUSB = 3, kBusFireWire = 5, kBusEmulated = 6, kBusUnknown = -1 };

struct tXDeviceInfo {
    UInt32 generation = 0;
    UInt8 identifier[kInstanceIdentifierSize] = {};
    SInt32 busType = kBusUnknown;
    io_service_t service = nullptr;
    std::shared_ptr<MMCDeviceInterface> mmcInterface;
    std::shared_ptr<SCSITaskDeviceInterface> taskInterface;
    std::shared_ptr<SCSITask> task;
    // Serialises the commands that run through the task.
    std::shared_ptr<std::mutex> taskLock;
    SInt32 openCount = 0;
    SInt32 acquireCount = 0;
    UInt32 tape = 0;
    std::shared_ptr<IOCFPlugInInterface> plugIn;
    // Commands running on the slot now.
    SInt32 inFlight = 0;
};

// The lock of the slots, the generation counter and the sense cache, and the
// condition that a slot's last command ended.
std::mutex& DeviceTableLock();
std::condition_variable& DeviceTableIdle();

class XDeviceSupport {
public:
    enum ENextBehaviour { kWrap = 0, kStopAtEnd = 1 };

    static OSStatus Open(long id);
    static OSStatus Close(long id);
    static OSStatus Acquire(long id);
    static OSStatus Release(long id);

    static OSStatus ExecuteParam(tKavorUserClientExecuteCDB& record, long id);
    // Both run on a copy of the slot taken when the command started.
    static OSStatus ExecuteExclusive(tKavorUserClientExecuteCDB& record, tXDeviceInfo* slot);
    static OSStatus ExecuteNonExclusive(tKavorUserClientExecuteCDB& record, tXDeviceInfo* slot);
    static OSStatus AllowMediaRemoval(tXDeviceInfo* slot);

    static SInt32 GetBusType(long id);
    // The slot's device service, retained for the caller; null without a slot.
    static io_service_t GetObject(long id);
    static DeviceRef Next(long id, ENextBehaviour behaviour);

    // Scanning (XDeviceScan.cpp).
    static long Scan(bool withTapes, bool withDisks = false);
    static long SiftList(IOObjectList& list);
    static void AddToArray(io_service_t service, long busType, char* identifier);
    static void RemoveFromArray(long id);
    static void AddIfNotPresentApplier(io_object_t object, void* context);
    static void RemoveIfPresentApplier(io_object_t object, void* context);
    static bool GetDevice(io_object_t object, long* id);
    static bool IDMatchesObject(long id, io_object_t object);
};

// Executes one command record: REQUEST SENSE from the sense cache, anything
// else on the device, opened for the command. Answers the folded error, or
// the command's SCSI status.
SInt32 DoXAction(DeviceRef device, tKavorUserClientExecuteCDB* record);
// Folds any value outside 0..0x3FFF into a negative 16-bit code.
SInt32 CoerceStatus(long status);

// These read the slots under the device table's lock. GetXDeviceInfo answers
// a copy of the slot (generation 0 without one).
tXDeviceInfo GetXDeviceInfo(long id);
long GetSlotWithID(long id);
long FirstAvailableSlot();
long CountArray();
UInt32 NextGeneration();
DeviceRef GetIDOfNextOccupiedSlot(long index, XDeviceSupport::ENextBehaviour behaviour);
// Sets the generation counter (the next generation is one above it), so that
// tests can reach the wrap.
void SetGenerationCounter(UInt32 value);

// Scanning helpers.
long SlotGivenGUID(const char* identifier);
long SlotGivenObject(io_service_t service);
bool IsDeviceType1(io_service_t service);
// A direct-access or optical-memory device: a disk, not a recorder.
bool IsDiskDevice(io_service_t service);
long DetermineBusType(io_service_t service);
char* DetermineGUID(io_service_t service, char* out);
void ScanForRecorders(mach_port_t masterPort, IOObjectList& list);
void ScanForTapes(mach_port_t masterPort, IOObjectList& list);
void ScanForDisks(mach_port_t masterPort, IOObjectList& list);
