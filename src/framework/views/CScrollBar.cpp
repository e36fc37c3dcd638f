/*
 * Wraps a system scroll bar control and passes what the user does with it to a scroll pane. The
 * control's reference holds the CScrollBar, through which the action routine finds the bar and
 * then its supervisor. Thumb moves take one of two paths: with live scrolling the action routine
 * reports them during the drag, otherwise DoClick compares the values before and after and calls
 * the thumb function once. The control is made hidden and is first shown by Draw.
 */
#include "src/framework/views/CScrollBar.h"

#include "base/Endian.h"
#include "base/Gestalt.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/views/CScrollPane.h"

namespace {

// Byte offsets into the 'CNTL' template's data.
constexpr size_t kVisibleOffset = 10;
constexpr size_t kProcIDOffset = 16;

// Clears the template's visible byte while the control is made and puts it
// back afterwards, also when making fails.
class StHiddenTemplate {
public:
    explicit StHiddenTemplate(Handle resource) : fData(reinterpret_cast<UInt8*>(*resource)) {
        fVisible = fData[kVisibleOffset];
        fData[kVisibleOffset] = 0;
    }
    ~StHiddenTemplate() { fData[kVisibleOffset] = fVisible; }
    StHiddenTemplate(const StHiddenTemplate&) = delete;
    StHiddenTemplate& operator=(const StHiddenTemplate&) = delete;
    bool WasVisible() const { return fVisible != 0; }
    // Changes the resource's copy in memory; the destructor puts back the visible byte but not
    // this field.
    void SetProcID(SInt16 procID) { WriteBE16(fData + kProcIDOffset, UInt16(procID)); }

private:
    UInt8* fData;
    UInt8 fVisible;
};

class StAllocation {
public:
    // Lifts the limit for its lifetime only and restores the earlier setting, also when making the
    // control fails.
    StAllocation() : fWas(SetAllocation(true)) {}
    ~StAllocation() { SetAllocation(fWas); }
    StAllocation(const StAllocation&) = delete;
    StAllocation& operator=(const StAllocation&) = delete;

private:
    Boolean fWas;
};

} // namespace

ControlActionUPP SBarActionProc = NewControlActionUPP(sSBarActionProc);

// Does nothing if the control has no bar in its reference or the bar's supervisor is not a scroll
// pane. No part is reported while the mouse is off the part first pressed, and scrolling pauses
// then.
void sSBarActionProc(ControlRef control, ControlPartCode part) {
    if (part == kControlNoPart) return;
    auto* bar = reinterpret_cast<CScrollBar*>(GetControlReference(control));
    auto* pane = bar ? dynamic_cast<CScrollPane*>(bar->GetSupervisor()) : nullptr;
    if (!pane) return;
    if (bar->GetOrientation() == VERTICAL)
        pane->DoVertScroll(part);
    else
        pane->DoHorizScroll(part);
}

bool CScrollBar::HasLiveScrolling() {
    SInt32 version = 0;
    // The version is packed with the major number in the high byte, so 0x0110 is 1.1 and 0x0101,
    // version 1.0.1, is too low.
    return Gestalt(gestaltAppearanceVersion, &version) == noErr && version >= 0x0110;
}

void CScrollBar::IScrollBar(CView* enclosure, CBureaucrat* supervisor, Orientation orientation, short length,
                            short hPlace, short vPlace) {
    IView(enclosure, supervisor);
    fHPlace = hPlace;
    fVPlace = vPlace;
    fOrientation = orientation;
    // The size must be known before MakeMacControl, which sizes the control from it: a vertical
    // bar of length 185 is 16 wide and 185 high.
    bool vertical = orientation == VERTICAL;
    fWidth = vertical ? kThickness : length;
    fHeight = vertical ? length : kThickness;
    fHSizing = vertical ? sizFIXEDRIGHT : sizELASTIC;
    fVSizing = vertical ? sizELASTIC : sizFIXEDBOTTOM;
    fMacPort = enclosure ? enclosure->GetMacPort() : nullptr;
    MakeMacControl();
}

void CScrollBar::MakeMacControl() {
    SetPort(fMacPort);
    // With the origin at (0, 0), local coordinates are the window's, which controls are placed in.
    // The pane's own setup is lost by this and must be made again.
    SetOrigin(0, 0);
    ForceNextPrepare();
    Handle resource = FailNILRes(GetResource('CNTL', kTemplateID));
    bool visible = false;
    {
        // Hidden while it is made, the control doesn't appear at the template's place before it
        // has its own.
        StHiddenTemplate hidden(resource);
        visible = hidden.WasVisible();
        if (HasLiveScrolling()) hidden.SetProcID(kControlScrollBarLiveProc);
        StAllocation allocation;
        fMacControl = FailNIL(GetNewControl(kTemplateID, GetWindowFromPort(fMacPort)));
    }
    PokeVisible(false);
    PokeActive(true);
    SetWantsClicks(true);
    fAutoRefresh = true;
    fThumbFunc = nullptr;
    fPrintClip = clipFRAME;
    SetUpPane();
    // Needed before the first click, since sSBarActionProc finds the bar through this reference.
    SetControlReference(fMacControl, SRefCon(this));
    PlaceMacControl();
    if (visible) Show();
    Prepare();
    // Show may have made the control visible; it is hidden again to be sized unseen, and the
    // refresh leads to the Draw that shows it.
    HideControl(fMacControl);
    SizeControl(fMacControl, fWidth, fHeight);
    Refresh();
}

void CScrollBar::DoThumbDragged(short delta) {
    if (fThumbFunc) fThumbFunc(this, delta);
}

void CScrollBar::SetViewSize(long viewSize) {
    // Without live scrolling the size is ignored and the thumb keeps its fixed size.
    if (HasLiveScrolling()) SetControlViewSize(fMacControl, SInt32(viewSize));
}

void CScrollBar::DoClick(Point hitPt, short /*modifiers*/, long /*when*/) {
    LongPt framePt{hitPt.v, hitPt.h};
    Point windPt;
    FrameToWind(&framePt, &windPt);
    ControlPartCode part = TestControl(fMacControl, windPt);
    PenNormal();
    // Indicator parts are numbered from kControlIndicatorPart up, arrows and page areas below it.
    if (part >= kControlIndicatorPart) {
        short before = GetValue();
        ControlActionUPP action = HasLiveScrolling() ? kControlOwnAction : nullptr;
        TrackControl(fMacControl, windPt, action);
        // Only for the path without an action: a drag from 10 to 25 reports 15, and a thumb
        // dropped where it was reports nothing.
        if (!action && GetValue() != before) DoThumbDragged(short(GetValue() - before));
    } else if (part != kControlNoPart) {
        // Tracking returns no part if the mouse was let go outside, so the click counts only when
        // it ends on the control.
        if (TrackControl(fMacControl, windPt, kControlOwnAction) != kControlNoPart) DoGoodClick(part);
    }
    if (auto* pane = dynamic_cast<CScrollPane*>(fEnclosure)) pane->AdjustScrollMax();
}

void CScrollBar::Draw(Rect* area) {
    if (!IsControlVisible(fMacControl)) {
        // ShowControl draws the control itself, so it is placed first and CControl::Draw is not
        // needed this time.
        PlaceMacControl();
        ShowControl(fMacControl);
    } else {
        CControl::Draw(area);
    }
}

void CScrollBar::Offset(long dh, long dv, bool redraw) {
    Prepare();
    RgnHandle saved = NewRgn();
    GetClip(saved);
    Rect nothing{0, 0, 0, 0};
    // Moving a visible control draws it at once; with an empty clip that drawing goes nowhere. The
    // port is prepared beforehand so that the saved clip is this pane's.
    ClipRect(&nothing);
    CControl::Offset(dh, dv, redraw);
    SetClip(saved);
    DisposeRgn(saved);
}
