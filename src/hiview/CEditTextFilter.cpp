/*
 * Checks an edit view's text against a required flag and a maximum length, stopping at the first
 * rule broken. The report puts the keyboard focus on the view and selects all its text before the
 * alert, so the user can retype at once.
 */
#include "src/hiview/CEditTextFilter.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/messages/UMessenger.h"

namespace {

constexpr short kComplaints = 133;
constexpr short kEmptyComplaint = 1;
constexpr short kTooLongComplaint = 2;
constexpr short kInvalidTextAlert = 129;
constexpr ControlPartCode kEditTextPart = 5;

} // namespace

bool CEditTextFilter::IsValid(unsigned long) { return true; }

void CEditTextFilter::Monitor(const TCFString&) {}

bool CEditTextFilter::Validate(const TCFString& text) {
    if (fRequired && text.IsEmpty()) {
        ReportInvalidText(kEmptyComplaint);
        return false;
    }
    // A maximum of 0 or less sets no limit; with 10, ten characters pass and eleven fail.
    if (fMaximum > 0 && text.Length() > fMaximum) {
        // Parameter 1 must be set before the report, which replaces parameter 0 with the complaint
        // and passes the others on as they stand.
        UMessenger::ParamText(UMessenger::Param(0), TCFString::Int(fMaximum), UMessenger::Param(2),
                              UMessenger::Param(3));
        ReportInvalidText(kTooLongComplaint);
        return false;
    }
    return true;
}

void CEditTextFilter::SetConstraints(bool required, long maximum) {
    fRequired = required;
    fMaximum = maximum;
}

void CEditTextFilter::ReportInvalidText(short item) {
    CHIView view = GetView();
    if (WindowRef window = view.GetOwner()) SetKeyboardFocus(window, view, kEditTextPart);
    ControlEditTextSelectionRec all{0, SInt16(view.GetEditText().Length())};
    view.SetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof all, &all);
    UMessenger::ParamText(TCFString(kComplaints, item), UMessenger::Param(1), UMessenger::Param(2),
                          UMessenger::Param(3));
    UMessenger::PresentAlert(kInvalidTextAlert, 0);
}
