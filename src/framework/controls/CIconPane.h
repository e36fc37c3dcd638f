// A 32 × 32 pane showing an icon that sends its click command when a click
// is released over it: the colour icon ('cicn') of its id when it is asked
// for one and there is one, else the black-and-white icon ('ICON'). Pressed,
// a colour icon shows darkened, a black-and-white one inverted within the
// icon's shape.
#pragma once

#include "carbon/drawing/ColorIcons.h"
#include "src/framework/views/CPane.h"

class CIconPane : public CPane {
public:
    static constexpr short kIconSize = 32;
    static constexpr Size kIconBytes = 128;

    CIconPane() = default;
    ~CIconPane() override;
    CIconPane(const CIconPane&) = delete;
    CIconPane& operator=(const CIconPane&) = delete;

    // A pane that wants clicks. A missing or short icon fails.
    void IIconPane(CView* enclosure, CBureaucrat* supervisor, short h, short v, SizingOption hSizing,
                   SizingOption vSizing, short iconID, bool useColour);
    // The pane's template, then the icon id (offset 22), the colour flag
    // (byte, 24) and the click command (32-bit, 26).
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    virtual void SetClickCmd(long command) { fClickCmd = command; }
    virtual long GetClickCmd() const { return fClickCmd; }
    short GetIconID() const { return fIconID; }
    bool HasColourIcon() const { return fColourIcon != nullptr; }

    void Draw(Rect* area) override;
    virtual void DrawIcon(bool hilited);
    // Follows the mouse while the button is down, pressed while it is over
    // the pane; true when it comes up over the pane.
    virtual bool Track();
    void DoClick(Point hitPt, short modifiers, long when) override;

    // The mask of the icon drawn last: its shape, 4 bytes a row.
    static UInt8 cIconMaskBits[kIconBytes];
    static bool cHaveIconDispatch;

protected:
    void IIconPaneX(bool useColour);

    short fIconID = 0;
    UInt8 fIconBits[kIconBytes] = {};
    CIconHandle fColourIcon = nullptr;
    long fClickCmd = 0;

private:
    bool MouseInFrame(Point where);
};
