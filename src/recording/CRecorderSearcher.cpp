#include "CRecorderSearcher.h"

#include "CDeviceInfo.h"
#include "CRecorder.h"
#include "URecorder.h"

#include <cstring>

bool CRecorderSearcher::CheckDevice(CDeviceInfo& device) {
    unsigned char identification[32];
    std::memcpy(identification, device.Identification(), sizeof identification);
    gRecorder = URecorder::CreateRecorder(device.Device(), identification);
    return gRecorder != nullptr;
}
