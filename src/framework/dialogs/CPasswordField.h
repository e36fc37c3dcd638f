// A dialog text field that shows a bullet for each character and keeps the
// real text apart, so that it is never drawn, copied or undone into view.
#pragma once

#include "src/framework/dialogs/CDialogText.h"

class CPasswordField : public CDialogText {
public:
    static constexpr char kBullet = char(0xA5);

    CPasswordField() = default;
    ~CPasswordField() override = default;

    // Keeps at most 255 characters, as many as the field shows bullets.
    void SetTextString(const TCFString& text) override;
    using CDialogText::SetTextString;
    // Text set by the program (Mac Roman) becomes the password too, so the
    // field never shows it.
    void SetTextPtr(const char* text, long length) override;
    // The password, not the bullets.
    TCFString GetTextString() override;
    using CDialogText::GetTextString;
    // Keeps the Edit menu off while it has the focus.
    bool BecomeGopher(bool becoming) override;
    // A typed character replaces the selection in the password as its
    // bullet does in the field; either delete key empties both.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;

private:
    void TypeIntoPassword(char theChar);

    TCFString fPassword;
};
