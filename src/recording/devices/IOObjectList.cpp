/*
 * Keeps registry objects in insertion order, pairing the reference each Add takes with a release
 * in the destructor. Add does not look for duplicates, so an object added twice is held, visited
 * and released twice.
 */
#include "src/recording/devices/IOObjectList.h"

IOObjectList::~IOObjectList() {
    for (io_object_t object : fObjects)
        IOObjectRelease(object);
}

void IOObjectList::Add(io_object_t object) {
    IOObjectRetain(object);
    fObjects.push_back(object);
}

bool IOObjectList::Contains(io_object_t object) const {
    for (io_object_t element : fObjects)
        if (IOObjectIsEqualTo(element, object)) return true;
    return false;
}

void IOObjectList::Apply(void (*function)(io_object_t object, void* context), void* context) const {
    // A copy, so that the function may change the list's neighbours freely.
    std::vector<io_object_t> objects = fObjects;
    for (io_object_t object : objects)
        function(object, context);
}
