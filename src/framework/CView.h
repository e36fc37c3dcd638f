// The node of the framework's view tree and a member of the chain of command:
// the enclosing view and the subviews it owns, whether a view is shown,
// active and takes clicks, how a click, a drag and the cursor travel down the
// tree, and which view last set the current port up for its drawing. The
// desktop, the windows and the panes build on it. A plain view covers no area
// and draws nothing.
//
// Points given to the dispatch operations are in the coordinates of the
// window's port (the desktop's: global ones).
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/Events.h"
#include "src/foundation/collections/TPtrArray.h"
#include "src/framework/CBureaucrat.h"

class CView;
class CWindow;
using CPtrArray_CView = TOwningPtrArray<CView>;

class CView : public CBureaucrat {
public:
    using MatchTest = bool (*)(CView* view, void* data);

    explicit CView(CBureaucrat* supervisor = nullptr) : CBureaucrat(supervisor) {}
    CView(CView* enclosure, CBureaucrat* supervisor) : CBureaucrat(supervisor), fEnclosure(enclosure) {}
    // Deletes the subviews, leaves the enclosure's list and forgets being the
    // view last hit or prepared.
    ~CView() override;

    // Sets the supervisor and the enclosure; the enclosure's list is the
    // subclass's business (AddSubview).
    void IView(CView* enclosure, CBureaucrat* supervisor);
    CView* GetEnclosure() const { return fEnclosure; }
    // The framework window the view lies in (a window: itself); null on the
    // desktop.
    CWindow* GetWindow();

    // --- Tree
    // Neither changes the subview's enclosure.
    virtual void AddSubview(CView* subview);
    virtual void RemoveSubview(CView* subview);
    // The topmost visible subview containing the point, when it wants clicks;
    // a visible one that does not shields what lies under it.
    virtual CView* FindSubview(Point where);
    // The first view of this subtree, depth first, a view before its subviews.
    virtual CView* MatchView(MatchTest test, void* data);
    virtual CView* FindViewByID(long id);
    virtual void SetID(long id) { fID = id; }
    virtual long GetID() const { return fID; }

    // --- State
    virtual bool IsVisible() const { return fVisible; }
    virtual void PokeVisible(bool visible) { fVisible = visible; }
    // Shown, and so is every enclosure up to the desktop.
    virtual bool ReallyVisible() const;
    // Active, and so is the enclosure.
    virtual bool IsActive() const;
    // The view's own flag, whatever the enclosure.
    virtual bool PeekActive() const { return fActive; }
    virtual void PokeActive(bool active) { fActive = active; }
    virtual void SetWantsClicks(bool wants) { fWantsClicks = wants; }
    virtual bool GetWantsClicks() const { return fWantsClicks; }
    virtual void SetCanBeGopher(bool can) { fCanBeGopher = can; }
    // The flag, and only while the view is really visible.
    virtual bool CanBeGopher() const { return fCanBeGopher && ReallyVisible(); }
    virtual bool Contains(Point) const { return false; }

    // Hiding or deactivating the gopher makes its supervisor the gopher. A
    // subview keeps its own flags across its enclosure's hiding and
    // deactivation, and comes back as it was.
    virtual void Show();
    virtual void Hide();
    virtual void SuperShow();
    virtual void SuperHide();
    virtual void Activate();
    virtual void Deactivate();

    // --- Events
    // The subview under the click takes it; otherwise this view counts it,
    // becomes the gopher when it can (a refusal ends the click) and gets
    // DoClick.
    virtual void DispatchClick(EventRecord* event);
    virtual void DoClick(Point /*hitPt*/, short /*modifiers*/, long /*when*/) {}
    // Whether two clicks hit the same part, for counting multiple clicks.
    virtual bool HitSamePart(Point /*first*/, Point /*second*/) { return true; }
    virtual void DoMouseUp(EventRecord* /*event*/) {}
    // True when a view took the drag.
    virtual bool DispatchDrag(EventRecord* event, Point where);
    virtual bool DoDrag(EventRecord* /*event*/, Point /*hitPt*/) { return false; }
    virtual void DispatchCursor(Point where, RgnHandle mouseRgn);
    // The arrow.
    virtual void AdjustCursor(Point where, RgnHandle mouseRgn);

    // Remembers this view as the one the current port is set up for.
    virtual void Prepare() { sPreparedView = this; }
    // After code that changed the current port or graphics world: the next
    // drawing of any view sets the port up again.
    static void ForceNextPrepare() { sPreparedView = nullptr; }
    static CView* PreparedView() { return sPreparedView; }

protected:
    CView* fEnclosure = nullptr;
    CPtrArray_CView* fSubviews = nullptr;
    long fID = 0;
    bool fCanBeGopher = false;
    bool fVisible = false;
    bool fActive = false;
    bool fWantsClicks = false;

private:
    static CView* sPreparedView;
};

// Multiple clicks: how many clicks in a row hit the same part of the same view
// within the double-click time (2 for a double click), and the view that took
// the last click.
extern short gClicks;
extern CView* gLastViewHit;
// Counts the click of event on view against the last mouse-down and mouse-up
// the switchboard recorded; view becomes gLastViewHit.
void CountClicks(CView* view, const EventRecord* event);
