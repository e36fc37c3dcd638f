/*
 * Checks a number in two stages: single characters as they come, then the whole text against the
 * range, if one was set.
 */
#include "src/hiview/inline/CIntegerEditTextFilter.h"

#include "src/foundation/messages/UMessenger.h"

namespace {

constexpr short kNotANumberComplaint = 3;
constexpr short kOutOfRangeComplaint = 4;

} // namespace

bool CIntegerEditTextFilter::IsValid(unsigned long character) {
    if (character >= '0' && character <= '9') return true;
    // The position is not looked at, so a minus sign after a digit passes here.
    return character == '-' && (!fRangeCheck || fMinimum < Int64(0));
}

bool CIntegerEditTextFilter::Validate(const TCFString& text) {
    if (fRangeCheck) {
        unsigned char complete = false;
        Int64 value = text.ToLongLong(&complete);
        if (!complete) {
            ReportInvalidText(kNotANumberComplaint);
            return false;
        }
        if (value < fMinimum || value > fMaximum) {
            // The limits are set before the report that shows them: with 0 to 100, a value of 250
            // is refused naming both.
            UMessenger::ParamText(TCFString(), TCFString::Int(fMinimum), TCFString::Int(fMaximum), TCFString());
            ReportInvalidText(kOutOfRangeComplaint);
            return false;
        }
    }
    return CEditTextFilter::Validate(text);
}

void CIntegerEditTextFilter::SetRange(const Int64& minimum, const Int64& maximum) {
    fRangeCheck = true;
    fMinimum = minimum;
    fMaximum = maximum;
}
