// The devices the last bus scan found, in the order it found them, whether a
// recorder can be made for them or not; and the searches over them.
#pragma once

#include "src/recording/devices/DeviceTypes.h"

class CDeviceInfo;
class CDeviceScanner;
class CDeviceSearcher;

class UDeviceList {
public:
    // Empties the list and scans the buses with the scanner, or with one
    // that lists every device when none is given.
    static void Scan(CDeviceScanner* scanner, UDevScanModes mode);
    static void Empty();
    // The list takes the device over.
    static void AddDevice(CDeviceInfo* device);
    static long NumDevices();
    // 0-based; NthDevicePtr answers null outside the list.
    static CDeviceInfo& NthDevice(long index);
    static CDeviceInfo* NthDevicePtr(long index);
    // The index of the device, or of the same device under unit number 0;
    // -1 when it is not listed.
    static long FindDeviceRef(DeviceRef device);

    // Offers the devices from index from down to index to; true when the
    // searcher ended the search.
    static bool CheckDevices(long from, long to, CDeviceSearcher& searcher);
    // Offers the devices before the searcher's start (nearest first), again
    // after a rescan when asked, then the rest from the last one down to the
    // start.
    static bool FindNextDevice(CDeviceSearcher& searcher, bool rescan);

private:
    static long IndexOf(DeviceRef device);
};
