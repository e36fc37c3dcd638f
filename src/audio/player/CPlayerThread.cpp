#include "src/audio/player/CPlayerThread.h"

#include "src/audio/player/CCDSoundPlayer.h"

CPlayerThread::CPlayerThread(CCDSoundPlayer* player)
    : LXThread::Runner(LXThread::Group::kFreeLevel), fPlayer(player) {}

CPlayerThread::~CPlayerThread() = default;

// Any failure ends the thread, a kill from the player going away included.
void CPlayerThread::Run() {
    try {
        while (CCDSoundPlayer* player = fPlayer.load())
            player->PlayerThreadTime();
    } catch (...) {
    }
    LXThread::EnterCritical();
    if (CCDSoundPlayer* player = fPlayer.load()) player->PlayerThreadEnded(this);
    LXThread::ExitCritical();
}
