#include "src/foundation/LException.h"

#include "src/foundation/LXThread.h"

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

const unsigned char* LException::GetErrorString() const {
    return fMessage.PString(fErrorString, 255);
}

const char* LException::what() const noexcept {
    return TCFString::kCannotDisplayCString;
}
