// Erasing a rewritable disc on a thread of its own while the main thread
// keeps the program alive.
#pragma once

#include "src/foundation/threads/CThread.h"

class CProgressIndicator;

class CBlankDiscThread : public CThread {
public:
    // Alert 529: false when the user cancels; otherwise the kind chosen.
    static bool AskForBlankingType(unsigned char& kind);
    // Erases the current recorder's disc after the checks, asking for the
    // kind; failures are told and end in the silent failure 1.
    static short BlankDiscWithProgressDisplay();
    // The same with the given kind, without the question.
    static short BlankDiscWithProgressDisplay(unsigned char kind);
    // Erases under a progress dialog of unknown length.
    static short InternalBlankDiscWithProgressDisplay(unsigned char kind);
    // Erases the current recorder's disc on a thread at task level, nudging
    // the indicator meanwhile; tells the user when it is done and ejects
    // the disc. The recorder's result.
    static short BlankDisc(unsigned char kind, CProgressIndicator* progress);

    // Group 2 (task level), for the default controller, suspended.
    explicit CBlankDiscThread(unsigned char kind);

    // The recorder's answer to the erase is the thread's error.
    void RunExceptionSafe() override;

private:
    // TestUnitReady as it counts after a disc change; waits for a drive
    // that asks for it.
    static short UnitStatus();
    static void UnmountDriveVolumes();

    unsigned char fKind;
};
