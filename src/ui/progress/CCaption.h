// A line of text in a dialog: a number or a text, drawn in the theme's font
// or the pane's own, shortened in the middle to fit; it can send a command
// when clicked or carry a pop-up menu.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/framework/views/CPane.h"

#include <memory>

class CPopupMenu;
class CTextEnvirons;

class CCaption : public CPane {
public:
    // The mark of the pop-up menu's chosen item: a bullet.
    static constexpr short kPopupMark = 0xA5;
    // No colour of its own.
    static constexpr short kNoColor = -1;

    CCaption();
    ~CCaption() override;

    void ICaption(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                  SizingOption hSizing, SizingOption vSizing);

    // The text read as a decimal number.
    virtual long GetValue() const;
    virtual void SetValue(long value);
    virtual TCFString GetDescriptor() const { return fText; }
    // Drawn at once with immediate update outside the theme font, else at
    // the next update.
    virtual void SetDescriptor(const TCFString& text);
    virtual void SetTextInfo(short font, short size, short style, short mode);
    // 0 flush left, 1 centred, -1 flush right.
    virtual void SetJustification(short justification) { fJustification = justification; }
    // Palette entries; kNoColor for the pen's own.
    virtual void SetPmTextColor(short active, short inactive);
    virtual void SetImmediateUpdate(bool immediate) { fImmediateUpdate = immediate; }
    // The caption takes clicks exactly while it has a command (or a menu).
    virtual void SetClickCmd(long command);
    // 0 takes the menu away.
    virtual void AddPopupMenu(short menuID);
    // 0 fits the caption to its text.
    virtual void AdjustWidth(short width);
    virtual void SetUseThemeFont(bool use) { fUseThemeFont = use; }
    // Also turns the theme font on.
    virtual void SetThemeFontID(UInt16 fontID);

    void Draw(Rect* area) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Activate() override;
    void Deactivate() override;

    short GetJustification() const { return fJustification; }
    bool GetUseThemeFont() const { return fUseThemeFont; }
    UInt16 GetThemeFontID() const { return fThemeFontID; }
    bool GetImmediateUpdate() const { return fImmediateUpdate; }
    long GetClickCmd() const { return fClickCmd; }
    CPopupMenu* GetPopupMenu() const { return fPopupMenu.get(); }

private:
    // The width the text takes, with its margin and the menu's triangle.
    long NaturalWidth();
    void DrawTriangle(long textEnd, long top);
    void UpdateWantsClicks();

    TCFString fText;
    short fJustification = 0;
    bool fImmediateUpdate = false;
    bool fUseThemeFont = false;
    long fClickCmd = 0;
    std::unique_ptr<CPopupMenu> fPopupMenu;
    short fActiveColor = kNoColor;
    short fInactiveColor = kNoColor;
    UInt16 fThemeFontID = 0;
    // In the pane's chain of environments, which owns it.
    CTextEnvirons* fTextEnvirons = nullptr;
};
