/*
 * Places a rectangle inside its enclosure, works out its visible part, converts coordinates, and
 * draws, tracks and prints on that basis. The conversions rest on window = frame - origin. Setup,
 * moves and resizes settle frame and origin first, then the aperture, then pass the change to
 * subviews that are panes. They also call ForceNextPrepare, because Prepare, which sets port,
 * origin and clip, returns at once for the view already prepared. Refreshing only invalidates
 * window areas; DrawAll draws the pane and hands subviews to Pane_Draw, which calls their DrawAll.
 * Printing takes the same path with cPageArea as the page's offset.
 */
#include "src/framework/views/CPane.h"

#include "carbon/windows/MacWindows.h"
#include "base/Clock.h"
#include "src/framework/views/CEnvirons.h"
#include "src/framework/core/CMouseTask.h"
#include "src/framework/borders/CPaneBorder.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/windows/CWindow.h"

namespace {

// A remainder by this lies between -8191 and 8191, which leaves at least 24576 coordinates of the
// 16-bit range on either side of the port's origin.
constexpr long kLongOriginModulus = 8192;

// Reads through unsigned char so that a low byte above 0x7F does not spread its sign into the high
// byte. The cast to short then restores the sign of the whole: the bytes FF FE give 65534, which
// becomes -2.
short BigEndian16(const char* data, int offset) {
    auto* bytes = reinterpret_cast<const unsigned char*>(data + offset);
    return short((bytes[0] << 8) | bytes[1]);
}

// Null for a null view or one that is no pane; the loops over subviews rely on that to skip such
// entries.
CPane* AsPane(CView* view) {
    return dynamic_cast<CPane*>(view);
}

void OffsetLong(LongRect* r, long dh, long dv) {
    OffsetLongRect(r, dh, dv);
}

} // namespace

// Leaves the pane without an enclosure, port or computed frame; IPane or IViewTemp supplies them
// afterwards.
CPane::CPane() {
    PokeVisible(true);
    PokeActive(true);
}

CPane::CPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
             SizingOption hSizing, SizingOption vSizing)
    : CView(enclosure, supervisor), fWidth(width), fHeight(height), fHPlace(hPlace), fVPlace(vPlace),
      fHSizing(hSizing), fVSizing(vSizing) {
    PokeVisible(true);
    PokeActive(true);
    // Virtual calls made during construction reach CPane's own CalcFrame and CalcAperture, even
    // when a subclass overrides them. A subclass that needs its overrides here has to go through
    // the default constructor and IPane or IViewTemp.
    SetUpPane();
}

CPane::~CPane() {
    delete fEnvirons;
    fEnvirons = nullptr;
    delete fBorder;
    fBorder = nullptr;
    // The task is reported but not deleted, as the pane only points at it, unlike the environments
    // and the border.
    if (fLastTask) NotifyClean(nullptr);
}

void CPane::IPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                  SizingOption hSizing, SizingOption vSizing) {
    IView(enclosure, supervisor);
    fWidth = width;
    fHeight = height;
    fHPlace = hPlace;
    fVPlace = vPlace;
    fHSizing = hSizing;
    fVSizing = vSizing;
    SetUpPane();
}

void CPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CView::IViewTemp(enclosure, supervisor, data);
    // The pane's fields start at byte 6 and the last one ends at byte 21, so data must hold at
    // least 22 bytes. The two sizing values are not checked: one that AdjustHoriz or AdjustVert
    // has no case for leaves that axis unmoved and unresized.
    fWidth = BigEndian16(data, 6);
    fHeight = BigEndian16(data, 8);
    fHPlace = BigEndian16(data, 10);
    fVPlace = BigEndian16(data, 12);
    fHSizing = SizingOption(BigEndian16(data, 14));
    fVSizing = SizingOption(BigEndian16(data, 16));
    fAutoRefresh = BigEndian16(data, 18) != 0;
    fPrintClip = ClipOption(BigEndian16(data, 20));
    SetUpPane();
}

void CPane::SetUpPane() {
    // Without an enclosure there is no port to take over, and the frame and aperture of a new pane
    // stay empty.
    if (!fEnclosure) return;
    fEnclosure->AddSubview(this);
    fMacPort = fEnclosure->GetMacPort();
    // The frame has to come first, since the aperture is cut out of it and converted with the
    // origin that CalcFrame sets.
    CalcFrame();
    CalcAperture();
}

// --- Queries

void CPane::GetOrigin(long* h, long* v) const {
    *h = fHOrigin;
    *v = fVOrigin;
}

void CPane::GetLengths(short* width, short* height) const {
    *width = fWidth;
    *height = fHeight;
}

void CPane::GetPixelExtent(long* width, long* height) const {
    *width = fFrame.right - fFrame.left;
    *height = fFrame.bottom - fFrame.top;
}

CWindow* CPane::GetWindow() {
    return fMacPort ? CWindow::FromMacWindow(GetWindowFromPort(fMacPort)) : nullptr;
}

short CPane::GetCurrentThemeDrawState() const {
    return IsActive() ? 1 : 0;
}

// --- View

bool CPane::ReallyVisible() const {
    if (!IsVisible()) return false;
    // Window coordinates must fit a short, or FrameToWind and QuickDraw would wrap them. One edge
    // out of range hides the whole pane: with origin -32000 and a frame from 0 to 1000, the right
    // edge lands at 33000 and the answer is false.
    if (fFrame.left - fHOrigin < -32768 || fFrame.right - fHOrigin > 32767) return false;
    if (fFrame.top - fVOrigin < -32768 || fFrame.bottom - fVOrigin > 32767) return false;
    return !fEnclosure || fEnclosure->ReallyVisible();
}

// The aperture is kept in frame coordinates, so the window point is converted before the test.
// Visibility is not considered here.
bool CPane::Contains(Point where) const {
    LongPt framePt;
    WindToFrame(where, &framePt);
    return PtInLongRect(&framePt, &fAperture);
}

void CPane::FindViewTooltipsSelf(Point where, Rect* hotRect, TCFString& tooltip, TCFString& expanded) {
    // With neither text set, the hot rectangle and both strings are left as the caller passed
    // them.
    if (fTooltip.IsEmpty() && fExpandedTooltip.IsEmpty()) return;
    CView::FindViewTooltipsSelf(where, hotRect, tooltip, expanded);
    if (hotRect) FrameToWindR(&fFrame, hotRect);
}

// --- Geometry

void CPane::CalcFrame() {
    SetLongRect(&fFrame, 0, 0, fWidth, fHeight);
    long subH = fHPlace, subV = fVPlace;
    // The location returned serves as the pane's window position. Without an enclosure the place
    // itself is used.
    if (fEnclosure) fEnclosure->SubpaneLocation(fHPlace, fVPlace, &subH, &subV);
    // The origin is the frame coordinate at the window's corner, so a pane whose left edge lies at
    // window 110 with frame.left 0 gets origin -110.
    fHOrigin = fFrame.left - subH;
    fVOrigin = fFrame.top - subV;
    ForceNextPrepare();
}

// An enclosure without geometry clips nothing away.
void CPane::CalcAperture() {
    LongRect aperture = fFrame;
    if (fEnclosure) {
        // Starts from the pane's own frame, so an enclosure that leaves the rectangle untouched
        // yields the full frame. The trip into the enclosure's coordinates and back lets
        // GetAperture answer in its own terms.
        LongRect enclosing = fFrame;
        FrameToEnclR(&enclosing);
        fEnclosure->GetAperture(&enclosing);
        EnclToFrameR(&enclosing);
        SectLongRect(&enclosing, &fFrame, &aperture);
    }
    ForceNextPrepare();
    // Stops the recursion: subviews are cut by this aperture, so nothing changes for them while it
    // stays the same. A subview that has itself moved must recompute its aperture on its own, as
    // Offset does.
    if (EqualLongRect(&aperture, &fAperture)) return;
    fAperture = aperture;
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) sub->CalcAperture();
}

void CPane::SetFrameOrigin(long h, long v) {
    // With origin -100, a frame moved from 0 to 30 goes from window 100 to window 130, as the
    // origin is not adjusted.
    SetLongRect(&fFrame, h, v, h + fWidth, v + fHeight);
    ForceNextPrepare();
}

void CPane::ResizeFrame(const Rect* delta) {
    // Each edge moves by its own delta, so only the difference changes the size. A left of 5 and a
    // right of 25 widen the pane by 20, and the lower origin shifts it 5 to the right.
    fWidth = short(fWidth + delta->right - delta->left);
    fHeight = short(fHeight + delta->bottom - delta->top);
    SetLongRect(&fFrame, 0, 0, fWidth, fHeight);
    fHOrigin -= delta->left;
    fVOrigin -= delta->top;
    ForceNextPrepare();
}

void CPane::Place(short h, short v, bool redraw) {
    fHPlace = h;
    fVPlace = v;
    long subH = h, subV = v;
    if (fEnclosure) fEnclosure->SubpaneLocation(h, v, &subH, &subV);
    // The present window position is fFrame.left - fHOrigin, so the argument is the distance from
    // there to the new one. With origin -110, frame.left 0 and a new position of 130, the pane
    // moves by 20.
    Offset(fHOrigin + subH - fFrame.left, fVOrigin + subV - fFrame.top, redraw);
}

void CPane::Offset(long dh, long dv, bool redraw) {
    // The old position must be invalidated before the origin changes, since Refresh converts with
    // the current origin; the second refresh below covers the new position.
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Moving right lowers the origin: a step of 20 takes -110 to -130, which puts frame coordinate
    // 0 at window 130.
    fHOrigin -= dh;
    fVOrigin -= dv;
    long enclH = 0, enclV = 0;
    if (fEnclosure) fEnclosure->GetOrigin(&enclH, &enclV);
    // The place is derived from the two origins, so it stays in step with any move, not only those
    // made through Place.
    fHPlace = fFrame.left + enclH - fHOrigin;
    fVPlace = fFrame.top + enclV - fVOrigin;
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    // Subviews hold window-based origins of their own and must take the same step. Their places
    // come out unchanged because the enclosure's origin has already moved by the same amount. They
    // are not refreshed separately.
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) sub->Offset(dh, dv, false);
}

void CPane::ChangeSize(const Rect* delta, bool redraw) {
    // Both are saved before anything changes, as Place and ResizeFrame below alter the origin, the
    // frame and the aperture.
    LongRect oldAperture = fAperture;
    Rect oldFrameRect;
    FrameToWindR(&fFrame, &oldFrameRect);
    if (redraw) {
        Refresh();
        RefreshBorder();
    }
    Rect change = *delta;
    // A moved left or top edge becomes a move followed by a pure size change. With left 10 and
    // right 30 the pane is placed 10 further right and then widened by 20.
    if (change.left || change.top) {
        Place(short(fHPlace + change.left), short(fVPlace + change.top), redraw);
        change.right = short(change.right - change.left);
        change.bottom = short(change.bottom - change.top);
        change.left = change.top = 0;
    }
    ResizeFrame(&change);
    CalcAperture();
    if (redraw) {
        Refresh();
        RefreshBorder();
        // Must follow the refreshes, because it takes areas back out of the update region that
        // they have just added to.
        if (!fAutoRefresh && ReallyVisible()) KeepUnchangedParts(&oldAperture, &oldFrameRect);
    }
    // The left and top of change are zero by now. Place has already carried the subviews along, so
    // they must not follow that move a second time.
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) sub->AdjustToEnclosure(&change);
}

// What the old and the new aperture share, and the old and new border,
// need no new drawing after a resize.
void CPane::KeepUnchangedParts(const LongRect* oldAperture, const Rect* oldFrameRect) {
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!macWindow) return;
    LongRect common;
    // When a pane grows from 100 to 120 wide, the shared part from 0 to 100 is validated and only
    // the new strip remains to be drawn.
    if (SectLongRect(oldAperture, &fAperture, &common)) {
        Rect windRect;
        FrameToWindR(&common, &windRect);
        ValidWindowRect(macWindow, &windRect);
    }
    if (!fBorder) return;
    Rect oldBorder = *oldFrameRect, newBorder, commonBorder;
    FrameToWindR(&fFrame, &newBorder);
    fBorder->CalcBorderRect(&oldBorder);
    fBorder->CalcBorderRect(&newBorder);
    if (SectRect(&oldBorder, &newBorder, &commonBorder)) ValidWindowRect(macWindow, &commonBorder);
}

void CPane::AdjustToEnclosure(const Rect* delta) {
    Rect sizeChange{0, 0, 0, 0};
    short hMove = 0, vMove = 0;
    bool moved = false, resized = false;
    // Both calls add to the same flags and never clear them, so a change on one axis is kept
    // whatever the other axis does.
    AdjustHoriz(delta, &sizeChange, &hMove, &moved, &resized);
    AdjustVert(delta, &sizeChange, &vMove, &moved, &resized);
    if (moved) {
        Offset(hMove, vMove, true);
        if (resized) ChangeSize(&sizeChange, true);
    } else if (resized) {
        ChangeSize(&sizeChange, true);
    } else {
        // Even a pane that stays put may be cut differently now, since the enclosure's own
        // aperture may have changed.
        CalcAperture();
    }
}

void CPane::AdjustHoriz(const Rect* delta, Rect* sizeDelta, short* offset, bool* moved, bool* resized) {
    switch (fHSizing) {
    case sizFIXEDLEFT: *offset = delta->left; break;
    case sizFIXEDRIGHT: *offset = delta->right; break;
    // An elastic axis sets no offset; its edge changes go to ChangeSize, which turns a moved left
    // edge into a placement. For an enclosure 20 wider (left 0, right 20) the pane grows by 20,
    // where a fixed right pane moves by 20.
    case sizELASTIC:
        sizeDelta->left = delta->left;
        sizeDelta->right = delta->right;
        if (delta->left || delta->right) *resized = true;
        break;
    default: break;
    }
    if (*offset) *moved = true;
}

void CPane::AdjustVert(const Rect* delta, Rect* sizeDelta, short* offset, bool* moved, bool* resized) {
    switch (fVSizing) {
    case sizFIXEDTOP: *offset = delta->top; break;
    case sizFIXEDBOTTOM: *offset = delta->bottom; break;
    case sizELASTIC:
        sizeDelta->top = delta->top;
        sizeDelta->bottom = delta->bottom;
        if (delta->top || delta->bottom) *resized = true;
        break;
    default: break;
    }
    if (*offset) *moved = true;
}

void CPane::EnclosureScrolled(long dh, long dv) {
    // Only an axis with sticky sizing follows the contents, against the direction of the scroll: a
    // dh of 30 moves such a pane 30 to the left.
    if (fHSizing != sizFIXEDSTICKY) dh = 0;
    if (fVSizing != sizFIXEDSTICKY) dv = 0;
    if (dh || dv) Offset(-dh, -dv, false);
}

void CPane::FitToEnclosure(bool horizontally, bool vertically) {
    LongRect interior = fFrame;
    if (fEnclosure) fEnclosure->GetInterior(&interior);
    FitTo(&interior, horizontally, vertically);
}

void CPane::FitToEnclFrame(bool horizontally, bool vertically) {
    LongRect frame = fFrame;
    if (fEnclosure) fEnclosure->GetFrame(&frame);
    FitTo(&frame, horizontally, vertically);
}

void CPane::FitTo(LongRect* enclRect, bool horizontally, bool vertically) {
    // In the pane's own coordinates the differences to fFrame are direct distances. For an
    // enclosure from 0 to 200 and a pane 50 wide at place 10, the rectangle becomes -10 to 190, so
    // the pane moves by -10 and grows by 150.
    EnclToFrameR(enclRect);
    short hMove = 0, vMove = 0;
    Rect change{0, 0, 0, 0};
    if (horizontally) {
        hMove = short(enclRect->left - fFrame.left);
        change.right = short(enclRect->right - enclRect->left - fWidth);
    }
    if (vertically) {
        vMove = short(enclRect->top - fFrame.top);
        change.bottom = short(enclRect->bottom - enclRect->top - fHeight);
    }
    Offset(hMove, vMove, false);
    ChangeSize(&change, false);
}

void CPane::CenterWithinEnclosure(bool horizontally, bool vertically) {
    LongRect interior = fFrame;
    if (fEnclosure) fEnclosure->GetInterior(&interior);
    EnclToFrameR(&interior);
    short hMove = 0, vMove = 0;
    // An interior 200 wide leaves 150 beside a pane 50 wide, so its left edge goes 75 in from the
    // interior's. A wider pane gives a negative half and overhangs both sides.
    if (horizontally)
        hMove = short(interior.left - fFrame.left + (interior.right - interior.left - fWidth) / 2);
    if (vertically)
        vMove = short(interior.top - fFrame.top + (interior.bottom - interior.top - fHeight) / 2);
    Offset(hMove, vMove, false);
}

// --- Conversions

void CPane::WindToFrame(Point windPt, LongPt* framePt) const {
    // Inverse of FrameToWind: with origin -110, window 130 is frame 20.
    framePt->h = windPt.h + fHOrigin;
    framePt->v = windPt.v + fVOrigin;
}

void CPane::WindToFrameR(const Rect* windRect, LongRect* frameRect) const {
    QDToLongRect(windRect, frameRect);
    OffsetLong(frameRect, fHOrigin, fVOrigin);
}

void CPane::FrameToWind(const LongPt* framePt, Point* windPt) const {
    windPt->h = short(framePt->h - fHOrigin);
    windPt->v = short(framePt->v - fVOrigin);
}

void CPane::FrameToWindR(const LongRect* frameRect, Rect* windRect) const {
    LongRect r = *frameRect;
    OffsetLong(&r, -fHOrigin, -fVOrigin);
    LongToQDRect(&r, windRect);
}

void CPane::EnclToFrame(LongPt* pt) const {
    long enclH = 0, enclV = 0;
    if (fEnclosure) fEnclosure->GetOrigin(&enclH, &enclV);
    // Goes by way of the window: taking off the enclosure's origin gives a window coordinate, and
    // adding the pane's gives a frame coordinate. Without an enclosure the input counts as a
    // window coordinate.
    pt->h += fHOrigin - enclH;
    pt->v += fVOrigin - enclV;
}

void CPane::EnclToFrameR(LongRect* r) const {
    long enclH = 0, enclV = 0;
    if (fEnclosure) fEnclosure->GetOrigin(&enclH, &enclV);
    OffsetLong(r, fHOrigin - enclH, fVOrigin - enclV);
}

void CPane::FrameToEncl(LongPt* pt) const {
    long enclH = 0, enclV = 0;
    if (fEnclosure) fEnclosure->GetOrigin(&enclH, &enclV);
    pt->h -= fHOrigin - enclH;
    pt->v -= fVOrigin - enclV;
}

void CPane::FrameToEnclR(LongRect* r) const {
    long enclH = 0, enclV = 0;
    if (fEnclosure) fEnclosure->GetOrigin(&enclH, &enclV);
    OffsetLong(r, enclH - fHOrigin, enclV - fVOrigin);
}

void CPane::FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) {
    Rect content{0, 0, 0, 0};
    if (WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr)
        GetWindowBounds(macWindow, kWindowContentRgn, &content);
    LongRect r = *frameRect;
    // Subtracting the origin gives window coordinates, and the content's corner on the screen
    // makes them global. With no window the result stays in window coordinates.
    OffsetLong(&r, content.left - fHOrigin, content.top - fVOrigin);
    LongToQDRect(&r, globalRect);
}

void CPane::QDOrigin(short* h, short* v) const {
    // The remainder keeps the sign of the origin. An origin of 20000 gives 3616, so frame
    // coordinate 20100 is drawn at 3716, and QDToFrame adds back 16384.
    if (fUsesLongCoordinates) {
        *h = short(fHOrigin % kLongOriginModulus);
        *v = short(fVOrigin % kLongOriginModulus);
    } else {
        *h = short(fHOrigin);
        *v = short(fVOrigin);
    }
}

// With long coordinates the port's origin is the pane's less a multiple of
// 8192: frame = QuickDraw + origin - port origin.
void CPane::QDToFrame(Point qdPt, LongPt* framePt) {
    Prepare();
    short h, v;
    QDOrigin(&h, &v);
    framePt->h = qdPt.h + (fUsesLongCoordinates ? fHOrigin - h : 0);
    framePt->v = qdPt.v + (fUsesLongCoordinates ? fVOrigin - v : 0);
}

void CPane::QDToFrameR(const Rect* qdRect, LongRect* frameRect) {
    Prepare();
    QDToLongRect(qdRect, frameRect);
    if (!fUsesLongCoordinates) return;
    short h, v;
    QDOrigin(&h, &v);
    OffsetLong(frameRect, fHOrigin - h, fVOrigin - v);
}

void CPane::FrameToQD(const LongPt* framePt, Point* qdPt) {
    Prepare();
    if (!fUsesLongCoordinates) {
        LongToQDPt(framePt, qdPt);
        return;
    }
    short h, v;
    QDOrigin(&h, &v);
    qdPt->h = short(framePt->h - fHOrigin + h);
    qdPt->v = short(framePt->v - fVOrigin + v);
}

void CPane::FrameToQDR(const LongRect* frameRect, Rect* qdRect) {
    Prepare();
    LongRect r = *frameRect;
    if (fUsesLongCoordinates) {
        short h, v;
        QDOrigin(&h, &v);
        OffsetLong(&r, h - fHOrigin, v - fVOrigin);
    }
    LongToQDRect(&r, qdRect);
}

bool CPane::SectAperture(const LongRect* r, Rect* qdRect) {
    Prepare();
    LongRect common;
    // Callers may use the rectangle without looking at the result, so it is zeroed when nothing is
    // shared.
    if (!SectLongRect(&fAperture, r, &common)) {
        *qdRect = Rect{0, 0, 0, 0};
        return false;
    }
    FrameToQDR(&common, qdRect);
    return !EmptyRect(qdRect);
}

// --- Drawing

void CPane::Prepare() {
    // FrameToQDR below calls Prepare again. That ends here only because CView::Prepare is expected
    // to have made this the prepared view first; otherwise the two would call each other without
    // end.
    if (PreparedView() == this) return;
    CView::Prepare();
    if (fPrinting) {
        PrepareToPrint();
    } else {
        SetPort(fMacPort);
        short h, v;
        QDOrigin(&h, &v);
        SetOrigin(h, v);
        Rect clip;
        FrameToQDR(&fAperture, &clip);
        ClipRect(&clip);
    }
    // Runs last so that the environments are set up on the pane's own port, origin and clip.
    RestoreEnvironment();
}

void CPane::DrawAll(Rect* area) {
    Prepare();
    short h, v;
    QDOrigin(&h, &v);
    Rect qdArea = *area, aperture;
    // Window to QuickDraw coordinates is a shift by the port's origin, with or without long
    // coordinates.
    OffsetRect(&qdArea, h, v);
    // While printing, the clip set by PrepareToPrint stands and the aperture, which belongs to the
    // screen, does not limit the area.
    if (!fPrinting) {
        FrameToQDR(&fAperture, &aperture);
        SectRect(&qdArea, &aperture, &qdArea);
        ClipRect(&qdArea);
    }
    if (fEnvirons) fEnvirons->Background(this, &qdArea);
    Draw(&qdArea);
    if (fEnvirons) fEnvirons->Foreground(this, &qdArea);
    if (!fEnabled) GrayOut(&qdArea);
    if (fSubviews) {
        Rect windAperture, subArea = *area;
        FrameToWindR(&fAperture, &windAperture);
        // Subviews receive window coordinates, cut to this pane's aperture on the screen, so their
        // borders, too, stay inside what is visible of the enclosure.
        if (!fPrinting) SectRect(&windAperture, area, &subArea);
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) Pane_Draw(sub, &subArea);
    }
    PutBackEnvironment();
}

void CPane::Refresh() {
    RefreshLongRect(&fFrame);
}

void CPane::RefreshRect(const Rect* area) {
    LongRect r;
    // The values are widened without a shift, so area is taken as frame coordinates.
    QDToLongRect(area, &r);
    RefreshLongRect(&r);
}

void CPane::RefreshLongRect(const LongRect* area) {
    if (!ReallyVisible()) return;
    LongRect common;
    // Only the visible part is invalidated; without this, areas of the window outside the
    // enclosure would be redrawn as well.
    if (!SectLongRect(&fAperture, area, &common)) return;
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!macWindow) return;
    Rect windRect;
    FrameToWindR(&common, &windRect);
    InvalWindowRect(macWindow, &windRect);
}

void CPane::RefreshBorder() {
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!fBorder || !macWindow) return;
    Rect borderRect;
    FrameToWindR(&fFrame, &borderRect);
    fBorder->CalcBorderRect(&borderRect);
    InvalWindowRect(macWindow, &borderRect);
}

// Only the border redraws unless the aperture was waiting for an update
// already.
void CPane::SetBorder(CPaneBorder* border) {
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    Rect windAperture;
    FrameToWindR(&fAperture, &windAperture);
    // Has to be asked before the first RefreshBorder, whose own invalidation could otherwise be
    // mistaken for a pending update.
    bool waiting = macWindow && ApertureWaitsForUpdate(macWindow, &windAperture);
    RefreshBorder();
    // Ownership passes here, so border must not be the object already held. Null is accepted and
    // removes the border, the second refresh then doing nothing.
    delete fBorder;
    fBorder = border;
    RefreshBorder();
    if (macWindow && !waiting) ValidWindowRect(macWindow, &windAperture);
}

bool CPane::ApertureWaitsForUpdate(WindowRef macWindow, const Rect* windAperture) const {
    RgnHandle update = NewRgn();
    GetWindowRegion(macWindow, kWindowUpdateRgn, update);
    Rect content;
    GetWindowBounds(macWindow, kWindowContentRgn, &content);
    Rect globalAperture = *windAperture;
    // The window's update region is in global coordinates, so the aperture is shifted to match:
    // with the content at 100, a left edge of 10 becomes 110.
    OffsetRect(&globalAperture, content.left, content.top);
    RgnHandle aperture = NewRgn();
    RectRgn(aperture, &globalAperture);
    SectRgn(aperture, update, aperture);
    bool waiting = !EmptyRgn(aperture);
    DisposeRgn(aperture);
    DisposeRgn(update);
    return waiting;
}

void CPane::SetResBorder(short resID) {
    // The old border goes before the new one is loaded, so a failing load leaves the pane without
    // a border and passes the exception on. Nothing is invalidated here, unlike in SetBorder.
    delete fBorder;
    fBorder = nullptr;
    auto* border = new CPaneBorder;
    try {
        border->IResPaneBorder(resID);
    } catch (...) {
        delete border;
        throw;
    }
    fBorder = border;
}

void CPane::EraseBackgroundLongRect(LongRect* area) {
    if (!fEnclosure) return;
    LongRect r = *area;
    // The request climbs in each enclosure's own coordinates until an override paints it or no
    // enclosure is left.
    FrameToEnclR(&r);
    fEnclosure->EraseBackgroundLongRect(&r);
    // Enclosures may have prepared the port for themselves; a forced Prepare restores this pane's
    // origin and clip for the drawing that follows.
    ForceNextPrepare();
    Prepare();
}

void CPane::EraseBackgroundRect(const Rect* qdRect) {
    LongRect r;
    QDToFrameR(qdRect, &r);
    EraseBackgroundLongRect(&r);
}

void CPane::AppendEnvirons(CEnvirons* environs) {
    if (fEnvirons)
        fEnvirons->Append(environs);
    else
        fEnvirons = environs;
}

void CPane::PrependEnvirons(CEnvirons* environs) {
    // The old chain is hung behind the new head before fEnvirons is overwritten, or it would be
    // lost.
    if (fEnvirons) environs->Append(fEnvirons);
    fEnvirons = environs;
}

void CPane::RestoreEnvironment() {
    if (fEnvirons) fEnvirons->Setup();
}

void CPane::PutBackEnvironment() {
    if (fEnvirons) fEnvirons->Teardown();
}

// --- Mouse

void CPane::TrackMouse(CMouseTask* task, LongPt* start, const LongRect* pinRect) {
    Prepare();
    task->BeginTracking(start);
    LongPt current = *start, previous = *start;
    if (StillDown()) {
        Prepare();
        Point mouse;
        while (GetCarbonMouse(&mouse) != kMouseTrackingMouseUp) {
            // The task may have prepared another view in the meantime, and QDToFrame needs the
            // port's origin to be this pane's.
            Prepare();
            QDToFrame(mouse, &current);
            PinInRect(pinRect, &current);
            task->KeepTracking(&current, &previous, start);
            previous = current;
            Prepare();
        }
    }
    Prepare();
    // The point recorded is the last one tracked, or start when the loop never ran. LocalToGlobal
    // works on the current port, hence the Prepare before it.
    Point release;
    FrameToQD(&current, &release);
    LocalToGlobal(&release);
    gLastMouseUp.where = release;
    gLastMouseUp.when = TickCount();
    PinInRect(pinRect, &current);
    task->EndTracking(&current, &previous, start);
}

// --- Printing

Rect CPane::cPageArea = {0, 0, 0, 0};

// The printer's port is current already; only the origin and the clip are
// the pane's. The page area's top-left lies at the page's top-left: with the
// window's top-left there instead, a pane away from the window's corner
// would print shifted and lose a strip of each page beyond the paper's edge.
void CPane::PrepareToPrint() {
    CView::Prepare();
    short h, v;
    QDOrigin(&h, &v);
    // Puts the page area's corner at the paper's corner: with a pane origin of 0 and a page area
    // starting at window 700, the port's origin becomes 700.
    SetOrigin(short(h + cPageArea.left), short(v + cPageArea.top));
    Rect clip;
    switch (fPrintClip) {
    case clipAPERTURE:
        FrameToQDR(&fAperture, &clip);
        break;
    case clipFRAME:
        FrameToQDR(&fFrame, &clip);
        break;
    case clipPAGE:
    default:
        if (fUsesLongCoordinates) {
            clip = cPageArea;
            OffsetRect(&clip, h, v);
        } else {
            LongRect page;
            WindToFrameR(&cPageArea, &page);
            LongToQDRect(&page, &clip);
        }
        break;
    }
    ClipRect(&clip);
}

void CPane::Paginate(CPrinter* printer, short /*pageWidth*/, short /*pageHeight*/) {
    printer->SetStrips(1, 1);
}

void CPane::AboutToPrint(short* firstPage, short* lastPage) {
    fPrinting = true;
    // Prepare must run again even for the view already prepared, since its port, origin and clip
    // now follow the printing rules.
    ForceNextPrepare();
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) Pane_AboutToPrint(sub, *firstPage, *lastPage);
}

void CPane::PrintPage(short page, short width, short height, CPrinter* printer) {
    LongRect area;
    printer->GetPageArea(page, &area);
    // Set before DrawAll, because PrepareToPrint and the border drawing in Pane_Draw read it; the
    // forced Prepare then picks up the new page.
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    // The initializer runs top, left, bottom, right, while SetLongRect takes the horizontal value
    // first.
    LongRect part = {fFrame.top, fFrame.left, fFrame.top + height, fFrame.left + width};
    Rect windPart;
    FrameToWindR(&part, &windPart);
    DrawAll(&windPart);
    cPageArea = Rect{0, 0, 0, 0};
}

void CPane::DonePrinting() {
    fPrinting = false;
    ForceNextPrepare();
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (CPane* sub = AsPane(fSubviews->NthItem(index))) Pane_DonePrinting(sub);
}

// --- Showing and activation redraw

void CPane::Show() {
    if (IsVisible()) return;
    // Comes before the refreshes, as RefreshLongRect does nothing for an invisible pane; Hide
    // refreshes first for the same reason.
    CView::Show();
    Refresh();
    RefreshBorder();
}

void CPane::Hide() {
    if (!IsVisible()) return;
    Refresh();
    RefreshBorder();
    CView::Hide();
}

void CPane::Activate() {
    // Read before the base class changes the state, so that repeated activation causes no redraw.
    bool wasActive = PeekActive();
    CView::Activate();
    if (!wasActive && fAutoRefreshOnActivate) {
        Refresh();
        RefreshBorder();
    }
}

void CPane::Deactivate() {
    bool wasActive = PeekActive();
    CView::Deactivate();
    if (wasActive && fAutoRefreshOnActivate) Refresh();
}

void Pane_Draw(CPane* sub, const Rect* area) {
    if (!sub->ReallyVisible()) return;
    LongRect frame, aperture;
    sub->GetFrame(&frame);
    sub->GetAperture(&aperture);
    Rect common;
    if (CPaneBorder* border = sub->GetBorder()) {
        Rect frameRect, borderRect;
        sub->FrameToWindR(&frame, &frameRect);
        borderRect = frameRect;
        border->CalcBorderRect(&borderRect);
        if (SectRect(&borderRect, area, &common)) {
            // The border is drawn in window coordinates, not the pane's, so the port's origin is
            // set to the window's, or to the page's corner while printing.
            if (sub->IsPrinting())
                SetOrigin(CPane::cPageArea.left, CPane::cPageArea.top);
            else if (CWindow* window = sub->GetWindow())
                window->Prepare();
            ClipRect(&common);
            // Port origin and clip have just been changed behind the prepared view's back, so the
            // DrawAll below must not skip its Prepare.
            CView::ForceNextPrepare();
            border->DrawBorder(&frameRect);
            if (!sub->GetEnabled()) GrayOut(&common);
        }
    }
    if (sub->IsPrinting()) {
        Rect pageArea = *area;
        sub->DrawAll(&pageArea);
        return;
    }
    Rect apertureRect;
    sub->FrameToWindR(&aperture, &apertureRect);
    if (SectRect(&apertureRect, area, &common)) sub->DrawAll(&common);
}

// The parameters are copies, so their addresses can be handed on without exposing the enclosure's
// page numbers.
void Pane_AboutToPrint(CPane* sub, short firstPage, short lastPage) {
    sub->AboutToPrint(&firstPage, &lastPage);
}

void Pane_DonePrinting(CPane* sub) {
    sub->DonePrinting();
}

MouseTrackingResult GetCarbonMouse(Point* where) {
    // Preset to mouse-up so that tracking ends if the call leaves the result unset. The null port
    // stands for the current one, so where is in its local coordinates.
    MouseTrackingResult result = kMouseTrackingMouseUp;
    TrackMouseLocation(nullptr, where, &result);
    return result;
}

void GrayOut(const Rect* area) {
    Pattern gray;
    GetQDGlobalsGray(&gray);
    PenPat(&gray);
    PenMode(patBic);
    PaintRect(area);
    // Resets the whole pen, so a pattern, mode or size that the caller had set does not survive
    // this call.
    PenNormal();
}
