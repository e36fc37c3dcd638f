#include "src/recording/devices/UXDriver.h"

#include "iokit/BlockStorage.h"

namespace {

// The first object of the walk from object (options as for
// IORegistryEntryCreateIterator) that passes test, retained; null when none.
template <class Test> io_object_t FirstOf(io_object_t object, UInt32 options, Test test) {
    IOServiceWaitQuiet(object, nullptr);
    io_iterator_t iterator = nullptr;
    if (IORegistryEntryCreateIterator(object, kIOServicePlane, options, &iterator) != kIOReturnSuccess)
        return nullptr;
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

bool UXDriver::IsDriverObject(io_object_t object) {
    return IOObjectConformsTo(object, kIOBlockStorageDriverClass) &&
           !Has(object, kIOBlockStorageDriverClass, kIORegistryIterateRecursively) &&
           !Has(object, kIOMediaClass, kIORegistryIterateRecursively | kIORegistryIterateParents);
}

io_object_t UXDriver::GetDriverChildOf(io_object_t object) {
    return FirstOf(object, kIORegistryIterateRecursively, IsDriverObject);
}
