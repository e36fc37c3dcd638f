// The pane around a panorama with an optional horizontal bar, vertical bar and
// size box: it keeps the bars in step with the panorama and turns arrow and
// page clicks and thumb drags into scrolling within the contents' bounds.
#pragma once

#include "src/framework/views/CPane.h"

class CPanorama;
class CScrollBar;
class CSizeBox;

class CScrollPane : public CPane {
public:
    static constexpr short kBarInset = 16;
    static constexpr short kCornerAllowance = 15;

    CScrollPane() = default;
    // The panorama stays, without a scroll pane.
    ~CScrollPane() override;

    void IScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                     short vPlace, SizingOption hSizing, SizingOption vSizing, bool hasHorizontal, bool hasVertical,
                     bool hasSizeBox);
    // The pane's template, then the steps, the overlaps and whether there are
    // a horizontal bar, a vertical bar and a size box, 16-bit big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // Links both ways and brings the bars in step.
    virtual void InstallPanorama(CPanorama* panorama);
    // A panorama going away: the scroll pane no longer scrolls it.
    void ForgetPanorama(CPanorama* panorama);
    CPanorama* GetPanorama() const { return fPanorama; }
    CScrollBar* GetHScrollBar() const { return fHScrollBar; }
    CScrollBar* GetVScrollBar() const { return fVScrollBar; }
    CSizeBox* GetSizeBox() const { return fSizeBox; }

    virtual void SetSteps(short h, short v);
    virtual void GetSteps(short* h, short* v) const;
    virtual void SetOverlaps(short h, short v);
    short GetHSpan() const { return fHSpan; }
    short GetVSpan() const { return fVSpan; }
    void GetBarUnits(short* h, short* v) const;

    // The frame inside its 1-pixel edge, less the bars.
    void GetInterior(LongRect* interior) const override;
    void ChangeSize(const Rect* delta, bool redraw) override;

    // Bar units from the extent (16-bit bar values), steps at least a bar
    // unit, the bars' maximum and view size.
    virtual void AdjustScrollMax();
    // The bars' values from the panorama's position.
    virtual void Calibrate();
    // Arrow (20, 21), page (22, 23) and live thumb (129) parts of a bar.
    virtual void DoHorizScroll(short part);
    virtual void DoVertScroll(short part);
    // The thumb moved by bar values; the ends reach the contents' ends.
    virtual void DoThumbDrag(short hDelta, short vDelta);
    virtual void DoScroll(long h, long v);
    // Scrolls by units, kept within the contents.
    virtual void PinnedScrollBy(long h, long v);

private:
    void MakeParts(bool hasHorizontal, bool hasVertical, bool hasSizeBox);
    // How far an arrow or page part scrolls on one axis.
    long PartAmount(short part, short step, short overlap, short span) const;
    // A live thumb's change, in bar values, against the position.
    short ThumbChange(CScrollBar* bar, long position, short barUnit) const;
    long ThumbMove(CScrollBar* bar, short delta, long home, long position, long extent, short span,
                   short barUnit) const;
    static long Pinned(long amount, long position, long extent, short span);

    CPanorama* fPanorama = nullptr;
    CScrollBar* fHScrollBar = nullptr;
    CScrollBar* fVScrollBar = nullptr;
    CSizeBox* fSizeBox = nullptr;
    long fHExtent = 0;
    long fVExtent = 0;
    short fHBarUnit = 1;
    short fVBarUnit = 1;
    short fHSpan = 0;
    short fVSpan = 0;
    short fHStep = 1;
    short fVStep = 1;
    short fHOverlap = 1;
    short fVOverlap = 1;
};

// The thumb function of a scroll pane's bars.
void SBarThumbFunc(CScrollBar* bar, short delta);
