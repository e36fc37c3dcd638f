/*
 * Keeps the chosen cursor, the wait cursor flag and a count of changes in separate atomics, so
 * threads can set and read them without a lock.
 */
#include "carbon/drawing/Cursors.h"

#include "resources/Resources.h"

#include <atomic>

namespace {
// Cursors are set from timer tasks as well as the main thread.
std::atomic<const Cursor*> sCursor{nullptr};
std::atomic<bool> sWaitCursor{false};
std::atomic<UInt32> sChanges{0};
} // namespace

CursHandle GetCursor(short cursorID) {
    return reinterpret_cast<CursHandle>(GetResource('CURS', cursorID));
}

void SetCursor(const Cursor* crsr) {
    // Two separate steps: another thread may see the new cursor with the old count.
    sCursor = crsr;
    ++sChanges;
}

void InitCursor() {
    SetCursor(nullptr);
}

void QDDisplayWaitCursor(Boolean forceWaitCursor) {
    sWaitCursor = forceWaitCursor;
}

const Cursor* CurrentCursor() {
    return sCursor;
}

bool WaitCursorShowing() {
    return sWaitCursor;
}

UInt32 CursorChanges() {
    return sChanges;
}
