// The size field of the scratch partition sheet: whole numbers of MiB from 1
// to 2097152. Any other text disables OK and shows why beneath the field.
#pragma once

#include "src/hiview/inline/CIntegerEditTextFilter.h"

class CVolumeSizeFilter : public CIntegerEditTextFilter {
public:
    static constexpr long kMinimumSize = 1, kMaximumSize = 2097152;
    // Warnings (STR# 8101): not a number, too small, too large.
    static constexpr short kMessages = 8101;
    static constexpr short kNotNumberItem = 91, kTooSmallItem = 92, kTooLargeItem = 93;

    CVolumeSizeFilter(CHIView okButton, CHIView warning);

    void Monitor(const TCFString& text) override;
    // The warning item for the text; 0 when it is a good size.
    static short WarningItem(const TCFString& text);

private:
    CHIView fOKButton;
    CHIView fWarning;
};
