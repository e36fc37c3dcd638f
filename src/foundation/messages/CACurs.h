// The animated busy cursor of an 'acur' resource, and the system's wait
// cursor. On the platform this build stands for, the system's own wait
// cursor animates by itself: the frames are kept but the timer task shows
// that cursor once instead of stepping through them.
#pragma once

#include "base/MacTypes.h"
#include "carbon/drawing/Cursors.h"
#include "carbon/events/TimeManager.h"

#include <algorithm>

class CACurs {
public:
    static constexpr short kMaxFrames = 40;

    CACurs() = default;
    virtual ~CACurs();
    CACurs(const CACurs&) = delete;
    CACurs& operator=(const CACurs&) = delete;

    // Reads 'acur' acurID and its 'CURS' frames; with pingPong the frames run
    // back down (1..n, n-1..2). A missing resource raises.
    void IACurs(short acurID, bool pingPong);
    // Installs this set, after delayTicks; another set is stopped first.
    void StartSpinning(long delayTicks);
    static void StopSpinning();
    // Whether a set is installed.
    static bool IsSpinning();

    short GetFrameCount() const { return fFrameCount; }
    CursHandle GetFrame(short index) const { return fCursors[index]; }
    long GetDelay() const { return fDelayMilliseconds; }

private:
    static void TheTask(TMTaskPtr task);

    CursHandle fCursors[kMaxFrames] = {};
    long fDelayMilliseconds = 0;
    short fFrameCount = 0;
};

// Shows or hides the system's wait cursor; neither acts twice.
void StartQDWaitCursor();
void StopQDWaitCursor();
// CACurs::StopSpinning.
void StopSpinning();

// The application's animated cursor, built at start-up.
extern CACurs* gACurs;
// The framework's watch cursor, loaded by the application object; null
// until then.
extern CursHandle gWatchCursor;
