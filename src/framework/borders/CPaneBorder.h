// The frame around a pane: which sides, the pen's size and pattern, a drop
// shadow, rounded corners or an oval, and a margin between the pane's frame
// and the border. It also says how far it reaches outside the pane, so that
// the pane invalidates the right area when the border changes.
#pragma once

#include "carbon/drawing/QuickDraw.h"

class CPaneBorder {
public:
    enum : long {
        kBorderLeft = 1,
        kBorderTop = 2,
        kBorderRight = 4,
        kBorderBottom = 8,
        kBorderFrame = 15,
        kBorderOval = 16,
        kBorderRoundRect = 32,
    };

    CPaneBorder();
    explicit CPaneBorder(long flags);
    virtual ~CPaneBorder() = default;

    void IPaneBorder(long flags);
    // From 'PBrd' resID and, when it names one, its 'PAT ' pattern; raises
    // the resource failure when either is missing.
    void IResPaneBorder(short resID);

    virtual void SetPattern(const Pattern* pattern);
    virtual void GetPattern(Pattern* pattern) const;
    // Any flags but a full frame drop the shadow.
    virtual void SetBorderFlags(long flags);
    virtual long GetBorderFlags() const { return fBorderFlags; }
    virtual void SetPenSize(short h, short v);
    virtual void GetPenSize(short* h, short* v) const;
    // Makes the border a full frame with a shadow.
    virtual void SetShadow(short hOffset, short vOffset, short hSize, short vSize);
    virtual void GetShadow(short* hOffset, short* vOffset, short* hSize, short* vSize) const;
    // Makes the border a rounded rectangle.
    virtual void SetRounding(short width, short height);
    virtual void GetRounding(short* width, short* height) const;
    // Added side by side to the pane's rectangle: negative top and left and
    // positive bottom and right move the border out.
    virtual void SetMargin(const Rect* margin);
    virtual void GetMargin(Rect* margin) const;
    // Grows rect (the pane's) to the rectangle the border covers.
    virtual void CalcBorderRect(Rect* rect) const;
    // Draws the border around rect (the pane's) in the current port.
    virtual void DrawBorder(Rect* rect);

    bool HasShadow() const { return fHasShadow; }

    // The 'PAT ' resource of that id; raises the resource failure.
    static Pattern GetPat(short patternID);

protected:
    // The line drawing of a plain border within the border rectangle b, with
    // the pen already set up.
    void DrawPlainBorder(Rect b) const;

    long fBorderFlags = 0;
    Point fPenSize = {1, 1};
    Point fShadowOffset = {2, 2};
    Point fShadowSize = {2, 2};
    Point fRounding = {16, 16};
    Pattern fPattern;
    bool fHasShadow = false;
    Rect fMargin = {0, 0, 0, 0};
};
