/*
 * Raises failures and renders their message as a length-prefixed string or as UTF-8. Both Throw
 * forms end in the second, which tells LXThread before throwing; the constructors and the
 * destructor then report each object's start and end, copies included, so these calls balance.
 */
#include "src/foundation/core/LException.h"

#include "src/foundation/threads/LXThread.h"

#include <algorithm>
#include <cstring>

LException::LException(SInt32 code, const TCFString& message) : fErrorCode(code), fMessage(message) {
    LXThread::AmConstructingLException();
}

LException::LException(const LException& other)
    : std::exception(other), fErrorCode(other.fErrorCode), fMessage(other.fMessage) {
    LXThread::AmConstructingLException();
}

LException::~LException() {
    LXThread::AmDestructingLException();
}

void LException::Throw(SInt32 code) {
    Throw(code, TCFString());
}

void LException::Throw(SInt32 code, const TCFString& message) {
    LXThread::WillThrowLException();
    throw LException(code, message);
}

CFStringRef LException::GetErrorCFString() const {
    return fMessage.Retain();
}

// A message too long for 255 bytes is cut to a length that fits, rather than
// being replaced by the stand-in text of a failed conversion.
const unsigned char* LException::GetErrorString() const {
    fMessage.PString(fErrorString, 255);
    for (long length = std::min<long>(fMessage.Length(), 255); length > 0 && IsStandIn(); length /= 2)
        fMessage.Substring(0, length).PString(fErrorString, 255);
    return fErrorString;
}

bool LException::IsStandIn() const {
    const unsigned char* standIn = TCFString::kCannotDisplayString;
    return std::memcmp(fErrorString, standIn, size_t(standIn[0]) + 1) == 0 &&
           !fMessage.EqualString(TCFString::kCannotDisplayCFString, true, true);
}

const char* LException::what() const noexcept {
    // The text is built once; the setters clear it so that the next call rebuilds it.
    if (!fWhat.empty()) return fWhat.c_str();
    try {
        if (fMessage.IsEmpty()) {
            fWhat = "error " + std::to_string(fErrorCode);
        } else {
            // UTF-8 takes at most three bytes per UTF-16 unit.
            std::string text(size_t(fMessage.Length()) * 3 + 1, '\0');
            // The last byte stays out of the size passed, leaving room for a terminator.
            fWhat = fMessage.UTF8(long(text.size()) - 1, text.data());
        }
    } catch (...) {
        // Building the string may throw, and an exception leaving a noexcept function ends the
        // process.
        return "error";
    }
    return fWhat.c_str();
}
