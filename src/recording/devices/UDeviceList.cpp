/*
 * Owns the devices of the last scan and searches them. Scan empties the list and runs the given
 * scanner or a default one; AddDevice is the way entries come in. Searches offer devices from high
 * index to low and stop as soon as the searcher accepts one. The list is shared by the whole
 * program, and a rescan destroys its entries, so pointers and references to them do not outlive
 * it.
 */
#include "src/recording/devices/UDeviceList.h"

#include "src/recording/devices/CDefaultDeviceScanner.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/CDeviceSearcher.h"
#include "src/recording/devices/UDeviceScanner.h"
#include "src/recording/devices/UDevices.h"

#include <memory>
#include <vector>

namespace {

std::vector<std::unique_ptr<CDeviceInfo>> sDevices;

} // namespace

void UDeviceList::Scan(CDeviceScanner* scanner, UDevScanModes mode) {
    Empty();
    if (scanner) {
        UDeviceScanner::Scan(*scanner, mode);
    } else {
        CDefaultDeviceScanner lister;
        UDeviceScanner::Scan(lister, mode);
    }
}

void UDeviceList::Empty() { sDevices.clear(); }

void UDeviceList::AddDevice(CDeviceInfo* device) { sDevices.emplace_back(device); }

long UDeviceList::NumDevices() { return long(sDevices.size()); }

// Throws std::out_of_range outside the list; a negative index becomes a huge unsigned one and
// throws too.
CDeviceInfo& UDeviceList::NthDevice(long index) { return *sDevices.at(std::size_t(index)); }

CDeviceInfo* UDeviceList::NthDevicePtr(long index) {
    return index >= 0 && index < NumDevices() ? sDevices[std::size_t(index)].get() : nullptr;
}

long UDeviceList::IndexOf(DeviceRef device) {
    for (long i = 0; i < NumDevices(); ++i)
        if (UDevices::SameDevice(sDevices[std::size_t(i)]->Device(), device))
            return i;
    return -1;
}

long UDeviceList::FindDeviceRef(DeviceRef device) {
    long index = IndexOf(device);
    if (index < 0 && UDevices::GetLUN(device) != 0)
        index = IndexOf(UDevices::SetLUN(device, 0));
    return index;
}

bool UDeviceList::CheckDevices(long from, long to, CDeviceSearcher& searcher) {
    // Both ends are clamped: with 5 devices, from 9 and to -1 become 4 and 0. An empty list gives
    // from -1, and the loop does not run.
    if (from > NumDevices() - 1)
        from = NumDevices() - 1;
    if (to < 0)
        to = 0;
    for (long i = from; i >= to; --i)
        if (searcher.CheckDevice(NthDevice(i)))
            return true;
    return false;
}

// With 5 devices and a start of 2, the order without a rescan is 1, 0, then 4, 3, 2, so the device
// at the start comes last.
bool UDeviceList::FindNextDevice(CDeviceSearcher& searcher, bool rescan) {
    long start = searcher.Start();
    if (start > NumDevices())
        start = NumDevices();
    if (CheckDevices(start - 1, 0, searcher))
        return true;
    if (rescan) {
        CDeviceInfo* at = NthDevicePtr(start);
        // The reference is copied before the scan, which destroys the entry it is read from.
        DeviceRef remembered = at ? at->Device() : 0;
        if (!at)
            start = -1;
        Scan(nullptr, 0);
        // Follows the device to its new index: if it moved from 2 to 3, the search offers 2, 1, 0
        // and then the rest down to 3. If it is gone, start is -1, the next check offers nothing
        // and the last one offers the whole list.
        if (at)
            start = FindDeviceRef(remembered);
        if (CheckDevices(start - 1, 0, searcher))
            return true;
    }
    return CheckDevices(NumDevices() - 1, start, searcher);
}
