// A dialog text field that holds a real number, optionally within a range;
// an empty field may stand for a default value. Text that does not start
// with a number, or a number outside the range, is refused with an alert.
#pragma once

#include "src/framework/dialogs/CDialogText.h"

#include <limits>

class CDoubleText : public CDialogText {
public:
    // The complaints: no number; no number or one outside the range (the
    // range's ends as ^1 and ^2).
    enum : short { kNotANumberMessage = 3, kOutOfRangeMessage = 4 };

    CDoubleText() = default;
    ~CDoubleText() override = default;

    // Any number, default 0, empty refused only when required.
    void IDoubleText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                     short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth);

    bool Validate() override;

    virtual void SpecifyRange(double minimum, double maximum);
    // An empty field then stands for value.
    virtual void SpecifyDefaultValue(double value);
    // Shown without decimals; a value the field refuses leaves the text as
    // it was (after the alert).
    virtual void SetDoubleValue(double value);
    // Valid or not.
    virtual double GetDoubleValue();
    virtual void ConvertToDouble(double* value, bool* valid);

private:
    double fMinimum = -std::numeric_limits<double>::infinity();
    double fMaximum = std::numeric_limits<double>::infinity();
    double fDefaultValue = 0;
    bool fRangeGiven = false;
};

// "%5.4lf": at least five characters, four decimals.
void DoubleToString(double value, Str255 text);
// The number the text starts with; 1 when one was read, else 0 and value
// unchanged.
short StringToDouble(ConstStr255Param text, double* value);
