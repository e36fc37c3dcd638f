/*
 * Checks the text of an edit field and the clipboard text that may be pasted into it. Validate
 * tests the constraints and, on a refusal, has ReportInvalidText return the user to the field and
 * show the reason; clipboard checks run each character through the filter's IsValid. SetView must
 * come before a refusal can be reported, since the report works on that view.
 */
#include "src/hiview/inline/CEditTextFilter.h"

#include "carbon/views/ControlDefinitions.h"
#include "src/foundation/messages/UMessenger.h"
#include "base/MacMemory.h"
#include "src/framework/clipboard/CClipboard.h"

#include <cstring>
#include <vector>

namespace {

constexpr short kComplaints = 133;
constexpr short kEmptyComplaint = 1;
constexpr short kTooLongComplaint = 2;
constexpr short kInvalidTextAlert = 129;
constexpr ControlPartCode kEditTextPart = 5;

// The clipboard's data of that type; false when it has none.
bool ReadClip(ResType type, std::vector<UInt8>* bytes) {
    Handle data = nullptr;
    if (!gClipboard || !gClipboard->GetData(type, &data) || !data) return false;
    // The bytes are copied out because the handle is disposed of right after.
    bytes->assign(*data, *data + GetHandleSize(data));
    DisposeHandle(data);
    return true;
}

bool Passes(CEditTextFilter* filter, unsigned long ch) {
    // Carriage return (13) and line feed (10) are refused before the filter is asked, so no filter
    // can let them in.
    if (ch == 13 || ch == 10) return false;
    return !filter || filter->IsValid(ch);
}

bool IsTextClipValidAscii(CEditTextFilter* filter) {
    std::vector<UInt8> bytes;
    if (!ReadClip('TEXT', &bytes)) return false;
    // The casts extend the sign: 0x41 reaches the filter as 0x41, but 0xE9 as 0xFFE9.
    for (UInt8 b : bytes)
        if (!Passes(filter, UInt16(SInt16(SInt8(b))))) return false;
    return true;
}

bool IsTextClipValidUniCode(CEditTextFilter* filter) {
    std::vector<UInt8> bytes;
    if (!ReadClip('utxt', &bytes)) return false;
    // Characters are tested one 16-bit unit at a time, so a surrogate pair reaches the filter as
    // two separate values. Copying with memcpy avoids any demand on the alignment of the bytes.
    for (size_t i = 0; i + sizeof(UniChar) <= bytes.size(); i += sizeof(UniChar)) {
        UniChar unit;
        std::memcpy(&unit, bytes.data() + i, sizeof unit);
        if (!Passes(filter, unit)) return false;
    }
    return true;
}

} // namespace

bool IsTextClipValid(CEditTextFilter* filter) {
    return IsTextClipValidAscii(filter) && IsTextClipValidUniCode(filter);
}

bool CEditTextFilter::IsValid(unsigned long) { return true; }

void CEditTextFilter::Monitor(const TCFString&) {}

bool CEditTextFilter::Validate(const TCFString& text) {
    if (fRequired && text.IsEmpty()) {
        ReportInvalidText(kEmptyComplaint);
        return false;
    }
    // The limit itself is allowed: with a maximum of 8, a text of length 8 passes and one of 9 is
    // refused.
    if (fMaximum > 0 && text.Length() > fMaximum) {
        // Puts the maximum in the second alert parameter. ReportInvalidText later replaces only
        // the first, so the number is still there when the alert is shown.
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
    // Selects from 0 to the text's length: for "Hello", 0 to 5.
    ControlEditTextSelectionRec all{0, SInt16(view.GetEditText().Length())};
    view.SetData(kControlEditTextSelectionTag, kControlEntireControl, sizeof all, &all);
    UMessenger::ParamText(TCFString(kComplaints, item), UMessenger::Param(1), UMessenger::Param(2),
                          UMessenger::Param(3));
    UMessenger::PresentAlert(kInvalidTextAlert, 0);
}
