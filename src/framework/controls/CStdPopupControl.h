// The standard pop-up button with its title: a control pane whose menu is
// managed by CMenuController. Its value is the current item; choosing
// another item tells the pane's dependents with 'POP0' and sends the item's
// command into the chain of command.
#pragma once

#include "src/framework/controls/CMenuController.h"
#include "src/framework/views/CControl.h"

class CStdPopupControl : public CControl, public CMenuController {
public:
    // 'POP0': info points to the 16-bit item.
    static constexpr ChangeReason kItemChanged = 'POP0';
    // The button's height whatever a template says.
    static constexpr short kPopupHeight = 22;
    // The pop-up button procedure; + useWFont, + fixed width.
    static constexpr SInt16 kPopupProc = 1008;
    // Room a measured title takes besides its text.
    static constexpr short kTitleMargin = 12;
    static constexpr short kJustifyMargin = 11;

    CStdPopupControl() : CMenuController(this) {}
    // The window may have gone first and released its views: the pane holds
    // a reference of its own, so the control is still there to let go.
    ~CStdPopupControl() override;

    // From 'CNTL' cntlID: rectangle, visibility, procedure, title, the
    // menu's id as the minimum and the title's width as the maximum.
    void IStdPopupControl(short cntlID, CView* enclosure, CBureaucrat* supervisor);
    // A template made here: width 0 reaches to 10 pixels short of the
    // enclosure's right edge; 22 high, fixed, the system font, variable width.
    void IStdPopupControl(short menuID, CView* enclosure, CBureaucrat* supervisor, short width, short height,
                          short hPlace, short vPlace);
    void INewStdPopupControl(short width, short height, short hPlace, short vPlace, const TCFString& title,
                             bool visible, SInt16 procID, CView* enclosure, CBureaucrat* supervisor, short cntlID);
    // Words at 22 menu id (kNoMenuID: none), 26 window font, 28 variable
    // width. A template lower than the button grows upwards, so that its
    // bottom edge stays.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // Value, drawing and clicks run with the menu lent to the control.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(Rect* area) override;
    void SetValue(short item) override;
    short GetValue() const override;

    virtual void InitPopupButton(short menuID, ResType resType, short initialItem);
    // Moves the pane so that its box begins at |boxOrigin|; answers where it
    // begins then.
    virtual short AlignPopup(short boxOrigin);
    // Where the box begins: the pane's left plus its title's width.
    virtual short GetBoxHOrigin();
    // The title (null: the menu's) measured as drawn: " " counts as empty and
    // a missing final ":" is added; 0 for no title.
    virtual short GetTitleWidth(const TCFString* title = nullptr);
    void SetControlMenuData(MenuRef menu) override;
    // The title's width when it fits in width, else -1; 0 for no title.
    virtual short JustifyTitle(const TCFString& title, short width);

    // Moves the pop-up whose box begins further left so that both begin at
    // the same place.
    static void AlignXPopups(CStdPopupControl* first, CStdPopupControl* second);

    bool UsesWindowFont() const { return fUsesWindowFont; }

protected:
    TCFString MenuTitle() const;
    ThemeFontID TitleFont() const;
    void MakePopupControl(const TCFString& title, bool visible, SInt16 procID, short menuID, short titleWidth);

    bool fUsesWindowFont = false;

private:
    static OSStatus HandleViewDraw(EventHandlerCallRef callRef, EventRef event, void* data);

    EventHandlerRef fViewDrawHandler = nullptr;
};
