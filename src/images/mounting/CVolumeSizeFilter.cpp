/*
 * Judges the typed size as text and turns the verdict into the state of two views: Monitor asks
 * WarningItem for a message number and sets the button and the warning by it, touching a view only
 * when it is not null.
 */
#include "src/images/mounting/CVolumeSizeFilter.h"

#include <vector>

CVolumeSizeFilter::CVolumeSizeFilter(CHIView okButton, CHIView warning)
    : fOKButton(okButton), fWarning(warning) {}

short CVolumeSizeFilter::WarningItem(const TCFString& text) {
    const long length = text.Length();
    if (length == 0) return kNotNumberItem;
    std::vector<unsigned short> units(size_t(length), 0);
    text.Unicode(length, units.data());
    // Digits only: long texts of digits are sizes too large, not overflows.
    for (unsigned short unit : units)
        if (unit < '0' || unit > '9') return kNotNumberItem;
    size_t first = 0;
    while (first + 1 < units.size() && units[first] == '0')
        ++first;
    // Leading zeros are skipped by now, but one digit is kept, so "007" counts as one digit and
    // "000" ends as 0, too small. Seven digits suffice for 2097152, and 9999999 still fits a
    // 32-bit long.
    if (units.size() - first > 7) return kTooLargeItem;
    long value = 0;
    for (size_t i = first; i < units.size(); ++i)
        value = value * 10 + (units[i] - '0');
    if (value < kMinimumSize) return kTooSmallItem;
    if (value > kMaximumSize) return kTooLargeItem;
    return 0;
}

void CVolumeSizeFilter::Monitor(const TCFString& text) {
    const short item = WarningItem(text);
    if (item == 0) {
        if (!fOKButton.IsNull()) fOKButton.Enable();
        if (!fWarning.IsNull()) fWarning.Hide();
        return;
    }
    if (!fOKButton.IsNull()) fOKButton.Disable();
    if (!fWarning.IsNull()) {
        fWarning.SetStaticText(TCFString(kMessages, item));
        fWarning.Show();
    }
}
