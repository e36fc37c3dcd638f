// An ordered list of registry objects; it holds one reference per element
// and counts two elements equal when the registry says they are.
#pragma once

#include "iokit/IORegistry.h"

#include <vector>

class IOObjectList {
public:
    IOObjectList() = default;
    IOObjectList(const IOObjectList&) = delete;
    IOObjectList& operator=(const IOObjectList&) = delete;
    ~IOObjectList();

    // Appends the object, taking a reference of its own.
    void Add(io_object_t object);
    bool Contains(io_object_t object) const;
    void Apply(void (*function)(io_object_t object, void* context), void* context) const;
    std::size_t Count() const { return fObjects.size(); }

private:
    std::vector<io_object_t> fObjects;
};
