#include "src/foundation/core/Fail.h"

#include "base/MacErrors.h"
#include "base/MacMemory.h"
#include "carbon/processes/Processes.h"
#include "resources/Resources.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CError.h"

#include <algorithm>
#include <cstdio>

// The framework's objects that the foundation reads. They are defined here,
// with their first reader, so that the foundation links without the
// framework; the framework sets them when it builds its objects.
CApplication* gApplication = nullptr;
CError* gError = nullptr;

namespace {

// 'STR#' 131 holds the program's failure messages; 1024 + n the lists of
// message ids whose high word is n.
constexpr short kErrorMessageList = 131;
constexpr short kErrorMessageListBase = 1024;
// The generic failure text, when a code has none of its own.
constexpr short kGenericErrorText = 301;
constexpr short kRunningAlert = 251;
constexpr short kStartOrEndAlert = 252;
constexpr short kPhaseRunning = 1;

bool IsSilent(SInt32 code) {
    return code == kSilentErr || code == userCanceledErr || code == kProgressStoppedErr;
}

// The length-prefixed text of a resource, bounded by the resource's size.
TCFString ResourceText(Handle resource) {
    if (!resource || !*resource) return TCFString();
    Size size = GetHandleSize(resource);
    if (size < 1) return TCFString();
    Str255 text;
    unsigned char length = static_cast<unsigned char>(**resource);
    text[0] = static_cast<unsigned char>(std::min<Size>(length, size - 1));
    BlockMoveData(*resource + 1, text + 1, text[0]);
    return TCFString(text, TCFString::DefaultEncoding());
}

TCFString CodeText(SInt32 code) {
    if (code < -32768 || code > 32767) return TCFString();
    Handle resource = GetResource('Estr', static_cast<short>(code));
    TCFString text = ResourceText(resource);
    _TCLForgetResource(&resource);
    return text;
}

short ChooseAlert() {
    return gApplication && gApplication->GetPhase() == kPhaseRunning ? kRunningAlert : kStartOrEndAlert;
}

// The user who started the program from a shell still learns why it ended.
[[noreturn]] void EndForMissingAlert(SInt32 code, const TCFString& text) {
    char utf8[512] = {};
    if (!text.IsEmpty()) text.UTF8(sizeof utf8 - 1, utf8);
    std::fprintf(stderr, "kavor: error %ld%s%s\n", long(code), utf8[0] ? ": " : "", utf8);
    if (gError) gError->MissingResources();
    ExitToShell();
}

} // namespace

// --- Raising

OSStatus FailOSErr(OSStatus err) {
    if (err != noErr) LException::Throw(err);
    return err;
}

void FailMemError() {
    OSErr err = MemError();
    if (err != noErr) LException::Throw(err);
}

void FailResError() {
    OSErr err = ResError();
    if (err != noErr) LException::Throw(err);
}

void FailNILThrow() {
    LException::Throw(memFullErr);
}

void FailNILResThrow() {
    OSErr err = ResError();
    LException::Throw(err != noErr ? err : resNotFound);
}

void Fail(OSStatus err) {
    LException::Throw(err);
}

void FailEvent() {
    LException::Throw(errAEEventNotHandled);
}

void FailEventMsg(long msgID) {
    Failure(errAEEventNotHandled, msgID);
}

void Failure(OSStatus err, long msgID) {
    if (msgID == 0) LException::Throw(err);
    LException::Throw(err, GetErrorMsgText(err, msgID));
}

TCFString GetErrorMsgText(SInt32 code, long msgID) {
    if (code == 0) return TCFString();
    short index = static_cast<short>(msgID & 0xFFFF);
    short list = static_cast<short>((msgID >> 16) & 0xFFFF);
    TCFString text;
    if (index > 0)
        text = TCFString(static_cast<short>(list == 0 ? kErrorMessageList : kErrorMessageListBase + list),
                         index);
    if (text.IsEmpty()) text = CodeText(code);
    return text;
}

// --- Showing

void ErrorAlert(const LException& e, short alertID) {
    ErrorAlert(e.GetErrorCode(), &e.GetMessage(), alertID);
}

void ErrorAlert(SInt32 code, const TCFString* message, short alertID) {
    if (IsSilent(code)) return;
    TCFString text = message && !message->IsEmpty() ? *message : GetErrorMsgText(code, 0);
    if (text.IsEmpty()) text = ResourceText(reinterpret_cast<Handle>(GetString(kGenericErrorText)));
    if (alertID == 0) alertID = ChooseAlert();
    if (!GetResource('ALRT', alertID) || !GetResource('DITL', alertID)) EndForMissingAlert(code, text);
    // An empty parameter would leave the text of an earlier message in ^0;
    // a blank stands for "no text".
    UMessenger::ParamText(text.IsEmpty() ? TCFString(" ") : text, TCFString::Int(long(code)), TCFString(),
                          TCFString());
    UMessenger::PresentAlert(alertID, 0);
}

// --- Memory

Boolean SetAllocation(Boolean canFail) {
    if (!gApplication) return true;
    Boolean previous = gApplication->MayFail();
    gApplication->RequestMemory(canFail);
    return previous;
}

StAllocCanFail::StAllocCanFail() : fPrevious(SetAllocation(true)) {}

StAllocCanFail::~StAllocCanFail() {
    SetAllocation(fPrevious);
}

Handle NewHandleCanFail(long size) {
    StAllocCanFail canFail;
    return NewHandle(size);
}

Handle GetResourceCanFail(ResType type, short id) {
    StAllocCanFail canFail;
    return GetResource(type, id);
}

void ResizeHandleCanFail(Handle h, long size) {
    StAllocCanFail canFail;
    SetHandleSize(h, size);
}

// --- Releasing

void _TCLForgetHandle(Handle* h) {
    if (Handle held = *h) {
        *h = nullptr;
        DisposeHandle(held);
    }
}

void _TCLForgetPtr(Ptr* p) {
    if (Ptr held = *p) {
        *p = nullptr;
        DisposePtr(held);
    }
}

void _TCLForgetResource(Handle* h) {
    if (Handle held = *h) {
        *h = nullptr;
        if (HomeResFile(held) > 1) ReleaseResource(held);
    }
}
