// Holds the recorder's device open for shared use while a write is set up,
// once its identification string could be read. A device that cannot be
// opened or identified, or whose disc is mounted, stops the write: message
// (8101, 39), then the silent code 1.
#pragma once

#include "src/recording/devices/DeviceTypes.h"


class StAcquireDeviceWithMessage {
public:
    explicit StAcquireDeviceWithMessage(DeviceRef device);
    ~StAcquireDeviceWithMessage();
    StAcquireDeviceWithMessage(const StAcquireDeviceWithMessage&) = delete;
    StAcquireDeviceWithMessage& operator=(const StAcquireDeviceWithMessage&) = delete;

    static constexpr short kMessageList = 8101;
    static constexpr short kMessageItem = 39;

private:
    [[noreturn]] static void Refuse();

    DeviceRef fDevice;
};
