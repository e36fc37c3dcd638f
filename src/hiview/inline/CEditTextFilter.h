// What an edit field of a nib dialog accepts: the characters that may be
// typed, and whether its text may end the dialog (a required field must not
// be empty, and no text may pass the maximum length). A refused text is
// explained in alert 129 with the field focused and its text selected.
#pragma once

#include "src/hiview/views/CHIView.h"

class CEditTextFilter {
public:
    CEditTextFilter() = default;
    virtual ~CEditTextFilter() = default;
    CEditTextFilter(const CEditTextFilter&) = delete;
    CEditTextFilter& operator=(const CEditTextFilter&) = delete;

    // Whether the character may be typed; every one here.
    virtual bool IsValid(unsigned long character);
    // After every change of the text; nothing here.
    virtual void Monitor(const TCFString& text);
    // False, once the field showed why, for an empty required text or one
    // longer than the maximum.
    virtual bool Validate(const TCFString& text);
    // A maximum of 0 or less sets no limit.
    virtual void SetConstraints(bool required, long maximum);

    // The view is not retained: the filter lives no longer than the
    // attachment of that view, which goes with the view.
    void SetView(const CHIView& view) { fView = view.Get(); }
    CHIView GetView() const { return CHIView(fView); }
    // Focuses the field with its text selected and shows item of the
    // complaints in alert 129; the other alert parameters keep their texts.
    void ReportInvalidText(short item);

private:
    HIViewRef fView = nullptr;
    bool fRequired = false;
    long fMaximum = 0;
};

// Whether the clipboard's text may be pasted into a field with that filter:
// its 'TEXT' and its 'utxt' data must both be there, hold no line end, and
// pass the filter character by character (a byte from 0x80 up goes to it
// sign-extended to 16 bits, as 0xFF80 to 0xFFFF). No filter: only line ends
// refuse.
bool IsTextClipValid(CEditTextFilter* filter);
