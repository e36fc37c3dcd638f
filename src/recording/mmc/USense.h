// The sense of the last failed command per device, kept for the REQUEST
// SENSE that callers send next (three devices at a time).
#pragma once

#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/devices/tKavorUserClientExecuteCDB.h"

class USense {
public:
    static void Init();
    // Stores the record's sense for the device (after CHECK CONDITION).
    static SInt32 Update(DeviceRef& device, const tKavorUserClientExecuteCDB* record);
    // Answers a REQUEST SENSE record from the stored sense; -1 for any other
    // record.
    static SInt32 Retrieve(DeviceRef& device, tKavorUserClientExecuteCDB* record);

private:
    // Index of the entry for the device: its own, else a free one, else the
    // oldest. The device table's lock is held.
    static int FindSlot(DeviceRef device);
};
