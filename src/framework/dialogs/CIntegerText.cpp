/*
 * Reads a dialog field's text as a whole number of 32-bit range, and writes such numbers into it.
 * ConvertToInteger takes the default for an empty field, otherwise strips one sign and has
 * ReadMagnitude check the digits. Validate adds the inherited checks and the range, and
 * SetIntValue depends on it to decide whether the new text stays.
 */
#include "src/framework/dialogs/CIntegerText.h"

#include "base/Endian.h"
#include "base/MacMemory.h"
#include "src/foundation/messages/UMessenger.h"

namespace {

// These follow the dialog text's own data, whose 32-bit maximum length at 50 ends at 54.
constexpr size_t kMinimumOffset = 54, kMaximumOffset = 58, kDefaultOffset = 62, kRangeGivenOffset = 66;

// Digits only, at most 2147483648 (the magnitude of the lowest value).
bool ReadMagnitude(const UInt8* digits, long count, long long* magnitude) {
    long long number = 0;
    for (long i = 0; i < count; ++i) {
        // Testing before the multiplication keeps the number small however many digits follow.
        // 2147483649 passes here, since its first nine digits make exactly 214748364, and is
        // refused after the loop.
        if (digits[i] < '0' || digits[i] > '9' || number > 214748364) return false;
        number = number * 10 + (digits[i] - '0');
    }
    if (number > 2147483648LL) return false;
    *magnitude = number;
    return true;
}

} // namespace

void CIntegerText::IIntegerText(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                short lineWidth) {
    IDialogText(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, lineWidth);
    fMinimum = kLowest;
    fMaximum = kHighest;
    fDefaultValue = 0;
    fRangeGiven = false;
}

void CIntegerText::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CDialogText::IViewTemp(enclosure, supervisor, data);
    auto bytes = reinterpret_cast<const UInt8*>(data);
    fMinimum = long(SInt32(ReadBE32(bytes + kMinimumOffset)));
    fMaximum = long(SInt32(ReadBE32(bytes + kMaximumOffset)));
    // Equal ends in the template, such as 0 and 0, mean no limits rather than a single allowed
    // value.
    if (fMaximum == fMinimum) {
        fMinimum = kLowest;
        fMaximum = kHighest;
    }
    fDefaultValue = long(SInt32(ReadBE32(bytes + kDefaultOffset)));
    // This only selects the complaint; Validate applies the limits either way.
    fRangeGiven = ReadBE16(bytes + kRangeGivenOffset) != 0;
}

void CIntegerText::SpecifyRange(long minimum, long maximum) {
    fMinimum = minimum;
    fMaximum = maximum;
    fRangeGiven = !(minimum == kLowest && maximum == kHighest);
}

void CIntegerText::SpecifyDefaultValue(long value) {
    fDefaultValue = value;
    SetRequired(false);
}

void CIntegerText::ConvertToInteger(long* value, bool* valid) {
    Str255 text;
    CDialogText::GetTextString(text);
    if (text[0] == 0) {
        *value = fDefaultValue;
        *valid = !IsRequired();
        return;
    }
    *valid = false;
    const UInt8* digits = text + 1;
    long count = text[0];
    bool negative = digits[0] == '-';
    if (negative || digits[0] == '+') {
        ++digits;
        --count;
    }
    long long magnitude = 0;
    // A sign alone is refused. On any refusal value stays untouched, which is why GetIntValue
    // returns 0 for "12a".
    if (count == 0 || !ReadMagnitude(digits, count, &magnitude)) return;
    // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not.
    if (magnitude == 2147483648LL && !negative) return;
    *value = long(negative ? -magnitude : magnitude);
    *valid = true;
}

long CIntegerText::GetIntValue() {
    long value = 0;
    bool valid = false;
    ConvertToInteger(&value, &valid);
    return value;
}

void CIntegerText::SetIntValue(long value) {
    // Kept so that a refused number leaves the earlier text in place; the copy is disposed of in
    // both cases.
    Handle before = CopyTextRange(0, GetLength());
    SetTextString(TCFString::Int(value));
    if (!Validate()) {
        HLock(before);
        SetTextPtr(*before, GetHandleSize(before));
    }
    DisposeHandle(before);
}

bool CIntegerText::Validate() {
    if (!CDialogText::Validate()) return false;
    long value = 0;
    bool valid = false;
    ConvertToInteger(&value, &valid);
    // Both ends belong to the range: 1 to 10 accepts 1 and 10. An empty field's default is checked
    // as well.
    if (valid && (value < fMinimum || value > fMaximum)) valid = false;
    if (valid) return true;
    if (!fRangeGiven) {
        ReportInvalidText(kNotANumberMessage);
        return false;
    }
    UMessenger::ParamText(TCFString(), TCFString::Int(fMinimum), TCFString::Int(fMaximum), TCFString());
    ReportInvalidText(kOutOfRangeMessage);
    return false;
}
