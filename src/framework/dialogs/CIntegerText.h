// A dialog text field that holds a whole 32-bit number, optionally within a
// range; an empty field may stand for a default value. Anything but an
// optional sign followed by digits is refused with an alert.
#pragma once

#include "src/framework/dialogs/CDialogText.h"

class CIntegerText : public CDialogText {
public:
    // The complaints: no number; no number or one outside the range (the
    // range's ends as ^1 and ^2).
    enum : short { kNotANumberMessage = 3, kOutOfRangeMessage = 4 };
    static constexpr long kLowest = -2147483647L - 1;
    static constexpr long kHighest = 2147483647L;

    CIntegerText() = default;
    ~CIntegerText() override = default;

    // Any 32-bit number, default 0, empty refused only when required.
    void IIntegerText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                      short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // The dialog text's template, then minimum, maximum (equal to the
    // minimum: the whole range), default value (32-bit) and range given
    // (16-bit), big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    bool Validate() override;

    virtual void SpecifyRange(long minimum, long maximum);
    // An empty field then stands for value.
    virtual void SpecifyDefaultValue(long value);
    // A value the field refuses leaves the text as it was (after the alert).
    virtual void SetIntValue(long value);
    // Valid or not.
    virtual long GetIntValue();
    // value is left alone when the text is no number.
    virtual void ConvertToInteger(long* value, bool* valid);

private:
    long fMinimum = kLowest;
    long fMaximum = kHighest;
    long fDefaultValue = 0;
    bool fRangeGiven = false;
};
