// The preview player's reader: at the free level it keeps the player's data
// buffers filled while the player plays, and suspends itself otherwise.
#pragma once

#include "src/foundation/threads/LXThread.h"

#include <atomic>

class CCDSoundPlayer;

class CPlayerThread : public LXThread::Runner {
public:
    explicit CPlayerThread(CCDSoundPlayer* player);
    ~CPlayerThread() override;

    void Run() override;
    // The player goes away: the thread ends at its next turn.
    void DetachPlayer() { fPlayer.store(nullptr); }

private:
    std::atomic<CCDSoundPlayer*> fPlayer;
};
