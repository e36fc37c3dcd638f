// The device registry as the recording code queries it: registry objects with
// a class, a parent and properties, matching, iterators, and the source the
// objects come from (udev and the emulated recorders in the program; a fake
// in tests).
#pragma once

#include "iokit/IOKitErrors.h"
#include "iokit/SCSIChannel.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using mach_port_t = UInt32;
inline constexpr mach_port_t MACH_PORT_NULL = 0;
inline constexpr mach_port_t kIOMasterPortDefault = 1;
inline constexpr const char* kIOServicePlane = "IOService";

// Reference-counted base of registry objects and iterators.
class IOObject {
public:
    IOObject() = default;
    IOObject(const IOObject&) = delete;
    IOObject& operator=(const IOObject&) = delete;
    virtual ~IOObject() = default;
    void Retain() { fRefs.fetch_add(1, std::memory_order_relaxed); }
    void Release() {
        if (fRefs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }

private:
    std::atomic<int> fRefs{1};
};

using io_object_t = IOObject*;
using io_service_t = io_object_t;
using io_registry_entry_t = io_object_t;
using io_iterator_t = io_object_t;

// One device or bus node. Made by a registry source; read-only afterwards.
class IORegistryObject : public IOObject {
public:
    IORegistryObject(std::string path, std::string className, IORegistryObject* parent);
    ~IORegistryObject() override;

    const std::string& Path() const { return fPath; }
    const std::string& ClassName() const { return fClassName; }
    IORegistryObject* Parent() const { return fParent; }

    std::map<std::string, std::string> stringProperties;
    std::map<std::string, SInt64> numberProperties;
    std::map<std::string, std::vector<UInt8>> dataProperties;
    // What device interfaces open; absent for bus nodes.
    std::shared_ptr<SCSIDeviceBackend> backend;
    // What lies below a device (its block-storage driver, the medium in it)
    // comes and goes while the program runs, so children are listed when
    // asked for: each is new, retained for the caller, with this as parent.
    std::function<void(IORegistryObject& self, std::vector<io_object_t>& children)> listChildren;
    // The few properties a client may set act on the device at once (the
    // tray state opens or closes a tray); absent where none can be set.
    std::function<IOReturn(const std::string& key, bool value)> setBoolProperty;

private:
    std::string fPath;
    std::string fClassName;
    IORegistryObject* fParent;
};

// Where registry objects come from.
class IORegistrySource {
public:
    virtual ~IORegistrySource() = default;
    // The device services now present, each retained for the caller.
    virtual void CopyServices(std::vector<io_object_t>& services) = 0;
    // A descriptor that turns readable when devices change; -1 when the source
    // reports no changes.
    virtual int ChangeDescriptor() = 0;
    // Consumes the pending change reports; true when there were any.
    virtual bool DrainChanges() = 0;
};

// Tests install their own source; nullptr puts the system one back (udev and
// the emulated recorders of the settings file), made on first use.
void IORegistrySetSource(std::shared_ptr<IORegistrySource> source);
std::shared_ptr<IORegistrySource> IORegistryCurrentSource();

IOReturn IOMasterPort(mach_port_t bootstrapPort, mach_port_t* masterPort);
void IOObjectRetain(io_object_t object);
void IOObjectRelease(io_object_t object);
// The same object, or two objects for the same registry path.
bool IOObjectIsEqualTo(io_object_t a, io_object_t b);
// Of the class or of a class derived from it (the block-storage drivers of
// CDs and DVDs are block-storage drivers).
bool IOObjectConformsTo(io_object_t object, const char* className);
// The parent in the service plane, retained for the caller.
IOReturn IORegistryEntryGetParentEntry(io_registry_entry_t entry, const char* plane,
                                       io_registry_entry_t* parent);
// Iterators over an entry's children; with kIORegistryIterateRecursively
// over all its descendants (depth first, each before its own children); with
// kIORegistryIterateParents as well over its ancestors, nearest first.
inline constexpr UInt32 kIORegistryIterateRecursively = 1;
inline constexpr UInt32 kIORegistryIterateParents = 2;
IOReturn IORegistryEntryGetChildIterator(io_registry_entry_t entry, const char* plane,
                                         io_iterator_t* iterator);
IOReturn IORegistryEntryCreateIterator(io_registry_entry_t entry, const char* plane, UInt32 options,
                                       io_iterator_t* iterator);
// Registry objects here are complete when made: there is never anything to
// wait for.
struct mach_timespec_t {
    UInt32 tv_sec;
    SInt32 tv_nsec;
};
IOReturn IOServiceWaitQuiet(io_service_t service, const mach_timespec_t* waitTime);
bool IORegistryEntryGetDataProperty(io_registry_entry_t entry, const char* key, std::vector<UInt8>& value);
bool IORegistryEntryGetNumberProperty(io_registry_entry_t entry, const char* key, SInt64& value);
bool IORegistryEntryGetStringProperty(io_registry_entry_t entry, const char* key, std::string& value);
// kIOReturnUnsupported where the entry takes no such property.
IOReturn IORegistryEntrySetBoolProperty(io_registry_entry_t entry, const char* key, bool value);
// The backend of a device service, or null.
std::shared_ptr<SCSIDeviceBackend> IOServiceGetBackend(io_service_t service);

// What a service must be to match: of a class (empty: any) and having every
// listed string property with the given value.
struct IOMatchingDictionary {
    std::string className;
    std::map<std::string, std::string> propertyMatch;
};
IOMatchingDictionary IOServiceMatching(const char* className);
bool IOServiceMatches(io_service_t service, const IOMatchingDictionary& matching);

IOReturn IOServiceGetMatchingServices(mach_port_t masterPort, const IOMatchingDictionary& matching,
                                      io_iterator_t* iterator);
// The next object, retained for the caller; null at the end.
io_object_t IOIteratorNext(io_iterator_t iterator);
void IOIteratorReset(io_iterator_t iterator);
bool IOIteratorIsValid(io_iterator_t iterator);
// An iterator over the given objects (retained by the iterator).
io_iterator_t IOIteratorCreateWithObjects(const std::vector<io_object_t>& objects);
