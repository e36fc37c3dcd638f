// A source drive: the system's block-storage driver of a CD or DVD drive (a
// recorder's included), passed around by value. An empty handle stands for
// no driver and answers every question without failing.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class XDriver;

class TDriver {
public:
    TDriver() = default;
    TDriver(const TDriver& other);
    TDriver& operator=(const TDriver& other);
    ~TDriver();

    // Equal when both hold the same driver, or neither holds one.
    bool operator==(const TDriver& other) const;
    bool IsEmpty() const;

    // The driver the system runs for a device of the device layer; the
    // handle is empty when it has none (an emulated recorder, a tape).
    void GetDeviceDriver(const DeviceRef& device);
    // Whether the driver belongs to one of the scanned devices, and which.
    bool IsDeviceDriver(DeviceRef* device) const;

private:
    void Hold(XDriver* driver);

    XDriver* fDriver = nullptr;
};
