// The one exception type of the program: a numeric code (a platform status or
// one of the program's own codes) and an optional message. Thrown by value,
// caught by reference; copies share the message's CFString.
//
// Codes are 32-bit everywhere (SInt32), whatever the width of long: records,
// scripts and peers see them as 32-bit numbers, and four-character codes
// such as 'nilP' fit.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

#include <exception>
#include <string>

class LException : public std::exception {
public:
    // Both also tell the thread library that the thread holds a live failure.
    explicit LException(SInt32 code, const TCFString& message = TCFString());
    LException(const LException& other);
    LException& operator=(const LException& other) = default;
    ~LException() override;

    // Throws LException(code, message).
    [[noreturn]] static void Throw(SInt32 code);
    [[noreturn]] static void Throw(SInt32 code, const TCFString& message);

    SInt32 GetErrorCode() const { return fErrorCode; }
    void SetErrorCode(SInt32 code) {
        fErrorCode = code;
        fWhat.clear();
    }

    // The message; TCFString::Empty when there is none.
    const TCFString& GetMessage() const { return fMessage; }
    // The message with one more retain count; the caller releases it.
    CFStringRef GetErrorCFString() const;
    void SetErrorString(const TCFString& message) {
        fMessage = message;
        fWhat.clear();
    }
    // The message as a length-prefixed string of at most 255 characters, in
    // this object's own buffer (valid while the object lives); a longer
    // message is cut, never replaced.
    const unsigned char* GetErrorString() const;

    // The message in UTF-8, or "error " and the code when there is none, so
    // that whoever catches a std::exception can tell the failure.
    const char* what() const noexcept override;

private:
    // fErrorString holds the text of a failed conversion.
    bool IsStandIn() const;

    SInt32 fErrorCode;
    TCFString fMessage;
    mutable Str255 fErrorString = {0};
    mutable std::string fWhat;
};
