// One scroll bar of a scroll pane: a control made from 'CNTL' 300 that
// reports its arrows and pages through the program-wide action routine to its
// supervisor, and thumb moves through its thumb function.
#pragma once

#include "src/framework/views/CControl.h"

enum Orientation : SInt32 { HORIZONTAL = 0, VERTICAL = 1 };

class CScrollBar;
using ThumbFunc = void (*)(CScrollBar* bar, short delta);

class CScrollBar : public CControl {
public:
    static constexpr short kTemplateID = 300;
    static constexpr short kThickness = 16;

    CScrollBar() = default;

    // Horizontal: length wide, 16 high, elastic across and fixed to the
    // bottom; vertical: the other way round, fixed to the right. The bar
    // starts hidden unless its template is visible; its control shows when
    // the bar first draws. A missing template or control fails.
    void IScrollBar(CView* enclosure, CBureaucrat* supervisor, Orientation orientation, short length, short hPlace,
                    short vPlace);

    Orientation GetOrientation() const { return fOrientation; }
    void SetThumbFunc(ThumbFunc thumbFunc) { fThumbFunc = thumbFunc; }
    void DoThumbDragged(short delta) override;
    // The size of the scrolled view, for a thumb in proportion to it.
    virtual void SetViewSize(long viewSize);

    // Then the enclosing scroll pane's bars are brought in step.
    void DoClick(Point hitPt, short modifiers, long when) override;
    void Draw(Rect* area) override;
    // The control does not draw while it moves.
    void Offset(long dh, long dv, bool redraw) override;
    void Activate() override { CControl::Activate(); }
    void Deactivate() override { CControl::Deactivate(); }

    // Whether the system has Appearance 1.1: live scroll bars.
    static bool HasLiveScrolling();

private:
    void MakeMacControl();

    Orientation fOrientation = HORIZONTAL;
    ThumbFunc fThumbFunc = nullptr;
};

// The action routine of every scroll bar: arrows, pages and live thumb moves
// go to the bar's supervisor, a scroll pane.
extern ControlActionUPP SBarActionProc;
void sSBarActionProc(ControlRef control, ControlPartCode part);
