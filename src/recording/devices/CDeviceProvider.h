// A list of devices for the device selection dialog: an array of device
// records whose changes reach its dependents, and what the dialog asks of
// each record. Indexes count from 1. This base lists nothing of its own.
#pragma once

#include "src/foundation/collections/CArray.h"

class CDeviceProvider : public CArray {
public:
    static constexpr short kStrings = 9000;
    static constexpr short kGenericPromptItem = 1;
    static constexpr short kBusyItem = 8;

    CDeviceProvider(long elementSize, short blockSize) : CArray(elementSize, blockSize) {}
    ~CDeviceProvider() override = default;

    virtual void Rescan();
    virtual bool GetNthReady(long) { return true; }
    virtual bool NthItemIsBusy(long) { return false; }
    virtual void GetItemStrings(long index, unsigned char* name, unsigned char* second, unsigned char* third);
    virtual void Update() {}
    virtual void GetPrompt(unsigned char* prompt);
    virtual long FindData(void*) { return 0; }
    virtual void PeriodicCheck(long*) {}
    // Whether devices are listed already, so that an update only re-reads them.
    virtual bool KnowsDevices() { return GetNumItems() > 0; }
};
