// Failure raising: small functions that turn a failed platform call into a
// thrown LException, the one place that builds a failure with a message from
// resources (Failure), the one place that shows a caught failure (ErrorAlert),
// the can-fail allocations that spare the application's memory reserve, and
// the release functions that clear the variable they free.
//
// Codes travel as SInt32 whole: a 32-bit status is never cut to 16 bits on its
// way into an exception.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class LException;

// Codes that ErrorAlert never shows.
inline constexpr SInt32 kSilentErr = 1;
inline constexpr SInt32 kProgressStoppedErr = -2019;
// A platform call or resource that gave no object.
inline constexpr SInt32 kNilObjectErr = 'nilP';

// Throws err when it is not 0; returns it (0) otherwise.
OSStatus FailOSErr(OSStatus err);
// Throws MemError() / ResError() when not 0.
void FailMemError();
void FailResError();

[[noreturn]] void FailNILThrow();
[[noreturn]] void FailNILResThrow();
// Throws -108 when p is null; returns p.
template <typename T> T* FailNIL(T* p) {
    if (!p) FailNILThrow();
    return p;
}
// Throws ResError() (-192 when that is 0) when p is null; returns p.
template <typename T> T* FailNILRes(T* p) {
    if (!p) FailNILResThrow();
    return p;
}

[[noreturn]] void Fail(OSStatus err);
// -1708: the Apple event was not handled.
[[noreturn]] void FailEvent();
[[noreturn]] void FailEventMsg(long msgID);
// Throws err; with a non-zero msgID, with GetErrorMsgText(err, msgID) as the
// message.
[[noreturn]] void Failure(OSStatus err, long msgID);

// The message of a failure: item (low word of msgID) of 'STR#' 131, or of
// 'STR#' 1024 + (high word) when that is not 0; else the 'Estr' resource of
// the code; empty when neither exists. Empty for code 0.
TCFString GetErrorMsgText(SInt32 code, long msgID);

// Shows the failure in alert alertID (0: 251 while the event loop runs, 252
// before and after), with the message, else the code's own text, else the
// generic text, and the code. Nothing for the silent codes 1, -128 and -2019.
void ErrorAlert(const LException& e, short alertID = 0);
void ErrorAlert(SInt32 code, const TCFString* message, short alertID = 0);

// Lets the pending allocations fail instead of spending the application's
// memory reserve; returns the previous setting (true before the application
// object exists, when it does nothing).
Boolean SetAllocation(Boolean canFail);
// Null (no exception) when the memory is not there.
Handle NewHandleCanFail(long size);
Handle GetResourceCanFail(ResType type, short id);
// The caller reads MemError().
void ResizeHandleCanFail(Handle h, long size);

// Allocations in its scope may fail instead of using the memory reserve.
class StAllocCanFail {
public:
    StAllocCanFail();
    ~StAllocCanFail();
    StAllocCanFail(const StAllocCanFail&) = delete;
    StAllocCanFail& operator=(const StAllocCanFail&) = delete;

private:
    Boolean fPrevious;
};

// Clear the variable first, then release what it held; nothing when null.
void _TCLForgetHandle(Handle* h);
void _TCLForgetPtr(Ptr* p);
// Released only when it belongs to a resource file of the program's own
// (HomeResFile > 1); the system file's resources are shared.
void _TCLForgetResource(Handle* h);
