// The group stack of a thread: scopes push the group they want and pop back to
// the one before. While a group is locked, changes are only recorded.
#include "src/foundation/threads/LXThread.h"

#include "base/MacErrors.h"
#include "src/foundation/threads/LXThreadGlobals.h"

// A thread that pushes for itself hands over the critical level it may hold: entered at level 0 or
// 1, the push ends with that level released. At level 2 or more it is refused and the levels stay
// as they were. The branch for another thread, or one still new, gives back only the level it
// took.
OSStatus LXThread::PushGroup(Group::Code code) {
    if (code < Group::kFreeLevel || code > Group::kLastGroup) return kMisuseErr;
    if (fIsMainThread && code != Group::kTaskLevel) return kMisuseErr;
    if (IsCurrent() && fState != kNew) {
        SInt32 depth = CriticalLevel();
        if (depth >= 2) return kMisuseErr;
        if (depth <= 0) EnterCritical();
        if (fGroupStackDepth >= kGroupStackSize) {
            ExitCritical();
            return kMisuseErr;
        }
        fGroupStack[fGroupStackDepth++] = UInt8(fWantedGroup);
        fWantedGroup = code;
        OSStatus err = fLockedGroup ? noErr : InnerYield(0, nullptr, code, LXTimeStamp::sForever, nullptr);
        ExitCritical();
        return err;
    }
    EnterCritical();
    OSStatus err = kMisuseErr;
    if (fGroupStackDepth < kGroupStackSize) {
        fGroupStack[fGroupStackDepth++] = UInt8(fWantedGroup);
        fWantedGroup = code;
        if (!fLockedGroup) OuterControl(0, code, LXTimeStamp::sForever);
        err = noErr;
    }
    ExitCritical();
    return err;
}

OSStatus LXThread::PopGroup() {
    bool self = IsCurrent();
    SInt32 depth = CriticalLevel();
    EnterCritical();
    if (fGroupStackDepth == 0) {
        ExitCritical();
        return kMisuseErr;
    }
    fWantedGroup = fGroupStack[--fGroupStackDepth];
    OSStatus err = noErr;
    // The entry is already popped here, so kMisuseErr at level 2 or more means that the group was
    // recorded but the thread has not moved to it.
    if (self && depth >= 2)
        err = kMisuseErr;
    else if (self && !fLockedGroup && !ExceptionInFlight())
        err = InnerYield(0, nullptr, fWantedGroup, LXTimeStamp::sForever, nullptr);
    else if (!self && !fLockedGroup)
        OuterControl(0, fWantedGroup, LXTimeStamp::sForever);
    ExitCritical();
    if (self && depth == 1) ExitCritical();
    return err;
}

// Zero stands for unlocked, and a second lock keeps the first group. BeginLException needs the
// lock to outlive its pop: coming from the free level, it leaves fWantedGroup at free and
// fLockedGroup at task until UnlockGroup.
OSStatus LXThread::LockGroup() {
    EnterCritical();
    if (!fLockedGroup) fLockedGroup = fWantedGroup;
    ExitCritical();
    return noErr;
}

// Locks are not counted: one unlock ends them all and moves the thread to the group last wanted.
OSStatus LXThread::UnlockGroup() {
    if (!IsCurrent()) {
        EnterCritical();
        fLockedGroup = 0;
        OuterControl(0, fWantedGroup, LXTimeStamp::sForever);
        ExitCritical();
        return noErr;
    }
    SInt32 depth = CriticalLevel();
    if (depth >= 2) return kMisuseErr;
    if (depth <= 0) EnterCritical();
    fLockedGroup = 0;
    OSStatus err = InnerYield(0, nullptr, fWantedGroup, LXTimeStamp::sForever, nullptr);
    ExitCritical();
    return err;
}

OSStatus LXThread::EnterIOMode() {
    if (!IsCurrent()) return kMisuseErr;
    bool yield = CriticalLevel() <= 0;
    EnterCritical();
    // The yield comes before the count goes up, so that a kill thrown from it does not leave the
    // thread counted as in I/O mode.
    if (yield) InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
    ++fIOModeCount;
    ExitCritical();
    return noErr;
}

OSStatus LXThread::ExitIOMode() {
    if (!IsCurrent()) return kMisuseErr;
    bool yield = CriticalLevel() <= 0;
    EnterCritical();
    if (fIOModeCount > 0) --fIOModeCount;
    if (yield) InnerYield(0, nullptr, 0, LXTimeStamp::sForever, nullptr);
    ExitCritical();
    return noErr;
}
