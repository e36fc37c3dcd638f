/*
 * Resolves the recorder's device to its system driver and asks that for its volume count; without
 * a driver the count is 0 and the answer false.
 */
#include "src/recording/devices/DriveVolumes.h"

#include "src/recording/CRecorder.h"
#include "src/recording/devices/TDriver.h"

bool DriveHasMountedVolumes(CRecorder* recorder) {
    TDriver driver;
    driver.GetDeviceDriver(recorder->GetDeviceRef());
    return driver.CountDriverVolumes() > 0;
}
