/*
 * Implements a reference-counted device tree over a replaceable source. A caller gets the master
 * port, asks for matching services, steps through an iterator, and reads properties or walks to
 * parents and children. Children hold their parents, while a node's listing callback supplies its
 * children when asked, so two walks may give different objects for one place and paths decide
 * equality. Entries and iterators share one handle type, so functions test which kind they were
 * given. Objects returned through iterators and out parameters carry a reference the caller must
 * release.
 */
#include "iokit/IORegistry.h"

#include "iokit/SystemRegistrySource.h"

#include <mutex>

namespace {

std::mutex gSourceLock;
std::shared_ptr<IORegistrySource> gSource;

// Holds a fixed list with its own reference to each object, so the caller may release its
// references once the iterator exists.
class IOIterator : public IOObject {
public:
    explicit IOIterator(const std::vector<io_object_t>& objects) : fObjects(objects) {
        for (io_object_t object : fObjects)
            object->Retain();
    }
    ~IOIterator() override {
        for (io_object_t object : fObjects)
            object->Release();
    }
    // Each object comes with a new reference for the caller; null marks the end, and Reset starts
    // the same list again.
    io_object_t Next() {
        if (fNext >= fObjects.size()) return nullptr;
        io_object_t object = fObjects[fNext++];
        object->Retain();
        return object;
    }
    void Reset() { fNext = 0; }

private:
    std::vector<io_object_t> fObjects;
    std::size_t fNext = 0;
};

// Null for a null handle and for an iterator, so callers need one check for both.
IORegistryObject* AsEntry(io_object_t object) {
    return dynamic_cast<IORegistryObject*>(object);
}

// The classes that derive from another, as far as the program asks.
const std::map<std::string, std::string> kSuperclasses = {
    {"IOCDBlockStorageDriver", "IOBlockStorageDriver"},
    {"IODVDBlockStorageDriver", "IOCDBlockStorageDriver"},
};

void CopyChildren(IORegistryObject& entry, std::vector<io_object_t>& children) {
    if (entry.listChildren) entry.listChildren(entry, children);
}

// Lists depth first, each child before what lies below it: services, driver, then medium for an
// emulated drive. The references made by the listing pass to the descendants list, so nothing is
// released here.
void CopyDescendants(IORegistryObject& entry, std::vector<io_object_t>& descendants) {
    std::vector<io_object_t> children;
    CopyChildren(entry, children);
    for (io_object_t child : children) {
        descendants.push_back(child);
        if (IORegistryObject* below = AsEntry(child)) CopyDescendants(*below, descendants);
    }
}

// Hands the objects to a new iterator, which keeps its own references.
io_iterator_t IteratorTakingObjects(std::vector<io_object_t>& objects) {
    io_iterator_t iterator = IOIteratorCreateWithObjects(objects);
    for (io_object_t object : objects)
        object->Release();
    return iterator;
}

} // namespace

IORegistryObject::IORegistryObject(std::string path, std::string className, IORegistryObject* parent)
    : fPath(std::move(path)), fClassName(std::move(className)), fParent(parent) {
    // The parent, and through it the whole chain above, stays valid for as long as this node is
    // held.
    if (fParent) fParent->Retain();
}

IORegistryObject::~IORegistryObject() {
    if (fParent) fParent->Release();
}

void IORegistrySetSource(std::shared_ptr<IORegistrySource> source) {
    std::lock_guard<std::mutex> hold(gSourceLock);
    gSource = std::move(source);
}

std::shared_ptr<IORegistrySource> IORegistryCurrentSource() {
    std::lock_guard<std::mutex> hold(gSourceLock);
    // Made on first use, under the lock so that two threads cannot both make one.
    // MakeSystemRegistrySource must not ask for the current source itself, as the lock is not
    // recursive.
    if (!gSource) gSource = MakeSystemRegistrySource();
    return gSource;
}

IOReturn IOMasterPort(mach_port_t, mach_port_t* masterPort) {
    *masterPort = IORegistryCurrentSource() ? kIOMasterPortDefault : MACH_PORT_NULL;
    return *masterPort ? kIOReturnSuccess : kIOReturnNoDevice;
}

void IOObjectRetain(io_object_t object) {
    if (object) object->Retain();
}

void IOObjectRelease(io_object_t object) {
    if (object) object->Release();
}

// The same path means the same device, even for objects from separate listings. An iterator is
// equal only to itself, and two nulls are equal.
bool IOObjectIsEqualTo(io_object_t a, io_object_t b) {
    if (a == b) return true;
    IORegistryObject* left = AsEntry(a);
    IORegistryObject* right = AsEntry(b);
    return left && right && left->Path() == right->Path();
}

IOReturn IORegistryEntrySetBoolProperty(io_registry_entry_t entry, const char* key, bool value) {
    IORegistryObject* self = AsEntry(entry);
    if (!self || !self->setBoolProperty) return kIOReturnUnsupported;
    return self->setBoolProperty(key, value);
}

bool IOObjectConformsTo(io_object_t object, const char* className) {
    IORegistryObject* entry = AsEntry(object);
    if (!entry) return false;
    // Climbs the superclass table until a name fits or has no entry: a DVD driver conforms to its
    // own class, then the CD driver, then the block storage driver.
    for (std::string name = entry->ClassName();;) {
        if (name == className) return true;
        auto super = kSuperclasses.find(name);
        if (super == kSuperclasses.end()) return false;
        name = super->second;
    }
}

IOReturn IORegistryEntryGetParentEntry(io_registry_entry_t entry, const char*, io_registry_entry_t* parent) {
    IORegistryObject* self = AsEntry(entry);
    *parent = self ? self->Parent() : nullptr;
    if (!*parent) return kIOReturnNoDevice;
    (*parent)->Retain();
    return kIOReturnSuccess;
}

IOReturn IORegistryEntryGetChildIterator(io_registry_entry_t entry, const char* plane,
                                         io_iterator_t* iterator) {
    return IORegistryEntryCreateIterator(entry, plane, 0, iterator);
}

IOReturn IORegistryEntryCreateIterator(io_registry_entry_t entry, const char*, UInt32 options,
                                       io_iterator_t* iterator) {
    *iterator = nullptr;
    IORegistryObject* self = AsEntry(entry);
    if (!self) return kIOReturnBadArgument;
    std::vector<io_object_t> objects;
    if (options & kIORegistryIterateParents) {
        // Nearest parent first; without the recursive flag the loop stops after one. Each parent
        // is retained because IteratorTakingObjects drops one reference per object.
        for (IORegistryObject* up = self->Parent(); up; up = up->Parent()) {
            up->Retain();
            objects.push_back(up);
            if (!(options & kIORegistryIterateRecursively)) break;
        }
    } else if (options & kIORegistryIterateRecursively) {
        CopyDescendants(*self, objects);
    } else {
        CopyChildren(*self, objects);
    }
    *iterator = IteratorTakingObjects(objects);
    return kIOReturnSuccess;
}

// Nothing is waited for and the timeout is unused; an entry counts as quiet at once.
IOReturn IOServiceWaitQuiet(io_service_t service, const mach_timespec_t*) {
    return AsEntry(service) ? kIOReturnSuccess : kIOReturnBadArgument;
}

// Data, numbers and strings sit in separate maps, so a key stored as another type is not found
// here. On false the value is left untouched.
bool IORegistryEntryGetDataProperty(io_registry_entry_t entry, const char* key, std::vector<UInt8>& value) {
    IORegistryObject* self = AsEntry(entry);
    if (!self) return false;
    auto found = self->dataProperties.find(key);
    if (found == self->dataProperties.end()) return false;
    value = found->second;
    return true;
}

bool IORegistryEntryGetNumberProperty(io_registry_entry_t entry, const char* key, SInt64& value) {
    IORegistryObject* self = AsEntry(entry);
    if (!self) return false;
    auto found = self->numberProperties.find(key);
    if (found == self->numberProperties.end()) return false;
    value = found->second;
    return true;
}

bool IORegistryEntryGetStringProperty(io_registry_entry_t entry, const char* key, std::string& value) {
    IORegistryObject* self = AsEntry(entry);
    if (!self) return false;
    auto found = self->stringProperties.find(key);
    if (found == self->stringProperties.end()) return false;
    value = found->second;
    return true;
}

std::shared_ptr<SCSIDeviceBackend> IOServiceGetBackend(io_service_t service) {
    IORegistryObject* self = AsEntry(service);
    return self ? self->backend : nullptr;
}

IOMatchingDictionary IOServiceMatching(const char* className) {
    IOMatchingDictionary matching;
    matching.className = className;
    return matching;
}

// An empty class name fits any entry. The listed properties must all be present as strings with
// equal values; one miss rejects the service.
bool IOServiceMatches(io_service_t service, const IOMatchingDictionary& matching) {
    IORegistryObject* self = AsEntry(service);
    if (!self || (!matching.className.empty() && !IOObjectConformsTo(self, matching.className.c_str())))
        return false;
    for (const auto& [key, value] : matching.propertyMatch) {
        auto found = self->stringProperties.find(key);
        if (found == self->stringProperties.end() || found->second != value) return false;
    }
    return true;
}

IOReturn IOServiceGetMatchingServices(mach_port_t masterPort, const IOMatchingDictionary& matching,
                                      io_iterator_t* iterator) {
    *iterator = nullptr;
    std::shared_ptr<IORegistrySource> source = IORegistryCurrentSource();
    if (masterPort == MACH_PORT_NULL || !source) return kIOReturnNoDevice;
    std::vector<io_object_t> services;
    source->CopyServices(services);
    std::vector<io_object_t> matched;
    for (io_object_t service : services)
        if (IOServiceMatches(service, matching)) matched.push_back(service);
    *iterator = IOIteratorCreateWithObjects(matched);
    // The iterator now has its own references, so those from CopyServices are dropped for matches
    // and others alike. Releasing earlier could destroy objects still to be listed.
    for (io_object_t service : services)
        service->Release();
    return kIOReturnSuccess;
}

io_object_t IOIteratorNext(io_iterator_t iterator) {
    auto* self = dynamic_cast<IOIterator*>(iterator);
    return self ? self->Next() : nullptr;
}

void IOIteratorReset(io_iterator_t iterator) {
    if (auto* self = dynamic_cast<IOIterator*>(iterator)) self->Reset();
}

// A snapshot never goes stale under its reader.
bool IOIteratorIsValid(io_iterator_t iterator) {
    return dynamic_cast<IOIterator*>(iterator) != nullptr;
}

// The caller owns the new iterator and gives it up with IOObjectRelease.
io_iterator_t IOIteratorCreateWithObjects(const std::vector<io_object_t>& objects) {
    return new IOIterator(objects);
}
