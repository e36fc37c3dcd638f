/*
 * Looks for the disc at each call and caps the sleep at 30 ticks, so the next look comes within
 * half a second.
 */
#include "src/audio/compilations/CCheckDiscChore.h"

#include "src/audio/drives/UCDDriverPool.h"
#include "src/foundation/messages/CMessenger.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>

void CCheckDiscChore::Perform(long* maxSleep) {
    if (UCDDriverPool::DiscIsOnline(fDiscID)) UMessenger::DefaultMessenger()->BringToFront();
    if (maxSleep) *maxSleep = std::min(*maxSleep, kRecheckTicks);
}
