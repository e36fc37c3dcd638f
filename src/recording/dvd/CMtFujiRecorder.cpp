/*
 * Reuses the generic DVD-R writer but asks the profile list, not the capabilities page, about
 * blanking.
 */
#include "src/recording/dvd/CMtFujiRecorder.h"

#include "src/recording/mmc/UMtFuji.h"

namespace {
constexpr UInt16 kDVDMinusRWRestrictedProfile = 0x13;
}

void CMtFujiRecorder::CheckRecorderCapabilities() {
    SetDVDWriterCapabilities();
    tProfileList profiles;
    // Emptied first because the query's result is not looked at.
    profiles.Clear();
    UMtFuji::GetProfileList(fDevice, profiles);
    fCanBlank = UMtFuji::HasProfile(profiles, kDVDMinusRWRestrictedProfile);
}

short CMtFujiRecorder::GetFreeSpace(long* freeSectors) {
    CheckForDamagedTrack();
    *freeSectors = 0;
    tTrackInformationBlock track;
    short result = ReadTrackInformation(1, track);
    // A written track stays at 0 and does not get the two blocks.
    if (result == 0 && track.IsBlank()) *freeSectors = track.FreeBlocks() + 2;
    return result;
}
