/*
 * Finds arrivals and removals by comparing snapshots: each registration keeps the services that
 * matched last time, and a dispatch lists them again and reports the difference. The caller waits
 * on the descriptor and then dispatches, and callbacks run inside that call. The port keeps the
 * source it was created with, even if the registry is later given another. A snapshot owns a
 * reference to each of its services, released when the snapshot is replaced or the port is
 * destroyed.
 */
#include "iokit/IONotificationPort.h"

#include <cstring>
#include <memory>

namespace {

struct Registration {
    bool firstMatch;
    IOMatchingDictionary matching;
    IOServiceMatchingCallback callback;
    void* refCon;
    // The matching services as last seen, retained.
    std::vector<io_object_t> known;
};

// Compares by registry path as well as address, since a source may build new objects for the same
// device on each listing.
bool ListHas(const std::vector<io_object_t>& list, io_object_t object) {
    for (io_object_t item : list)
        if (IOObjectIsEqualTo(item, object)) return true;
    return false;
}

void ReleaseAll(std::vector<io_object_t>& list) {
    for (io_object_t object : list)
        IOObjectRelease(object);
    list.clear();
}

// CopyServices hands over a reference per service: those of matches pass on to the caller, the
// others are released here.
std::vector<io_object_t> MatchingNow(IORegistrySource& source, const IOMatchingDictionary& matching) {
    std::vector<io_object_t> services;
    source.CopyServices(services);
    std::vector<io_object_t> matched;
    for (io_object_t service : services) {
        if (IOServiceMatches(service, matching))
            matched.push_back(service);
        else
            IOObjectRelease(service);
    }
    return matched;
}

} // namespace

class IONotificationPort {
public:
    explicit IONotificationPort(std::shared_ptr<IORegistrySource> source) : fSource(std::move(source)) {}
    ~IONotificationPort() {
        for (Registration& registration : fRegistrations)
            ReleaseAll(registration.known);
    }

    IOReturn Add(bool firstMatch, const IOMatchingDictionary& matching, IOServiceMatchingCallback callback,
                 void* refCon, io_iterator_t* notification) {
        // The snapshot is taken at registration, so services already present are not later
        // reported as arrivals.
        Registration registration{firstMatch, matching, callback, refCon, MatchingNow(*fSource, matching)};
        std::vector<io_object_t> initial;
        // A termination registration starts with an empty iterator; its present services are only
        // remembered.
        if (firstMatch) initial = registration.known;
        *notification = IOIteratorCreateWithObjects(initial);
        fRegistrations.push_back(std::move(registration));
        return kIOReturnSuccess;
    }

    int Descriptor() const { return fSource->ChangeDescriptor(); }

    void Dispatch() {
        if (!fSource->DrainChanges()) return;
        for (Registration& registration : fRegistrations)
            Notify(registration);
    }

private:
    void Notify(Registration& registration) {
        std::vector<io_object_t> now = MatchingNow(*fSource, registration.matching);
        std::vector<io_object_t> changed;
        // Arrivals are in the new list but not the old, removals the reverse. With A and B known
        // and B and C present now, a first-match registration reports C and a termination
        // registration A.
        const std::vector<io_object_t>& from = registration.firstMatch ? now : registration.known;
        const std::vector<io_object_t>& against = registration.firstMatch ? registration.known : now;
        for (io_object_t object : from)
            if (!ListHas(against, object)) changed.push_back(object);
        if (!changed.empty()) {
            io_iterator_t iterator = IOIteratorCreateWithObjects(changed);
            registration.callback(registration.refCon, iterator);
            IOObjectRelease(iterator);
        }
        // Released only after the iterator is made, because for removals the changed list borrows
        // its pointers from here.
        ReleaseAll(registration.known);
        registration.known = std::move(now);
    }

    std::shared_ptr<IORegistrySource> fSource;
    std::vector<Registration> fRegistrations;
};

IONotificationPortRef IONotificationPortCreate(mach_port_t masterPort) {
    std::shared_ptr<IORegistrySource> source = IORegistryCurrentSource();
    if (masterPort == MACH_PORT_NULL || !source) return nullptr;
    return new IONotificationPort(std::move(source));
}

void IONotificationPortDestroy(IONotificationPortRef port) {
    delete port;
}

int IONotificationPortGetFileDescriptor(IONotificationPortRef port) {
    return port ? port->Descriptor() : -1;
}

void IONotificationPortDispatch(IONotificationPortRef port) {
    if (port) port->Dispatch();
}

IOReturn IOServiceAddMatchingNotification(IONotificationPortRef port, const char* notificationType,
                                          const IOMatchingDictionary& matching,
                                          IOServiceMatchingCallback callback, void* refCon,
                                          io_iterator_t* notification) {
    *notification = nullptr;
    bool firstMatch = std::strcmp(notificationType, kIOFirstMatchNotification) == 0;
    if (!port || !callback || (!firstMatch && std::strcmp(notificationType, kIOTerminatedNotification) != 0))
        return kIOReturnBadArgument;
    return port->Add(firstMatch, matching, callback, refCon, notification);
}
