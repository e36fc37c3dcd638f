/*
 * Turns IOKit notices about recorders into events for the application. SetupNotifications
 * registers both callbacks on one port; when the event loop sees that port readable,
 * DispatchDeviceNotifications lets the callbacks run and note a change, then sends at most one
 * event to the receiver. Nothing reaches the application until a receiver has been installed.
 */
#include "src/recording/devices/DeviceNotifications.h"

#include "iokit/DeviceServices.h"

#include <atomic>

namespace {

std::atomic<DeviceEventReceiver> gReceiver{nullptr};
IONotificationPortRef gPort = nullptr;
io_iterator_t gMatchIterator = nullptr;
io_iterator_t gTerminateIterator = nullptr;
// Set by the callbacks of one dispatch: arrivals and removals reported
// together make one event.
bool gChangeSeen = false;

IOMatchingDictionary RecorderMatching() {
    IOMatchingDictionary matching;
    matching.propertyMatch[kIOPropertySCSITaskDeviceCategory] = kIOPropertySCSITaskAuthoringDevice;
    return matching;
}

// Each object an iterator yields is owned by the caller and has to be released; IOKit sends
// further notices only once the iterator is empty.
void Drain(io_iterator_t iterator) {
    while (io_object_t object = IOIteratorNext(iterator))
        IOObjectRelease(object);
}

} // namespace

void SetDeviceEventReceiver(DeviceEventReceiver receiver) {
    gReceiver.store(receiver);
}

bool SetupNotifications() {
    mach_port_t masterPort = MACH_PORT_NULL;
    if (IOMasterPort(MACH_PORT_NULL, &masterPort) != kIOReturnSuccess) return false;
    IONotificationPortRef port = IONotificationPortCreate(masterPort);
    if (!port) return false;
    IOMatchingDictionary matching = RecorderMatching();
    if (IOServiceAddMatchingNotification(port, kIOFirstMatchNotification, matching, MatchCallback, nullptr,
                                         &gMatchIterator) != kIOReturnSuccess) {
        IONotificationPortDestroy(port);
        return false;
    }
    // Recorders already present are taken here, so they cause no event.
    Drain(gMatchIterator);
    if (IOServiceAddMatchingNotification(port, kIOTerminatedNotification, matching, TerminateCallback,
                                         nullptr, &gTerminateIterator) == kIOReturnSuccess)
        Drain(gTerminateIterator);
    // Stored only after the arrival registration succeeded, so the port stays null after a
    // failure.
    gPort = port;
    return true;
}

IONotificationPortRef DeviceNotificationPort() {
    return gPort;
}

void DispatchDeviceNotifications() {
    gChangeSeen = false;
    IONotificationPortDispatch(gPort);
    if (gChangeSeen) SendNotificationToKavor(false);
    gChangeSeen = false;
}

void MatchCallback(void*, io_iterator_t iterator) {
    Drain(iterator);
    gChangeSeen = true;
}

void TerminateCallback(void*, io_iterator_t iterator) {
    Drain(iterator);
    gChangeSeen = true;
}

void SendNotificationToKavor(bool networkServiceGone) {
    // Loaded once, so the pointer tested is the one called even if another thread changes the
    // receiver.
    if (DeviceEventReceiver receiver = gReceiver.load())
        receiver(kKavorEventClass, networkServiceGone ? kNetworkRecorderGoneEvent : kDevicesChangedEvent);
}
