/*
 * Answers process questions for a program that knows itself as {0, pid}, from two atomics: whether
 * it is in front, and how often it asked to be. SetFrontProcess only counts the request;
 * GetFrontProcess changes its answer when SetApplicationInFront is called. Calls that take a
 * process number pass it through Resolve before comparing.
 */
#include "carbon/processes/FrontProcess.h"

#include "base/MacErrors.h"
#include "carbon/events/EventQueue.h"

#include <atomic>
#include <unistd.h>

namespace {

constexpr OSErr kProcNotFound = -600;

std::atomic<bool> sInFront{true};
std::atomic<UInt32> sFrontRequests{0};

// Another process stands for "whoever is in front" while this one is not.
constexpr ProcessSerialNumber kElsewhere{0, kSystemProcess};

ProcessSerialNumber ThisProcess() {
    return ProcessSerialNumber{0, UInt32(getpid())};
}

// Turns the placeholder {0, kCurrentProcess} into the real number, so with pid 500 SameProcess
// finds {0, 2} and {0, 500} equal. Other values pass unchanged.
ProcessSerialNumber Resolve(const ProcessSerialNumber& psn) {
    if (psn.highLongOfPSN == 0 && psn.lowLongOfPSN == kCurrentProcess) return ThisProcess();
    return psn;
}

} // namespace

OSErr GetCurrentProcess(ProcessSerialNumber* PSN) {
    if (!PSN) return paramErr;
    *PSN = ThisProcess();
    return noErr;
}

OSErr GetFrontProcess(ProcessSerialNumber* PSN) {
    if (!PSN) return paramErr;
    *PSN = sInFront ? ThisProcess() : kElsewhere;
    return noErr;
}

OSErr SameProcess(const ProcessSerialNumber* PSN1, const ProcessSerialNumber* PSN2, Boolean* result) {
    if (!PSN1 || !PSN2 || !result) return paramErr;
    ProcessSerialNumber a = Resolve(*PSN1), b = Resolve(*PSN2);
    *result = a.highLongOfPSN == b.highLongOfPSN && a.lowLongOfPSN == b.lowLongOfPSN;
    return noErr;
}

OSErr SetFrontProcess(const ProcessSerialNumber* PSN) {
    if (!PSN) return paramErr;
    ProcessSerialNumber target = Resolve(*PSN);
    ProcessSerialNumber self = ThisProcess();
    // Compared after Resolve, so both the placeholder and the real pid are accepted; a refused
    // request is not counted.
    if (target.highLongOfPSN != self.highLongOfPSN || target.lowLongOfPSN != self.lowLongOfPSN)
        return kProcNotFound;
    ++sFrontRequests;
    return noErr;
}

OSErr WakeUpProcess(const ProcessSerialNumber* PSN) {
    if (!PSN) return paramErr;
    ProcessSerialNumber target = Resolve(*PSN);
    ProcessSerialNumber self = ThisProcess();
    if (target.highLongOfPSN != self.highLongOfPSN || target.lowLongOfPSN != self.lowLongOfPSN)
        return kProcNotFound;
    carbon_internal::EndEventLoopWait();
    return noErr;
}

void SetApplicationInFront(bool inFront) {
    sInFront = inFront;
}

UInt32 FrontProcessRequests() {
    return sFrontRequests;
}
