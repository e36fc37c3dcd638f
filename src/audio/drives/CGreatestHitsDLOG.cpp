/*
 * Polls the drive pool while the dialog idles, and closes the dialog with the cancel command once
 * the disc is found.
 */
#include "src/audio/drives/CGreatestHitsDLOG.h"

#include "carbon/processes/Sound.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/drives/UGreatestHits.h"

void CGreatestHitsDLOG::Dawdle(long* maxSleep) {
    CDLOGDirector::Dawdle(maxSleep);
    // Ten ticks are a sixth of a second.
    if (maxSleep) *maxSleep = std::min(*maxSleep, kIdleTicks);
    if (UCDDriverPool::DiscIsOnline(fDisc)) {
        fPrompt = false;
        EndDialog(UGreatestHits::kCancelCommand, false);
        return;
    }
    if (fPrompt) {
        SysBeep(1);
        fPrompt = false;
    }
}
