// The hints of a job of the network recording service: a number and a text.
// A copy shares the text (one more retain of the same string).
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CSizzlevoireHints {
public:
    CSizzlevoireHints() = default;
    CSizzlevoireHints(SInt32 number, const TCFString& text) : fNumber(number), fText(text) {}

    SInt32 GetNumber() const { return fNumber; }
    const TCFString& GetText() const { return fText; }

private:
    SInt32 fNumber = 0;
    TCFString fText;
};
