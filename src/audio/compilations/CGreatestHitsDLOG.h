// The request for one CD of a compilation (dialog 1052): it ends by itself
// once the CD is in a drive and its volume is mounted. At its first idle
// time without the CD it beeps and opens the tray of a drive other than
// the recorder.
#pragma once

#include "src/framework/dialogs/CDLOGDirector.h"

class CGreatestHitsDLOG : public CDLOGDirector {
public:
    static constexpr short kDialogID = 1052;
    enum : long { kNoteItem = 1, kPromptItem = 2 };
    static constexpr long kDiscArrived = 101;
    static constexpr UInt32 kDawdleTicks = 10;

    explicit CGreatestHitsDLOG(unsigned long id) : fDiscID(id) {}

    void DoCommand(long command) override;
    void Dawdle(long* maxSleep) override;

    bool IsPromptPending() const { return fNotPrompted; }

private:
    void Prompt();

    unsigned long fDiscID;
    bool fNotPrompted = true;
    UInt32 fLastDawdle = 0;
};
