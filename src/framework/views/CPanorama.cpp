/*
 * Scrolls a pane over contents larger than its frame by moving the frame through the contents'
 * coordinates. fBounds and fPosition count units while fFrame, fAperture and the origins count
 * pixels; the two scales convert between them, and Scroll moves both sets together. ScrollTo,
 * AutoScroll, the keys and printing all end in Scroll. The scroll pane works from its own copies
 * of extent and span, so changes made here are followed by AdjustScrollMax, Calibrate or both. The
 * link between the two runs both ways, and each destructor clears the other's side.
 */
#include "src/framework/views/CPanorama.h"

#include "src/framework/core/CApplication.h"
#include "src/framework/documents/CPrinter.h"
#include "src/framework/views/CScrollPane.h"
#include "src/framework/windows/CWindow.h"

#include "base/Endian.h"

#include <algorithm>
#include <cstdlib>

namespace {

enum : Byte { kHomeKey = 115, kEndKey = 119, kPageUpKey = 116, kPageDownKey = 121 };

short BigEndian16(const char* data, size_t offset) {
    return short(ReadBE16(reinterpret_cast<const UInt8*>(data) + offset));
}

} // namespace

CPanorama::CPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                     SizingOption hSizing, SizingOption vSizing) {
    IPanorama(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
}

CPanorama::~CPanorama() {
    if (fScrollPane) fScrollPane->ForgetPanorama(this);
}

void CPanorama::IPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                          short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    fPrintClip = clipPAGE;
    fBounds = fFrame;
    fPosition = LongPt{fFrame.top, fFrame.left};
}

void CPanorama::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CPane::IViewTemp(enclosure, supervisor, data);
    // SetLongRect takes left, top, right, bottom while the template stores top, left, bottom,
    // right, hence the crossed offsets.
    SetLongRect(&fBounds, BigEndian16(data, 24), BigEndian16(data, 22), BigEndian16(data, 28), BigEndian16(data, 26));
    fHScale = BigEndian16(data, 30);
    fVScale = BigEndian16(data, 32);
    fPosition = LongPt{BigEndian16(data, 34), BigEndian16(data, 36)};
    fScrollPane = nullptr;
}

void CPanorama::GetExtent(long* h, long* v) const {
    *h = fBounds.right - fBounds.left;
    *v = fBounds.bottom - fBounds.top;
}

void CPanorama::GetPixelExtent(long* width, long* height) const {
    GetExtent(width, height);
    *width *= fHScale;
    *height *= fVScale;
}

void CPanorama::GetFramePosition(long* h, long* v) const {
    *h = fPosition.h - fBounds.left;
    *v = fPosition.v - fBounds.top;
}

// The division drops a partly shown unit: a frame 100 pixels wide at a scale of 16 spans 6 units.
void CPanorama::GetFrameSpan(short* h, short* v) const {
    *h = short((fFrame.right - fFrame.left) / fHScale);
    *v = short((fFrame.bottom - fFrame.top) / fVScale);
}

void CPanorama::SetBounds(const LongRect* bounds) {
    fBounds = *bounds;
    if (fScrollPane) fScrollPane->AdjustScrollMax();
}

// Neither the frame nor the origin moves here; only the thumbs follow, through Calibrate.
void CPanorama::SetPosition(const LongPt* position) {
    fPosition = *position;
    if (fScrollPane) fScrollPane->Calibrate();
}

// Keeping both scales at 1 or more matters because GetFrameSpan, ResizeFrame and PrintPage divide
// by them.
void CPanorama::SetScales(short h, short v) {
    fHScale = h < 2 ? 1 : h;
    fVScale = v < 2 ? 1 : v;
    if (fScrollPane) fScrollPane->AdjustScrollMax();
}

void CPanorama::GetScales(short* h, short* v) const {
    *h = fHScale;
    *v = fVScale;
}

void CPanorama::GetSteps(short* h, short* v) const {
    *h = *v = 1;
    if (fScrollPane) fScrollPane->GetSteps(h, v);
}

void CPanorama::GetHomePosition(LongPt* home) const { *home = LongPt{fBounds.top, fBounds.left}; }

// Distances come in units and are turned into pixels once: 3 units at a scale of 8 move the frame,
// aperture and origin by 24 and the position by 3. Nothing is pinned to the bounds here; callers
// limit the distance themselves.
void CPanorama::Scroll(long hUnits, long vUnits, bool redraw) {
    long hPixels = hUnits * fHScale, vPixels = vUnits * fVScale;
    if (redraw) {
        // Bits can be reused only if the move is shorter than the frame in both directions;
        // otherwise nothing on screen survives and the whole pane is refreshed. This comes before
        // the offsets below, since ScrollBits needs the aperture where it was.
        if (std::labs(hPixels) < fWidth && std::labs(vPixels) < fHeight)
            ScrollBits(hPixels, vPixels);
        else
            Refresh();
    }
    OffsetLongRect(&fFrame, hPixels, vPixels);
    OffsetLongRect(&fAperture, hPixels, vPixels);
    fPosition.h += hUnits;
    fPosition.v += vUnits;
    fHOrigin += hPixels;
    fVOrigin += vPixels;
    // The origin has changed, so the drawing setup from the last Prepare no longer fits.
    ForceNextPrepare();
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            if (auto* sub = dynamic_cast<CPane*>(fSubviews->NthItem(index))) sub->EnclosureScrolled(hPixels, vPixels);
    if (redraw)
        if (CWindow* window = GetWindow()) window->Update();
}

// Shifts the pixels already on screen and invalidates what they uncover, which is drawn at the
// next window update. Does nothing without a port or while the pane can't be seen.
void CPanorama::ScrollBits(long hPixels, long vPixels) {
    WindowRef macWindow = fMacPort ? GetWindowFromPort(fMacPort) : nullptr;
    if (!macWindow || !ReallyVisible()) return;
    Prepare();
    Rect aperture;
    FrameToQDR(&fAperture, &aperture);
    // The contents move against the frame, hence the minus signs: scrolling down by 10 shifts the
    // bits up by 10. ScrollRect leaves the uncovered area in gUtilRgn.
    ScrollRect(&aperture, short(-hPixels), short(-vPixels), gUtilRgn);
    // The uncovered strip, in window coordinates, with the port's origin put
    // back where the window's update region expects it.
    short h, v;
    QDOrigin(&h, &v);
    OffsetRgn(gUtilRgn, short(-h), short(-v));
    SetOrigin(0, 0);
    ForceNextPrepare();
    InvalWindowRgn(macWindow, gUtilRgn);
}

// Turns the target into a distance from the current position. The maximum is adjusted before the
// thumbs are set, so that the new value fits in the bar's range.
void CPanorama::ScrollTo(const LongPt* position, bool redraw) {
    Scroll(position->h - fPosition.h, position->v - fPosition.v, redraw);
    if (fScrollPane) {
        fScrollPane->AdjustScrollMax();
        fScrollPane->Calibrate();
    }
}

// Each direction moves by at most one step and stops at the bounds. With bounds.right 100,
// position 88, span 10 and step 5, the move is min(5, 2) = 2; contents that fit in the frame give
// a negative rest, which becomes 0. A mouse exactly on an edge counts as inside.
bool CPanorama::AutoScroll(const LongPt* mouse) {
    short hStep, vStep, hSpan, vSpan;
    GetSteps(&hStep, &vStep);
    GetFrameSpan(&hSpan, &vSpan);
    long h = 0, v = 0;
    if (mouse->h < fFrame.left)
        h = std::min(0L, std::max(long(fBounds.left) - fPosition.h, long(-hStep)));
    else if (mouse->h > fFrame.right)
        h = std::max(0L, std::min(long(hStep), long(fBounds.right) - fPosition.h - hSpan));
    if (mouse->v < fFrame.top)
        v = std::min(0L, std::max(long(fBounds.top) - fPosition.v, long(-vStep)));
    else if (mouse->v > fFrame.bottom)
        v = std::max(0L, std::min(long(vStep), long(fBounds.bottom) - fPosition.v - vSpan));
    if (h == 0 && v == 0) return false;
    Scroll(h, v, true);
    if (fScrollPane) fScrollPane->Calibrate();
    // Setting the thumbs may have left the port set up for a bar, so the pane prepares itself
    // again for its caller.
    Prepare();
    return true;
}

void CPanorama::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    switch (keyCode) {
    // The four scrolling keys are used up here even without a scroll pane; they don't reach the
    // supervisor then.
    case kHomeKey:
        if (fScrollPane) {
            LongPt home;
            GetHomePosition(&home);
            ScrollTo(&home, true);
        }
        return;
    case kEndKey:
        if (fScrollPane) {
            long h, v;
            GetExtent(&h, &v);
            LongPt end{SInt32(std::max(0L, v - fScrollPane->GetVSpan())), SInt32(std::max(0L, h - fScrollPane->GetHSpan()))};
            ScrollTo(&end, true);
        }
        return;
    case kPageUpKey:
    case kPageDownKey:
        if (fScrollPane) {
            // Page keys take the same path as clicks in the vertical bar, so the overlap and the
            // pinning apply to them too.
            fScrollPane->DoVertScroll(keyCode == kPageUpKey ? 22 : 23);
            fScrollPane->AdjustScrollMax();
        }
        return;
    default:
        CBureaucrat::DoKeyDown(theChar, keyCode, event);
    }
}

void CPanorama::ResizeFrame(const Rect* delta) {
    fFrame.left += delta->left;
    fFrame.top += delta->top;
    fFrame.right += delta->right;
    fFrame.bottom += delta->bottom;
    // Only the difference of the edges changes the size: left -10 and right 5 make the pane 15
    // wider.
    fWidth = short(fWidth + delta->right - delta->left);
    fHeight = short(fHeight + delta->bottom - delta->top);
    fPosition.h += delta->left / fHScale;
    fPosition.v += delta->top / fVScale;
    ForceNextPrepare();
}

// --- Printing

void CPanorama::Paginate(CPrinter* printer, short pageWidth, short pageHeight) {
    long width, height;
    GetPixelExtent(&width, &height);
    // Rounds up without adding an empty page: a height of 900 on pages of 300 gives 899 / 300 + 1
    // = 3 strips, 901 gives 4. Empty contents still get one strip. The page sizes must not be 0.
    printer->SetStrips(short((height - 1) / pageHeight + 1), short((width - 1) / pageWidth + 1));
    printer->SetAllStripWidths(pageWidth);
    printer->SetAllStripHeights(pageHeight);
}

void CPanorama::AboutToPrint(short* firstPage, short* lastPage) {
    // Saved before any page scrolls, for DonePrinting to return to.
    fSavedPosition = fPosition;
    CPane::AboutToPrint(firstPage, lastPage);
}

// The scroll pane's bars follow the scroll and may draw into their window:
// the page's port is put back after it.
void CPanorama::PrintPage(short page, short /*width*/, short /*height*/, CPrinter* printer) {
    LongRect area;
    printer->GetPageArea(page, &area);
    CGrafPtr pagePort = nullptr;
    GetPort(&pagePort);
    // The page area is in pixels and the position in units, so the start is divided by the scales.
    LongPt pageStart = {area.top / fVScale, area.left / fHScale};
    ScrollTo(&pageStart, false);
    SetPort(pagePort);
    // Converted only after the scroll, because the scroll moves the origin that the conversion
    // depends on.
    FrameToWindR(&area, &cPageArea);
    ForceNextPrepare();
    Prepare();
    // DrawAll gets a copy, so cPageArea keeps its value while the page draws, whatever happens to
    // the argument.
    Rect windArea = cPageArea;
    DrawAll(&windArea);
    cPageArea = Rect{0, 0, 0, 0};
}

void CPanorama::DonePrinting() {
    CPane::DonePrinting();
    // Goes back without drawing, and only if a page really moved the contents.
    if (fPosition.h != fSavedPosition.h || fPosition.v != fSavedPosition.v) ScrollTo(&fSavedPosition, false);
}
