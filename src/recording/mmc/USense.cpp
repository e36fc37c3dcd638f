/*
 * Keeps the sense bytes of failed commands in a small table shared by all callers, so that a later
 * REQUEST SENSE can be answered from memory. Update files the bytes under their device and
 * Retrieve hands them out once. Both take the device table's lock before they call FindSlot, which
 * relies on it.
 */
#include "src/recording/mmc/USense.h"

#include "src/recording/devices/XDeviceSupport.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

constexpr int kSenseEntries = 3;
constexpr SInt32 kSenseBytes = 18;
constexpr UInt8 kRequestSense = 0x03;

struct SenseEntry {
    DeviceRef device = 0;
    bool held = false;
    UInt8 sense[kSenseBytes] = {};
    // Grows with each stored sense, so the smallest stamp marks the entry FindSlot gives up first.
    UInt32 stamp = 0;
};

SenseEntry gEntries[kSenseEntries];
UInt32 gStamp = 0;

} // namespace

void USense::Init() {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    for (SenseEntry& entry : gEntries)
        entry = SenseEntry();
}

// The device's own entry is sought through the whole table before a free one is taken, so no
// device gets two entries.
int USense::FindSlot(DeviceRef device) {
    for (int i = 0; i < kSenseEntries; ++i)
        if (gEntries[i].device == device) return i;
    for (int i = 0; i < kSenseEntries; ++i)
        if (gEntries[i].device == 0) return i;
    int oldest = 0;
    for (int i = 1; i < kSenseEntries; ++i)
        if (gEntries[i].stamp < gEntries[oldest].stamp) oldest = i;
    return oldest;
}

SInt32 USense::Update(DeviceRef& device, const tKavorUserClientExecuteCDB* record) {
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    SenseEntry& entry = gEntries[FindSlot(device)];
    if (record->senseLength == 0) {
        entry.held = false;
        return 0;
    }
    // Clearing first keeps the tail of an older sense out: 14 new bytes are followed by four
    // zeros.
    std::memset(entry.sense, 0, sizeof entry.sense);
    std::memcpy(entry.sense, record->senseData, std::min<UInt32>(record->senseLength, kSenseBytes));
    entry.device = device;
    entry.held = true;
    entry.stamp = ++gStamp;
    return 0;
}

SInt32 USense::Retrieve(DeviceRef& device, tKavorUserClientExecuteCDB* record) {
    if (!record->buffer || record->transferLength <= 0 || record->direction != kCDBFromDevice ||
        record->cdb[0] != kRequestSense)
        return -1;
    std::lock_guard<std::mutex> hold(DeviceTableLock());
    SenseEntry& entry = gEntries[FindSlot(device)];
    // A request for 252 bytes gets 18, one for 8 gets 8; realizedLength reports which.
    SInt32 count = std::min(record->transferLength, kSenseBytes);
    // Sense read once, or stored for another device, is not this device's
    // news: it reads as no sense at all.
    UInt8 none[kSenseBytes] = {};
    bool own = entry.device == device && entry.held;
    std::memcpy(record->buffer, own ? entry.sense : none, std::size_t(count));
    record->realizedLength = UInt32(count);
    entry.held = false;
    return 0;
}
