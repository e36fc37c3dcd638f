/*
 * Converts a dialog field's text to a real number and back, and checks the number against a range.
 * Validate runs the inherited checks first, then converts the text and compares the result.
 * SetDoubleValue writes the new text before Validate judges it, and restores the old text on a
 * refusal.
 */
#include "src/framework/dialogs/CDoubleText.h"

#include "base/MacMemory.h"
#include "src/foundation/messages/UMessenger.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

void DoubleToString(double value, Str255 text) {
    // The longest finite double takes 315 characters here, sign and decimals included; the result
    // is then cut to the 255 a Str255 holds.
    char buffer[320];
    int length = std::snprintf(buffer, sizeof buffer, "%5.4lf", value);
    length = std::clamp(length, 0, 255);
    text[0] = UInt8(length);
    std::memcpy(text + 1, buffer, size_t(length));
}

short StringToDouble(ConstStr255Param text, double* value) {
    char buffer[256];
    std::memcpy(buffer, text + 1, text[0]);
    buffer[text[0]] = '\0';
    double read;
    // Trailing text is ignored: "12abc" reads as 12.
    if (std::sscanf(buffer, "%lf", &read) != 1) return 0;
    *value = read;
    return 1;
}

void CDoubleText::IDoubleText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                              short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth) {
    IDialogText(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing, lineWidth);
    fMinimum = -std::numeric_limits<double>::infinity();
    fMaximum = std::numeric_limits<double>::infinity();
    fDefaultValue = 0;
    fRangeGiven = false;
}

void CDoubleText::SpecifyRange(double minimum, double maximum) {
    fMinimum = minimum;
    fMaximum = maximum;
    // One finite end is enough to count as a range; Validate uses this only to choose the
    // complaint.
    fRangeGiven = minimum != -std::numeric_limits<double>::infinity() ||
                  maximum != std::numeric_limits<double>::infinity();
}

void CDoubleText::SpecifyDefaultValue(double value) {
    fDefaultValue = value;
    // While the field is required, the inherited Validate refuses an empty text before the default
    // is looked at.
    SetRequired(false);
}

void CDoubleText::ConvertToDouble(double* value, bool* valid) {
    if (GetLength() == 0) {
        *value = fDefaultValue;
        *valid = !IsRequired();
        return;
    }
    Str255 text;
    CDialogText::GetTextString(text);
    *valid = StringToDouble(text, value) == 1;
}

double CDoubleText::GetDoubleValue() {
    // A failed conversion leaves this as it is, so "abc" gives 0.
    double value = 0;
    bool valid = false;
    ConvertToDouble(&value, &valid);
    return value;
}

void CDoubleText::SetDoubleValue(double value) {
    Handle before = CopyTextRange(0, GetLength());
    // Validate reads this rounded text, not the argument, so 2.7 is judged as 3.
    SetTextString(TCFString::Double(value, "%.0f"));
    if (!Validate()) {
        // Locked because SetTextPtr works from a bare pointer into a block that could otherwise
        // move.
        HLock(before);
        SetTextPtr(*before, GetHandleSize(before));
    }
    DisposeHandle(before);
}

bool CDoubleText::Validate() {
    if (!CDialogText::Validate()) return false;
    double value = 0;
    bool valid = false;
    ConvertToDouble(&value, &valid);
    // A read "nan" lies within no range, not even the unlimited one.
    if (valid && !(value >= fMinimum && value <= fMaximum)) valid = false;
    if (valid) return true;
    if (!fRangeGiven) {
        ReportInvalidText(kNotANumberMessage);
        return false;
    }
    Str255 minimum, maximum;
    DoubleToString(fMinimum, minimum);
    DoubleToString(fMaximum, maximum);
    UMessenger::ParamText(TCFString(), TCFString(minimum), TCFString(maximum), TCFString());
    ReportInvalidText(kOutOfRangeMessage);
    return false;
}
