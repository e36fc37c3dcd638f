// The editable text field of dialogs: plain text that may be required and
// limited in length, checked when it loses the focus and when its dialog
// ends, with a standard alert for a bad entry. Return, Enter, Tab and
// Escape go on to the dialog; typing is told to the supervisors ('DIA0').
#pragma once

#include "src/framework/text/CEditText.h"

class CDialogText : public CEditText {
public:
    // The field changed by typing; info: its 16-bit view id.
    static constexpr ChangeReason kTypedInto = 'DIA0';
    static constexpr long kNoLimit = 2147483647;
    // The complaints: items of string list 133, shown by alert 129.
    enum : short { kRequiredMessage = 1, kTooLongMessage = 2 };

    // Never styled.
    CDialogText();
    // Losing the focus while it goes validates nothing.
    ~CDialogText() override;

    // Not required, no length limit, validates when it loses the focus.
    void IDialogText(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                     short vPlace, SizingOption hSizing, SizingOption vSizing, short lineWidth);
    // The edit text's template, then required, validate on leaving (16-bit)
    // and the maximum length (32-bit), big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    virtual void SetConstraints(bool required, long maximumLength);
    virtual void SetEditable(bool editable);
    // 1 (disabled) when the field takes no clicks.
    virtual short GetHelpBalloonState();
    // At most 255 characters.
    virtual void GetTextString(Str255 text);
    TCFString GetTextString() override;
    using CEditText::SetTextString;
    // False after the complaint was shown, with the whole text selected.
    virtual bool Validate();
    virtual void SetIsInlineEdit(bool inlineEdit);
    virtual void ReportInvalidText(short item);
    virtual void MakeBorder();
    // A static field takes no clicks and is never the gopher.
    virtual void SetStatic(bool isStatic);
    virtual void DoSetEnabled(bool enabled);
    virtual void DoSetEditable(bool editable);

    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    // Refuses to give up the focus while its text is refused.
    bool BecomeGopher(bool becoming) override;
    void SetEnabled(bool enabled) override;
    // A static field with a border shows only the border.
    void Draw(Rect* area) override;

    bool IsRequired() const { return (fFlags & kRequired) != 0; }

protected:
    enum : Byte { kRequired = 0x80, kValidateOnLeaving = 0x40 };

    void IDialogTextX();
    void SetRequired(bool required);

    Byte fFlags = 0;
    long fMaxLength = kNoLimit;
    bool fInlineEdit = false;
};
