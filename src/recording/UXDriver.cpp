/*
 * Finds objects in the I/O Registry's service plane, above all block storage drivers. A search
 * waits for its starting object to go quiet, then walks an iterator to the first match. The match
 * comes back retained, so the caller must release it; null means that nothing matched or that no
 * iterator could be made.
 */
#include "src/recording/UXDriver.h"

#include "iokit/BlockStorage.h"

namespace {

// Calls test on each object of the iterator until it answers true; that
// object is returned, retained, and the iterator released.
template <class Test> io_object_t FirstOf(io_iterator_t iterator, Test test) {
    io_object_t found = nullptr;
    while (!found) {
        io_object_t object = IOIteratorNext(iterator);
        if (!object) break;
        if (test(object))
            found = object;
        else
            IOObjectRelease(object);
    }
    IOObjectRelease(iterator);
    return found;
}

} // namespace

io_object_t UXDriver::SearchFor(io_object_t object, const char* className, UInt32 options) {
    IOServiceWaitQuiet(object, nullptr);
    io_iterator_t iterator = nullptr;
    if (IORegistryEntryCreateIterator(object, kIOServicePlane, options, &iterator) != kIOReturnSuccess)
        return nullptr;
    return FirstOf(iterator, [className](io_object_t candidate) { return IOObjectConformsTo(candidate, className); });
}

// Accepts a block storage driver only with no other such driver below it and no media object above
// it. In a chain of driver, media, driver neither passes: the first fails the search downwards,
// the second the one upwards.
bool UXDriver::IsDriverObject(io_object_t object) {
    if (!IOObjectConformsTo(object, kIOBlockStorageDriverClass)) return false;
    for (auto [className, options] :
         {std::pair{kIOBlockStorageDriverClass, kIORegistryIterateRecursively},
          std::pair{kIOMediaClass, kIORegistryIterateRecursively | kIORegistryIterateParents}}) {
        if (io_object_t found = SearchFor(object, className, options)) {
            IOObjectRelease(found);
            return false;
        }
    }
    return true;
}

io_object_t UXDriver::GetDriverChildOf(io_object_t object) {
    IOServiceWaitQuiet(object, nullptr);
    io_iterator_t iterator = nullptr;
    if (IORegistryEntryCreateIterator(object, kIOServicePlane, kIORegistryIterateRecursively, &iterator) !=
        kIOReturnSuccess)
        return nullptr;
    return FirstOf(iterator, IsDriverObject);
}
