// A static text in the view tree: the pane owns the platform's static-text
// control, whose text and font style it reads and sets. The platform's views
// get their idle time from the event loop itself, so the pane asks for none.
#pragma once

#include "carbon/hiview/HIView.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CControl.h"

class CStaticTextControl : public CControl {
public:
    // The platform control is never shorter.
    static constexpr short kMinimumHeight = 20;

    CStaticTextControl() = default;
    // The window may have gone first and released its views: the pane
    // holds a reference of its own, so the control is still there to let go.
    ~CStaticTextControl() override;

    // A font style is given to the control only for what is set: size above
    // 0, font and face 0 or more, justification -99 or more, colours not
    // null. -50 without the Appearance Manager; a platform failure is raised.
    void IStaticTextControl(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                            short vPlace, const TCFString& text, int size, int font, int style, int justification,
                            const RGBColor* foreColor, const RGBColor* backColor);

    // From 'CNTL' cntlID (a missing one raises the resource failure):
    // rectangle, visibility, value, range and procedure; the text is empty.
    void IStaticTextControl(CView* enclosure, CBureaucrat* supervisor, short cntlID);

    void SetTitle(const TCFString& text) override;
    TCFString GetTitle() const override;
    // Shortened with an ellipsis at truncation (TruncCode) to the pane's
    // width in the system font.
    virtual void SetTitle(const TCFString& text, short truncation);
    virtual void SetTextString(const TCFString& text) { SetTitle(text); }
    // 40 right, 42 centre, any other command left.
    virtual void SetAlignCmd(long command);
    // Each changes one value of the control's font style and keeps the
    // others that are set.
    virtual void SetAlignment(short justification);
    virtual void SetFontNumber(short font);
    virtual void SetFontSize(short size);
    virtual void SetFontStyle(short face);
    virtual void SetWholeLines(bool /*wholeLines*/) {}
    // The small system font, bold when asked, with the justification.
    virtual void SetSmallAppFont(bool bold, short justification);

private:
    void ChangeStyle(SInt16 flag, void (*change)(ControlFontStyleRec&, short), short value);
};
