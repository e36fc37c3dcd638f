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
#include "src/foundation/graphics/LongRect.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/core/CBureaucrat.h"

class CView;
class CWindow;
using CPtrArray_CView = TOwningPtrArray<CView>;

class CView : public CBureaucrat {
public:
    using MatchTest = bool (*)(CView* view, void* data);

    explicit CView(CBureaucrat* supervisor = nullptr) : CBureaucrat(supervisor) {}
    CView(CView* enclosure, CBureaucrat* supervisor) : CBureaucrat(supervisor), fEnclosure(enclosure) {}
    // Deletes the subviews, leaves the enclosure's list and forgets being the
    // view last hit or prepared, and being the gopher a director remembers.
    ~CView() override;

    // Sets the supervisor and the enclosure; the enclosure's list is the
    // subclass's business (AddSubview).
    void IView(CView* enclosure, CBureaucrat* supervisor);
    // Reads the view's template from a resource (big-endian, locked while it
    // is read); a missing resource fails, leaving the view unlinked.
    virtual void IViewRes(ResType resType, short resID, CView* enclosure, CBureaucrat* supervisor);
    // The template: visible, active, wants clicks, each 16-bit; subclasses
    // read on after it.
    virtual void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data);
    CView* GetEnclosure() const { return fEnclosure; }
    // The framework window the view lies in (a window: itself); null on the
    // desktop.
    virtual CWindow* GetWindow();
    virtual CGrafPtr GetMacPort() const { return fMacPort; }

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
    // A subpane's place, given in this view's frame coordinates, as an offset
    // from this view's origin.
    virtual void SubpaneLocation(long h, long v, long* subH, long* subV) const;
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
    // The view's coordinates exceed QuickDraw's 16-bit range.
    virtual void UseLongCoordinates(bool useLong);
    bool UsesLongCoordinates() const { return fUsesLongCoordinates; }

    // --- Geometry: a plain view has none. Its origin is (0, 0); the frame
    // and aperture queries leave their results as they were.
    virtual void GetOrigin(long* h, long* v) const;
    virtual void GetFrame(LongRect* /*frame*/) const {}
    virtual void GetInterior(LongRect* interior) const { GetFrame(interior); }
    virtual void GetAperture(LongRect* /*aperture*/) const {}
    virtual void FrameToGlobalR(const LongRect* /*frameRect*/, Rect* /*globalRect*/) {}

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

    // --- Backgrounds: the enclosures pass them up to the window, which paints.
    virtual void EstablishBackgroundColors();
    virtual void EraseBackground();
    virtual void EraseBackgroundLongRect(LongRect* area);

    // --- Help tags: the normal and the expanded text.
    virtual void SetViewTooltips(const TCFString& tooltip, const TCFString& expanded);
    virtual void GetViewTooltips(TCFString& tooltip, TCFString& expanded) const;
    // Copies the view's own texts when either is not empty.
    virtual void FindViewTooltipsSelf(Point where, Rect* hotRect, TCFString& tooltip, TCFString& expanded);
    // The deepest view under the point that has texts supplies them.
    virtual void FindViewTooltips(Point where, Rect* hotRect, TCFString& tooltip, TCFString& expanded);

    // Remembers this view as the one the current port is set up for.
    virtual void Prepare() { sPreparedView = this; }
    // After code that changed the current port or graphics world: the next
    // drawing of any view sets the port up again.
    static void ForceNextPrepare() { sPreparedView = nullptr; }
    static CView* PreparedView() { return sPreparedView; }

protected:
    // The origin DoClick and DoDrag points are offset by: GetOrigin, or with
    // long coordinates the origin Prepare put into the port.
    void ClickOrigin(long* h, long* v) const;
    Point WithOrigin(Point where) const;
    void SubtractSubview(CView* subview, RgnHandle region);
    void ClipToVisible(RgnHandle region);
    // A director that remembers this view as its gopher forgets it.
    void LeaveDirectorsGopher();

    CGrafPtr fMacPort = nullptr;
    CView* fEnclosure = nullptr;
    CPtrArray_CView* fSubviews = nullptr;
    bool fCanBeGopher = false;
    long fID = 0;
    bool fUsesLongCoordinates = false;
    TCFString fTooltip;
    TCFString fExpandedTooltip;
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
