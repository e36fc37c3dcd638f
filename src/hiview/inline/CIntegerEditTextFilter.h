// An edit field that takes a whole number: only digits may be typed, and
// the minus sign while negative numbers are possible. With a range, the
// field's text must read as a number within it to end the dialog.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/hiview/inline/CEditTextFilter.h"

class CIntegerEditTextFilter : public CEditTextFilter {
public:
    bool IsValid(unsigned long character) override;
    // With a range: not a number, or one outside the range, is shown and
    // refused; then the length and emptiness checks of every field.
    bool Validate(const TCFString& text) override;

protected:
    // Turns the range check on, both ends included.
    void SetRange(const Int64& minimum, const Int64& maximum);

private:
    bool fRangeCheck = false;
    Int64 fMinimum;
    Int64 fMaximum;
};
