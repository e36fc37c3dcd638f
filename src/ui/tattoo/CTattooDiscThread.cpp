/*
 * Runs one tattoo in a thread. The rings and the estimate are held by pointer, so the caller must
 * keep both alive until the thread has ended.
 */
#include "src/ui/tattoo/CTattooDiscThread.h"

#include "src/foundation/core/LException.h"
#include "src/ui/tattoo/UDiscTattoo.h"

CTattooDiscThread::CTattooDiscThread(UInt8* polar, long* estimate)
    : CThread(LXThread::Group::kTaskLevel, nullptr, true, false), fPolar(polar), fEstimate(estimate) {}

void CTattooDiscThread::RunExceptionSafe() {
    try {
        UDiscTattoo::TattooDisc(fPolar, fEstimate);
    } catch (const LException& e) {
        SetError(e.GetErrorCode());
    }
}
