// A job put off until later. An urgent chore runs once, after the next event,
// and the application deletes it then; an idle chore runs at every idle time
// until its owner cancels it, and stays its owner's.
#pragma once

class CChore {
public:
    CChore() = default;
    virtual ~CChore() = default;
    CChore(const CChore&) = delete;
    CChore& operator=(const CChore&) = delete;

    // May lower maxSleep (ticks) to ask for an earlier next idle time.
    virtual void Perform(long* /*maxSleep*/) {}
};
