// A search over the device list: each device is offered in turn until one
// ends the search. The start index says where the search begins.
#pragma once

class CDeviceInfo;

class CDeviceSearcher {
public:
    explicit CDeviceSearcher(long start = 0) : fStart(start) {}
    virtual ~CDeviceSearcher() = default;

    // True ends the search here.
    virtual bool CheckDevice(CDeviceInfo& device) = 0;

    long Start() const { return fStart; }
    void SetStart(long start) { fStart = start; }

private:
    long fStart;
};
