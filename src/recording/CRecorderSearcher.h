// Looks for the next device a recorder can be made for and makes it the
// current recorder.
#pragma once

#include "src/recording/devices/CDeviceSearcher.h"

class CRecorderSearcher : public CDeviceSearcher {
public:
    using CDeviceSearcher::CDeviceSearcher;
    bool CheckDevice(CDeviceInfo& device) override;
};
