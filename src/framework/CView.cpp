/*
 * Keeps the view tree and routes events through it. Clicks, drags and cursor checks go down
 * through FindSubview, one level per call, until a view finds no subview to take them and handles
 * them itself. Visibility and activity are flags of each view, combined with those of its
 * enclosures when asked for. Show, Hide, Activate and Deactivate also call ForceNextPrepare, since
 * sPreparedView is shared by all views.
 */
#include "src/framework/CView.h"

#include "carbon/drawing/Cursors.h"
#include "src/framework/CSwitchboard.h"
#include "src/framework/CWindow.h"

CView* CView::sPreparedView = nullptr;
short gClicks = 0;
CView* gLastViewHit = nullptr;

namespace {

constexpr short kSubviewsBlockSize = 3;

bool HasID(CView* view, void* id) {
    return view->GetID() == *static_cast<long*>(id);
}

} // namespace

// The array clears each slot before its view goes, so a subview leaving the
// list in its own destructor finds nothing to remove.
CView::~CView() {
    if (fSubviews) fSubviews->DisposeAll();
    fSubviews = nullptr;
    // The enclosure owns the views in its list, so a view deleted on its own must leave it or be
    // deleted a second time.
    if (fEnclosure) fEnclosure->RemoveSubview(this);
    // Cleared so that a new view at the same address is not taken for the one last hit or
    // prepared.
    if (gLastViewHit == this) gLastViewHit = nullptr;
    if (sPreparedView == this) sPreparedView = nullptr;
}

void CView::IView(CView* enclosure, CBureaucrat* supervisor) {
    IBureaucrat(supervisor);
    fEnclosure = enclosure;
}

CWindow* CView::GetWindow() {
    for (CView* view = this; view; view = view->fEnclosure)
        if (auto* window = dynamic_cast<CWindow*>(view)) return window;
    return nullptr;
}

// --- Tree

void CView::AddSubview(CView* subview) {
    if (!fSubviews) fSubviews = new CPtrArray_CView(kSubviewsBlockSize);
    fSubviews->Add(subview);
}

void CView::RemoveSubview(CView* subview) {
    if (fSubviews) fSubviews->Remove(subview);
}

CView* CView::FindSubview(Point where) {
    if (!fSubviews) return nullptr;
    // Later subviews lie on top of earlier ones, so the list is searched from its end.
    for (long index = fSubviews->GetNumItems(); index >= 1; --index) {
        CView* subview = fSubviews->NthItem(index);
        if (subview && subview->IsVisible() && subview->Contains(where))
            return subview->GetWantsClicks() ? subview : nullptr;
    }
    return nullptr;
}

CView* CView::MatchView(MatchTest test, void* data) {
    if (test(this, data)) return this;
    if (!fSubviews) return nullptr;
    for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
        if (CView* found = fSubviews->NthItem(index)->MatchView(test, data)) return found;
    return nullptr;
}

CView* CView::FindViewByID(long id) {
    // Passing the address of the parameter is enough, because the search is over before this
    // returns.
    return MatchView(HasID, &id);
}

// --- State

bool CView::ReallyVisible() const {
    return IsVisible() && (!fEnclosure || fEnclosure->ReallyVisible());
}

bool CView::IsActive() const {
    // A view whose own flag is true still answers false inside an inactive window.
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
    if (gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
    if (fSubviews)
        for (long index = 1; index <= fSubviews->GetNumItems(); ++index)
            fSubviews->NthItem(index)->SuperHide();
    ForceNextPrepare();
}

void CView::SuperShow() {
    // The subviews' own visibility flags are not touched here, so one that was hidden by itself
    // stays hidden.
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
            // Cleared first because an override such as CWindow::Activate returns at once when the
            // flag is already set.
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
            // The flag is put back after the subview's deactivation, so that the next Activate
            // knows which subviews to bring back. Meanwhile IsActive answers false through the
            // enclosure.
            bool wasActive = subview->PeekActive();
            subview->Deactivate();
            subview->PokeActive(wasActive);
        }
    // Checked last, since a subview that was the gopher may just have handed the role to this
    // view.
    if (gGopher == this && fSupervisor) fSupervisor->BecomeGopher(true);
}

// --- Events

void CView::DispatchClick(EventRecord* event) {
    if (CView* subview = FindSubview(event->where)) {
        subview->DispatchClick(event);
        return;
    }
    // Counted before the gopher test, so a click that ends in a refusal still sets gClicks and
    // gLastViewHit.
    CountClicks(this, event);
    if (fCanBeGopher && gGopher != this && !BecomeGopher(true)) return;
    Prepare();
    DoClick(event->where, short(event->modifiers), long(event->when));
}

bool CView::DispatchDrag(EventRecord* event, Point where) {
    if (CView* subview = FindSubview(where)) return subview->DispatchDrag(event, where);
    Prepare();
    return DoDrag(event, where);
}

void CView::DispatchCursor(Point where, RgnHandle mouseRgn) {
    if (CView* subview = FindSubview(where)) {
        subview->DispatchCursor(where, mouseRgn);
        return;
    }
    AdjustCursor(where, mouseRgn);
}

void CView::AdjustCursor(Point, RgnHandle) {
    InitCursor();
}

// Compared unsigned: the tick count may wrap between the two clicks.
void CountClicks(CView* view, const EventRecord* event) {
    // With the last mouse-up at tick 0xFFFFFFF0 and the click at 0x10, the unsigned difference is
    // 0x20, that is 32 ticks.
    bool again = view == gLastViewHit && UInt32(event->when - gLastMouseUp.when) < GetDblTime() &&
                 view->HitSamePart(gLastMouseDown.where, event->where);
    // A second matching click gives 2 and a third 3; another view, another part or too long a
    // pause starts again at 1.
    gClicks = again ? short(gClicks + 1) : 1;
    gLastViewHit = view;
}
