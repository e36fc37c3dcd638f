// The profile query of drives that follow the Mt. Fuji command set before
// MMC-3: GET CONFIGURATION always from feature 0, whatever is asked.
#pragma once

#include "src/recording/devices/DeviceTypes.h"
#include "src/recording/mmc/MMCRecords.h"

class UMtFuji {
public:
    static OSErr GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 feature,
                                  UInt8 requestType);
    static OSErr GetFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 feature);
    static OSErr GetProfileList(DeviceRef device, tProfileList& list);
    static Boolean HasProfile(const tProfileList& list, UInt16 profile);
};
