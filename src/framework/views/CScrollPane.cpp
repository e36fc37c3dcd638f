/*
 * Connects up to two scroll bars with a panorama and keeps both showing the same position.
 * AdjustScrollMax copies the panorama's extent and span and derives the bar units and maximums;
 * Calibrate then sets the thumbs, so it has to come second. Arrows and pages go through PartAmount
 * and PinnedScrollBy, thumb moves through DoThumbDrag, and both end in DoScroll, which has the
 * panorama move. Positions are in the panorama's units, bar values in multiples of a bar unit.
 */
#include "src/framework/views/CScrollPane.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "src/framework/views/CPanorama.h"
#include "src/framework/views/CScrollBar.h"
#include "src/framework/views/CSizeBox.h"

#include <algorithm>

namespace {

// Bar values are 16-bit, so longer contents need more than one unit for each value.
constexpr long kMaxBarValue = 32767;
constexpr unsigned long kPageDelayTicks = 3;

short BigEndian16(const char* data, size_t offset) {
    return short(ReadBE16(reinterpret_cast<const UInt8*>(data) + offset));
}

} // namespace

// Gets the finished thumb moves of bars without live scrolling; live ones come in through
// DoHorizScroll and DoVertScroll.
void SBarThumbFunc(CScrollBar* bar, short delta) {
    auto* pane = dynamic_cast<CScrollPane*>(bar->GetSupervisor());
    if (!pane) return;
    if (bar->GetOrientation() == VERTICAL)
        pane->DoThumbDrag(0, delta);
    else
        pane->DoThumbDrag(delta, 0);
}

CScrollPane::~CScrollPane() {
    if (fPanorama) fPanorama->SetScrollPane(nullptr);
}

void CScrollPane::IScrollPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                              short vPlace, SizingOption hSizing, SizingOption vSizing, bool hasHorizontal,
                              bool hasVertical, bool hasSizeBox) {
    // The pane's frame and size must be set before MakeParts, which places the bars by them.
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetWantsClicks(true);
    MakeParts(hasHorizontal, hasVertical, hasSizeBox);
}

void CScrollPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    fHStep = BigEndian16(data, 22);
    fVStep = BigEndian16(data, 24);
    fHOverlap = BigEndian16(data, 26);
    fVOverlap = BigEndian16(data, 28);
    SetWantsClicks(true);
    MakeParts(BigEndian16(data, 30) != 0, BigEndian16(data, 32) != 0, BigEndian16(data, 34) != 0);
}

void CScrollPane::MakeParts(bool hasHorizontal, bool hasVertical, bool hasSizeBox) {
    // The corner is left free if a size box stands there or two bars would meet; a single bar
    // without a size box takes the full length.
    short allowance = hasSizeBox || (hasHorizontal && hasVertical) ? kCornerAllowance : 0;
    if (hasHorizontal) {
        fHScrollBar = new CScrollBar;
        // The pane is both enclosure and supervisor: the action routine and SBarThumbFunc find it
        // as supervisor, CScrollBar::DoClick as enclosure.
        fHScrollBar->IScrollBar(this, this, HORIZONTAL, short(fWidth - allowance), short(fFrame.left),
                                short(fFrame.bottom - kBarInset));
        fHScrollBar->SetActionProc(SBarActionProc);
        fHScrollBar->SetThumbFunc(SBarThumbFunc);
    }
    if (hasVertical) {
        fVScrollBar = new CScrollBar;
        fVScrollBar->IScrollBar(this, this, VERTICAL, short(fHeight - allowance), short(fFrame.right - kBarInset),
                                short(fFrame.top));
        fVScrollBar->SetActionProc(SBarActionProc);
        fVScrollBar->SetThumbFunc(SBarThumbFunc);
    }
    if (hasSizeBox) {
        fSizeBox = new CSizeBox;
        fSizeBox->ISizeBox(this, this);
    }
}

void CScrollPane::InstallPanorama(CPanorama* panorama) {
    fPanorama = panorama;
    if (!panorama) return;
    // The link back comes first, so the panorama can report its own changes from here on. The bars
    // are then set up from its present extent and position.
    panorama->SetScrollPane(this);
    AdjustScrollMax();
    Calibrate();
}

void CScrollPane::ForgetPanorama(CPanorama* panorama) {
    // A panorama that has since been replaced must not cut the link to the one now installed.
    if (fPanorama == panorama) fPanorama = nullptr;
}

void CScrollPane::SetSteps(short h, short v) {
    fHStep = h;
    fVStep = v;
}

void CScrollPane::GetSteps(short* h, short* v) const {
    *h = fHStep;
    *v = fVStep;
}

void CScrollPane::SetOverlaps(short h, short v) {
    fHOverlap = h;
    fVOverlap = v;
}

void CScrollPane::GetBarUnits(short* h, short* v) const {
    *h = fHBarUnit;
    *v = fVBarUnit;
}

// One pixel comes off each side, and kCornerAllowance more at the bottom or right where a bar
// stands.
void CScrollPane::GetInterior(LongRect* interior) const {
    *interior = fFrame;
    interior->top += 1;
    interior->left += 1;
    interior->bottom -= fHScrollBar ? 1 + kCornerAllowance : 1;
    interior->right -= fVScrollBar ? 1 + kCornerAllowance : 1;
}

void CScrollPane::ChangeSize(const Rect* delta, bool redraw) {
    // The resize comes first, because the spans read below depend on the frame it leaves behind.
    CPane::ChangeSize(delta, redraw);
    AdjustScrollMax();
    Calibrate();
}

void CScrollPane::AdjustScrollMax() {
    if (!fPanorama) return;
    fPanorama->GetExtent(&fHExtent, &fVExtent);
    fPanorama->GetFrameSpan(&fHSpan, &fVSpan);
    // The smallest whole unit that keeps the values in range: an extent of 40000 gives 40000 /
    // 32767 + 1 = 2, an extent of 1000 gives 1.
    fHBarUnit = short(fHExtent / kMaxBarValue + 1);
    fVBarUnit = short(fVExtent / kMaxBarValue + 1);
    // A step smaller than a bar unit could scroll without moving the thumb, so steps grow to at
    // least one unit. They are not reduced again when the contents get shorter.
    fHStep = std::max(fHStep, fHBarUnit);
    fVStep = std::max(fVStep, fVBarUnit);
    long h, v;
    fPanorama->GetFramePosition(&h, &v);
    if (fHScrollBar) {
        // The maximum is the last position that still fills the frame, or the present position if
        // that lies further on, so that the thumb can show it.
        fHScrollBar->SetMaxValue(short(std::max(h, fHExtent - fHSpan) / fHBarUnit));
        fHScrollBar->SetViewSize(fHSpan);
    }
    if (fVScrollBar) {
        fVScrollBar->SetMaxValue(short(std::max(v, fVExtent - fVSpan) / fVBarUnit));
        fVScrollBar->SetViewSize(fVSpan);
    }
}

void CScrollPane::Calibrate() {
    if (!fPanorama) return;
    long h, v;
    // Relies on the bar units from the last AdjustScrollMax. With a unit of 2, position 101 shows
    // as value 50.
    fPanorama->GetFramePosition(&h, &v);
    if (fHScrollBar) fHScrollBar->SetValue(short(h / fHBarUnit));
    if (fVScrollBar) fVScrollBar->SetValue(short(v / fVBarUnit));
}

// Gives the distance for one click, before pinning; up and left are negative. An unknown part
// gives 0.
long CScrollPane::PartAmount(short part, short step, short overlap, short span) const {
    switch (part) {
    case kControlUpButtonPart:
        return -step;
    case kControlDownButtonPart:
        return step;
    case kControlPageUpPart:
        // Three ticks, a twentieth of a second, slow down repeated paging while the mouse is held.
        Delay(kPageDelayTicks, nullptr);
        // A page keeps the overlap in view: span 20 and overlap 2 move by 18. If the overlap is as
        // large as the span, it still moves by 1 in the right direction.
        return std::min(overlap - span, -1);
    case kControlPageDownPart:
        Delay(kPageDelayTicks, nullptr);
        return std::max(span - overlap, 1);
    default:
        return 0;
    }
}

// During a live drag the bar has moved and the contents have not. Value 60 at position 100 with a
// unit of 2 gives 60 - 50 = 10 values still to scroll.
short CScrollPane::ThumbChange(CScrollBar* bar, long position, short barUnit) const {
    return bar ? short(bar->GetValue() - position / barUnit) : 0;
}

void CScrollPane::DoHorizScroll(short part) {
    if (!fPanorama) return;
    short hStep, vStep;
    fPanorama->GetSteps(&hStep, &vStep);
    long h, v;
    fPanorama->GetFramePosition(&h, &v);
    if (part == kControlIndicatorPart) {
        if (short change = ThumbChange(fHScrollBar, h, fHBarUnit)) {
            DoThumbDrag(change, 0);
            // Scrolling sets the port up for other panes; the bar is prepared again because the
            // control is still being tracked.
            if (fHScrollBar) fHScrollBar->Prepare();
        }
        return;
    }
    // Arrows and pages are pinned, so holding an arrow at the end of the contents scrolls nothing.
    long amount = PartAmount(part, hStep, fHOverlap, fHSpan);
    PinnedScrollBy(amount, 0);
    if (amount && fHScrollBar) fHScrollBar->Prepare();
}

void CScrollPane::DoVertScroll(short part) {
    if (!fPanorama) return;
    short hStep, vStep;
    fPanorama->GetSteps(&hStep, &vStep);
    long h, v;
    fPanorama->GetFramePosition(&h, &v);
    // A live thumb move. When the contents already match the bar, the change is 0 and nothing
    // scrolls.
    if (part == kControlIndicatorPart) {
        if (short change = ThumbChange(fVScrollBar, v, fVBarUnit)) {
            DoThumbDrag(0, change);
            if (fVScrollBar) fVScrollBar->Prepare();
        }
        return;
    }
    long amount = PartAmount(part, vStep, fVOverlap, fVSpan);
    PinnedScrollBy(0, amount);
    if (amount && fVScrollBar) fVScrollBar->Prepare();
}

long CScrollPane::ThumbMove(CScrollBar* bar, short delta, long home, long position, long extent, short span,
                            short barUnit) const {
    if (!delta || !bar) return 0;
    if (bar->GetValue() == bar->GetMinValue()) return home - position;
    // Rounding could leave the last units out of reach, so the maximum goes to the true end. With
    // extent 40000, span 399 and unit 2, the maximum 19800 stands for 39600, while the end is at
    // 39601.
    if (bar->GetValue() == bar->GetMaxValue()) return std::max(0L, extent - span - position);
    return long(delta) * barUnit;
}

void CScrollPane::DoThumbDrag(short hDelta, short vDelta) {
    if (!fPanorama) return;
    LongPt home;
    fPanorama->GetHomePosition(&home);
    long h, v;
    fPanorama->GetFramePosition(&h, &v);
    long hMove = ThumbMove(fHScrollBar, hDelta, home.h, h, fHExtent, fHSpan, fHBarUnit);
    long vMove = ThumbMove(fVScrollBar, vDelta, home.v, v, fVExtent, fVSpan, fVBarUnit);
    // The bars are not calibrated here, since the drag has already put the thumb where it belongs.
    if (hMove || vMove) DoScroll(hMove, vMove);
}

void CScrollPane::DoScroll(long h, long v) {
    if (fPanorama) fPanorama->Scroll(h, v, true);
}

// Limits a move to what is left in its direction. At position 4, -10 becomes -4; at position 90
// with extent 100 and span 5, 18 becomes 5. Past the end, a forward move becomes 0.
long CScrollPane::Pinned(long amount, long position, long extent, short span) {
    if (amount < 0) return std::max(amount, -position);
    return std::min(amount, std::max(0L, extent - position - span));
}

void CScrollPane::PinnedScrollBy(long h, long v) {
    if (!fPanorama) return;
    long hPosition, vPosition;
    fPanorama->GetFramePosition(&hPosition, &vPosition);
    // Extent and span are the copies from the last AdjustScrollMax, so it must have run since the
    // contents or the frame changed.
    h = Pinned(h, hPosition, fHExtent, fHSpan);
    v = Pinned(v, vPosition, fVExtent, fVSpan);
    if (!h && !v) return;
    DoScroll(h, v);
    // The maximum can depend on the position, so it is worked out again after the move and before
    // the thumbs are set.
    AdjustScrollMax();
    Calibrate();
}
