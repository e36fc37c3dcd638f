// A one-line Unicode edit text in the view tree: the pane owns the
// platform's edit text control, takes the keyboard focus while it is the
// gopher and wears the Appearance edit-text frame. A password field keeps
// its text in the control's password data and shows only bullets.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CControl.h"

class CEditTextControl : public CControl {
public:
    // The Edit menu, enabled while a field of a modal window is the gopher.
    static constexpr short kEditMenuID = 3;

    CEditTextControl() = default;
    // The window may have let go of its views first.
    ~CEditTextControl() override;

    // After the pane's words: 24 password when not 0.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // Platform failures are raised.
    void SetTitle(const TCFString& text) override;
    TCFString GetTitle() const override;
    virtual TCFString GetTextString() const { return GetTitle(); }

    // The caret blinks in idle time.
    void Dawdle(long* maxSleep) override;
    // The window's keyboard focus follows the gopher.
    bool BecomeGopher(bool becoming) override;
    void Activate() override;
    void Deactivate() override;

    bool IsPassword() const { return fPassword; }

private:
    ResType TextTag() const;

    bool fPassword = false;
};
