/*
 * Forwards the profile query to UMMC3 with the starting feature fixed at 0, so the feature a
 * caller passes has no effect.
 */
#include "src/recording/mmc/UMtFuji.h"

#include "src/recording/mmc/UMMC3.h"

OSErr UMtFuji::GetConfiguration(DeviceRef device, char* buffer, UInt16 length, UInt16 /*feature*/,
                                UInt8 requestType) {
    return UMMC3::GetConfiguration(device, buffer, length, 0, requestType);
}

OSErr UMtFuji::GetFeatureDescriptor(DeviceRef device, char* buffer, long length, UInt16 /*feature*/) {
    // A reply that starts at feature 0 opens with the profile list, the descriptor GetProfileList
    // needs.
    return UMMC3::ReadFeatureDescriptor(device, buffer, length, 0);
}

OSErr UMtFuji::GetProfileList(DeviceRef device, tProfileList& list) {
    return GetFeatureDescriptor(device, reinterpret_cast<char*>(list.bytes), list.kSize, UMMC3::kProfileListFeature);
}

Boolean UMtFuji::HasProfile(const tProfileList& list, UInt16 profile) { return UMMC3::HasProfile(list, profile); }
