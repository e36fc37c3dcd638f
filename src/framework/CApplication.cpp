#include "src/framework/CApplication.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/events/Events.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/threads/LXThread.h"

#include <algorithm>

long gSleepTime = 0;

namespace {

// Set while the reserve itself is being reallocated, so that the allocation
// does not ask the grow zone again.
thread_local bool tInGrowZone = false;

// Keeps the handle being grown in place while the grow zone works, and puts
// its state back also when the grow zone raises.
class StGrowingHandleLock {
public:
    explicit StGrowingHandleLock(Handle h) : fHandle(h), fState(h ? HGetState(h) : 0) {
        if (fHandle) HLock(fHandle);
    }
    ~StGrowingHandleLock() {
        if (fHandle) HSetState(fHandle, fState);
    }

private:
    Handle fHandle;
    SInt8 fState;
};

long GrowZoneFunc(Size bytesNeeded) {
    if (!gApplication || tInGrowZone) return 0;
    StGrowingHandleLock lock(GZSaveHnd());
    return gApplication->GrowMemory(bytesNeeded);
}

} // namespace

CApplication::CApplication() {
    gApplication = this;
    gSleepTime = 0;
}

CApplication::~CApplication() {
    if (gApplication == this) {
        SetGrowZone(nullptr);
        gApplication = nullptr;
    }
    if (fReserve) DisposeHandle(fReserve);
}

void CApplication::InitMemory(long reserveSize, long creditLimit, long criticalBalance) {
    SetGrowZone(GrowZoneFunc);
    fReserveSize = reserveSize;
    fCreditLimit = creditLimit;
    fCriticalBalance = criticalBalance;
    fReserveUsed = false;
    fMayFail = false;
    fCriticalOperation = false;
    fReserve = NewHandle(reserveSize);
    if (!fReserve) OutOfMemory(reserveSize);
    fReserveNow = reserveSize;
}

long CApplication::ReserveSize() const {
    std::lock_guard<std::mutex> lock(fReserveLock);
    return fReserveNow;
}

long CApplication::GrowMemory(long bytesNeeded) {
    MemoryShortage(bytesNeeded);
    // The heap asks only once it has refused the request, and cannot tell
    // its largest free block: the whole request counts as missing.
    long shortfall = std::max(bytesNeeded, 1L);
    if (GiveUpReserve(shortfall)) {
        gSleepTime = 0;
        return 1;
    }
    if (fMayFail) return 0;
    OutOfMemory(bytesNeeded);
    return 0;
}

bool CApplication::GiveUpReserve(long shortfall) {
    std::lock_guard<std::mutex> lock(fReserveLock);
    if (!fReserve) return false;
    long newSize = fReserveNow - shortfall;
    long floor = fCriticalOperation ? fCriticalBalance : fCreditLimit;
    if (newSize < floor && (fMayFail || newSize < 0)) return false;
    ShrinkReserve(newSize);
    fReserveUsed = true;
    return true;
}

// Handles keep their room when they shrink, so the reserve is given back to
// the heap whole and a smaller one taken in its place.
void CApplication::ShrinkReserve(long newSize) {
    tInGrowZone = true;
    DisposeHandle(fReserve);
    fReserve = newSize > 0 ? NewHandle(newSize) : nullptr;
    tInGrowZone = false;
    fReserveNow = fReserve ? newSize : 0;
}

// Events stay queued for whoever reads them (alerts, cancel checks): the
// loop only waits for one and lets the periodicals see it.
void CApplication::Process1Event() {
    if (LXThread::GetCurrentThread()) LXThreadYield();
    EventRecord event{};
    if (!EventAvail(everyEvent, &event) && gSleepTime > 0) {
        LXThreadSleep(int(gSleepTime * 1000 / 60));
        EventAvail(everyEvent, &event);
    }
    LPeriodical::DevoteTimeToRepeaters(event);
    if (event.what == nullEvent) LPeriodical::DevoteTimeToIdlers(event);
    SetCriticalOperation(false);
}

void CApplication::OutOfMemory(long /*bytesNeeded*/) {
    Failure(memFullErr, 0);
}
