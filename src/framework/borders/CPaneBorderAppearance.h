// The theme's frames around panes: a list box, an edit-text frame with its
// focus ring, and the secondary and primary group boxes; or, for the plain
// kind, an ordinary border with a white line outside it.
#pragma once

#include "src/framework/borders/CPaneBorder.h"

class CPane;

class CPaneBorderAppearance : public CPaneBorder {
public:
    enum : short {
        kPlainBorder = 0,
        kListBoxBorder = 1,
        kEditTextBorder = 2,
        kDropPaneBorder = 3,
        kPrimaryGroupBorder = 4,
    };

    // A full frame for the pane (not owned; may be none); drawFocus: the
    // focus ring shows while the pane is the gopher.
    CPaneBorderAppearance(CPane* pane, bool drawFocus);

    void DrawBorder(Rect* rect) override;
    virtual void SetBorderType(short type) { fBorderType = type; }
    short GetBorderType() const { return fBorderType; }

    // Gives the pane a border of this kind, which the pane owns; -1 keeps the
    // kind the border chose for itself.
    static CPaneBorderAppearance* SetAppearanceBorder(CPane* pane, short type);

    // Each takes the pane's frame in window coordinates.
    void DrawListBorder(Rect* rect);
    void DrawEditTextBorder(Rect* rect);
    void DrawDropPaneBorder(Rect* rect);
    void DrawPrimaryBorder(Rect* rect);

private:
    void DrawWhiteOutline(const Rect* rect) const;
    bool PaneActive() const;
    bool WindowActive() const;
    bool PaneIsGopher() const;

    CPane* fPane;
    bool fDrawFocus;
    short fBorderType = kPlainBorder;
};
