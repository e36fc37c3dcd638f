/*
 * Makes a recorder from the device's 32 identification bytes and stores it in gRecorder, which
 * becomes null when none fits, so the search goes on.
 */
#include "src/recording/CRecorderSearcher.h"

#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"

#include <cstring>

bool CRecorderSearcher::CheckDevice(CDeviceInfo& device) {
    unsigned char identification[32];
    std::memcpy(identification, device.Identification(), sizeof identification);
    gRecorder = URecorder::CreateRecorder(device.Device(), identification);
    return gRecorder != nullptr;
}
