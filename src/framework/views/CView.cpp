/*
 * Keeps the tree of views, sending events down it and questions about state and background up it.
 * A click, drag or cursor request passes from view to subview until one finds no subview to take
 * it, and that view handles it. Each view holds its own visible and active flags, but counts as
 * visible or active only when its enclosures do too. Steps that may make the prepared drawing
 * state stale call ForceNextPrepare. The click count and the last view hit are shared by all
 * views.
 */
#include "src/framework/views/CView.h"

#include "carbon/drawing/Cursors.h"
#include "carbon/windows/MacWindows.h"
#include "base/MacMemory.h"
#include "resources/Resources.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/core/CSwitchboard.h"
#include "src/framework/windows/CWindow.h"

CView* CView::sPreparedView = nullptr;
short gClicks = 0;
CView* gLastViewHit = nullptr;

namespace {

constexpr short kSubviewsBlockSize = 3;

// The data is the address of FindViewByID's own argument, which stays valid because the search
// ends before that call returns.
bool HasID(CView* view, void* id) {
    return view->GetID() == *static_cast<long*>(id);
}

// A flag is two bytes wide and true when either is non-zero, so the byte order does not matter.
bool TemplateFlag(const char* data, int offset) {
    return data[offset] != 0 || data[offset + 1] != 0;
}

// Keeps the resource locked while its data is read, and unlocks it also when
// the reading fails.
class StResourceLock {
public:
    explicit StResourceLock(Handle resource) : fResource(resource) { HLock(resource); }
    ~StResourceLock() { HUnlock(fResource); }
    // A copy would unlock the resource a second time, possibly while the first is still reading.
    StResourceLock(const StResourceLock&) = delete;
    StResourceLock& operator=(const StResourceLock&) = delete;

private:
    Handle fResource;
};

} // namespace

// The array clears each slot before its view goes, so a subview leaving the
// list in its own destructor finds nothing to remove.
CView::~CView() {
    // Subviews go first, while this view and its enclosure link still exist.
    if (fSubviews) fSubviews->DisposeAll();
    fSubviews = nullptr;
    if (fEnclosure) fEnclosure->RemoveSubview(this);
    // CountClicks compares addresses, so a new view at the same address could otherwise continue
    // this one's click count.
    if (gLastViewHit == this) gLastViewHit = nullptr;
    sPreparedView = nullptr;
    LeaveDirectorsGopher();
}

// A director remembers the last view of its window that became the gopher,
// to make it the gopher again when the director comes back; that view may
// go first. The directors that heard it become the gopher are those up its
// chain of command.
void CView::LeaveDirectorsGopher() {
    // A director left pointing at this view becomes its own gopher instead. The walk needs the
    // supervisor chain to be intact still.
    for (CBureaucrat* boss = fSupervisor; boss; boss = boss->GetSupervisor())
        if (auto* director = dynamic_cast<CDirector*>(boss); director && director->GetGopher() == this)
            director->SetGopher(director);
}

void CView::IView(CView* enclosure, CBureaucrat* supervisor) {
    IBureaucrat(supervisor);
    // Just the link upward is set here; being in the enclosure's list takes AddSubview.
    fEnclosure = enclosure;
}

void CView::IViewRes(ResType resType, short resID, CView* enclosure, CBureaucrat* supervisor) {
    // These defaults are set before the template is read, so an override of IViewTemp can replace
    // them.
    fCanBeGopher = false;
    fID = 0;
    fUsesLongCoordinates = false;
    Handle resource = FailNILRes(GetResource(resType, resID));
    StResourceLock lock(resource);
    // The raw pointer into the resource is good only while the lock above is held.
    IViewTemp(enclosure, supervisor, *resource);
}

void CView::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    IBureaucrat(supervisor);
    fMacPort = nullptr;
    fSubviews = nullptr;
    fEnclosure = enclosure;
    PokeVisible(TemplateFlag(data, 0));
    PokeActive(TemplateFlag(data, 2));
    SetWantsClicks(TemplateFlag(data, 4));
    fUsesLongCoordinates = false;
}

CWindow* CView::GetWindow() {
    for (CView* view = this; view; view = view->fEnclosure)
        if (auto* window = dynamic_cast<CWindow*>(view)) return window;
    return nullptr;
}

// --- Tree

void CView::AddSubview(CView* subview) {
    // The list is made with the first subview, so the other methods treat a null list as no
    // subviews.
    if (!fSubviews) fSubviews = new CPtrArray_CView(kSubviewsBlockSize);
    fSubviews->Add(subview);
}

void CView::RemoveSubview(CView* subview) {
    if (fSubviews) fSubviews->Remove(subview);
}

CView* CView::FindSubview(Point where) {
    if (!fSubviews) return nullptr;
    // Searched from the end, so a subview added later lies in front of earlier ones. The first
    // visible one under the point decides: if it does not want clicks the answer is null, and
    // nothing behind it is tried.
    for (long index = fSubviews->GetNumItems(); index >= 1; --index) {
        CView* subview = fSubviews->NthItem(index);
        if (subview && subview->IsVisible() && subview->Contains(where))
            return subview->GetWantsClicks() ? subview : nullptr;
    }
    return nullptr;
}

CView* CView::MatchView(MatchTest test, void* data) {
    // The view itself is tested before its subviews, and each subview's whole branch before the
    // next, so with duplicate matches the first in that order wins.
    if (test(this, data)) return this;
    if (!fSubviews) return nullptr;
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
        if (CView* found = fSubviews->NthItem(index)->MatchView(test, data)) return found;
    return nullptr;
}

CView* CView::FindViewByID(long id) {
    return MatchView(HasID, &id);
}

void CView::SubpaneLocation(long h, long v, long* subH, long* subV) const {
    long originH, originV;
    GetOrigin(&originH, &originV);
    *subH = h - originH;
    *subV = v - originV;
}

void CView::GetOrigin(long* h, long* v) const {
    *h = 0;
    *v = 0;
}

void CView::UseLongCoordinates(bool useLong) {
    fUsesLongCoordinates = useLong;
    ForceNextPrepare();
}

// --- State

bool CView::ReallyVisible() const {
    return IsVisible() && (!fEnclosure || fEnclosure->ReallyVisible());
}

bool CView::IsActive() const {
    return PeekActive() && (!fEnclosure || fEnclosure->IsActive());
}

void CView::Show() {
    PokeVisible(true);
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            fSubviews->NthItem(index)->SuperShow();
    ForceNextPrepare();
}

void CView::Hide() {
    PokeVisible(false);
    // The supervisor takes over, so keystrokes do not go on to a hidden view.
    if (gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            fSubviews->NthItem(index)->SuperHide();
    ForceNextPrepare();
}

void CView::SuperShow() {
    // Passes the news down without touching a visible flag, so a subview hidden on its own stays
    // hidden when its enclosure is shown.
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            fSubviews->NthItem(index)->SuperShow();
}

void CView::SuperHide() {
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            fSubviews->NthItem(index)->SuperHide();
}

// A subview's flag says whether it is to be active again: one that was
// active runs its whole activation, one made inactive on its own stays so.
void CView::Activate() {
    PokeActive(true);
    ForceNextPrepare();
    if (!fSubviews) return;
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index) {
        CView* subview = fSubviews->NthItem(index);
        if (subview->PeekActive() && subview->IsVisible()) {
            // Cleared first because an override may return at once when the flag is already set,
            // as CSizeBox::Activate does.
            subview->PokeActive(false);
            subview->Activate();
        }
    }
}

void CView::Deactivate() {
    PokeActive(false);
    ForceNextPrepare();
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index) {
            CView* subview = fSubviews->NthItem(index);
            if (!subview->IsVisible()) continue;
            // The subview's flag is put back after its deactivation so that the next Activate
            // knows to wake it. IsActive still answers false meanwhile, since this view's own flag
            // is clear.
            bool wasActive = subview->PeekActive();
            subview->Deactivate();
            subview->PokeActive(wasActive);
        }
    if (gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
}

// --- Events

void CView::DispatchClick(EventRecord* event) {
    if (CView* subview = FindSubview(event->where)) {
        subview->DispatchClick(event);
        return;
    }
    CountClicks(this, event);
    // A view that can be the gopher must become it before it handles the click; if that is
    // refused, the click is dropped, though already counted.
    if (fCanBeGopher && gGopher != this && !BecomeGopher(true)) return;
    // Comes before WithOrigin, which in long coordinates reads the bounds of the current port.
    Prepare();
    DoClick(WithOrigin(event->where), short(event->modifiers), long(event->when));
}

bool CView::DispatchDrag(EventRecord* event, Point where) {
    // The same descent as for a click, but without counting or a change of gopher.
    if (CView* subview = FindSubview(where)) return subview->DispatchDrag(event, where);
    Prepare();
    return DoDrag(event, WithOrigin(where));
}

void CView::ClickOrigin(long* h, long* v) const {
    if (!fUsesLongCoordinates) {
        GetOrigin(h, v);
        return;
    }
    GrafPtr port;
    GetPort(&port);
    Rect bounds;
    GetPortBounds(port, &bounds);
    *h = bounds.left;
    *v = bounds.top;
}

Point CView::WithOrigin(Point where) const {
    long h, v;
    ClickOrigin(&h, &v);
    // Point takes v before h. A point at h 30, v 40 with origin h 100, v 200 becomes h 130, v 240;
    // the sums are cut to 16 bits.
    return Point{short(where.v + short(v)), short(where.h + short(h))};
}

// The region becomes where the cursor stays as this view sets it: the
// aperture, less the subviews that take the mouse, within what shows of the
// port.
void CView::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (CView* subview = FindSubview(where)) {
        subview->DispatchCursor(where, mouseRgn);
        return;
    }
    LongRect aperture{};
    GetAperture(&aperture);
    Rect global;
    GetRegionBounds(mouseRgn, &global);
    FrameToGlobalR(&aperture, &global);
    RectRgn(mouseRgn, &global);
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            SubtractSubview(fSubviews->NthItem(index), mouseRgn);
    // Comes last but one, so AdjustCursor gets the finished region and an override can narrow it
    // further.
    ClipToVisible(mouseRgn);
    AdjustCursor(where, mouseRgn);
}

void CView::SubtractSubview(CView* subview, RgnHandle region) {
    // The cursor over such a subview belongs to this view, just as FindSubview would pass it by,
    // so its area stays in the region.
    if (!subview->IsVisible() || !subview->GetWantsClicks()) return;
    LongRect frame{};
    subview->GetFrame(&frame);
    Rect global{0, 0, 0, 0};
    subview->FrameToGlobalR(&frame, &global);
    RgnHandle subRgn = NewRgn();
    RectRgn(subRgn, &global);
    DiffRgn(region, subRgn, region);
    DisposeRgn(subRgn);
}

// With the port's origin moved for the moment so that its local coordinates
// are global ones.
void CView::ClipToVisible(RgnHandle region) {
    CGrafPtr port = GetMacPort();
    // Without a port the region is left unclipped.
    if (!port) return;
    GrafPtr saved;
    GetPort(&saved);
    SetPort(port);
    Rect bounds;
    GetPortBounds(port, &bounds);
    // The bounds keep the old origin for the way back. If the port's corner 0, 0 lies at global
    // 100, 50, the origin becomes 100, 50 and the visible region comes out in global coordinates,
    // ready to meet the other one.
    Point topLeft{bounds.top, bounds.left};
    LocalToGlobal(&topLeft);
    SetOrigin(topLeft.h, topLeft.v);
    RgnHandle visible = NewRgn();
    GetPortVisibleRegion(port, visible);
    SectRgn(region, visible, region);
    DisposeRgn(visible);
    // The origin is restored while this port is still current, since SetOrigin works on the
    // current port.
    SetOrigin(bounds.left, bounds.top);
    SetPort(saved);
    ForceNextPrepare();
}

void CView::AdjustCursor(Point, RgnHandle) {
    InitCursor();
}

// --- Backgrounds

void CView::EstablishBackgroundColors() {
    // Climbs until an enclosure overrides it; at the top, with none, the colours stay as they are.
    if (fEnclosure) fEnclosure->EstablishBackgroundColors();
}

void CView::EraseBackground() {
    LongRect frame{};
    GetFrame(&frame);
    EraseBackgroundLongRect(&frame);
}

void CView::EraseBackgroundLongRect(LongRect* area) {
    if (fEnclosure) fEnclosure->EraseBackgroundLongRect(area);
}

// --- Help tags

void CView::SetViewTooltips(const TCFString& tooltip, const TCFString& expanded) {
    fTooltip = tooltip;
    fExpandedTooltip = expanded;
}

void CView::GetViewTooltips(TCFString& tooltip, TCFString& expanded) const {
    tooltip = fTooltip;
    expanded = fExpandedTooltip;
}

void CView::FindViewTooltipsSelf(Point, Rect*, TCFString& tooltip, TCFString& expanded) {
    // With both texts empty, those found further out stay. If just one is set, both are replaced,
    // the other with an empty text.
    if (fTooltip.IsEmpty() && fExpandedTooltip.IsEmpty()) return;
    tooltip = fTooltip;
    expanded = fExpandedTooltip;
}

void CView::FindViewTooltips(Point where, Rect* hotRect, TCFString& tooltip, TCFString& expanded) {
    // This view answers before its subview, so the innermost view with a tooltip has the last
    // word.
    FindViewTooltipsSelf(where, hotRect, tooltip, expanded);
    if (CView* subview = FindSubview(where)) subview->FindViewTooltips(where, hotRect, tooltip, expanded);
}

// Compared unsigned: the tick count may wrap between the two clicks.
void CountClicks(CView* view, const EventRecord* event) {
    // The time runs from the last mouse-up, the place from the last mouse-down. With a
    // double-click time of 30 ticks and a release at 1000, a click at 1020 continues the count,
    // while one at 1030 starts again at 1.
    bool again = view == gLastViewHit && UInt32(event->when - gLastMouseUp.when) < GetDblTime() &&
                 view->HitSamePart(gLastMouseDown.where, event->where);
    gClicks = again ? short(gClicks + 1) : 1;
    gLastViewHit = view;
}
