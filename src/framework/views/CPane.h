// The view that occupies a rectangle of its window. A pane has its own 32-bit
// frame coordinates; its origin is the frame coordinate that lies at the
// window's top-left corner, and its place is the frame's top-left corner in
// the enclosure's frame coordinates. The aperture is the part of the frame
// that the enclosures leave visible. Sizing options say how the pane follows
// its enclosure when that is resized or scrolled.
//
// Window coordinates are those of the window's port with the content's
// top-left at (0, 0); QuickDraw coordinates are those of the port after the
// pane's Prepare (the frame's own, unless the pane uses long coordinates, when
// the port's origin is the pane's reduced modulo 8192).
#pragma once

#include "carbon/windows/MacWindows.h"
#include "src/foundation/graphics/LongGeometry.h"
#include "src/framework/views/CView.h"

class CEnvirons;
class CMouseTask;
class CPaneBorder;
class CPrinter;
class CTask;

// How a pane follows its enclosure, per axis.
enum SizingOption : SInt32 {
    sizFIXEDLEFT = 0,   // horizontally moves with the enclosure's left edge
    sizFIXEDRIGHT = 1,  // horizontally moves with the enclosure's right edge
    sizFIXEDTOP = 2,    // vertically moves with the enclosure's top edge
    sizFIXEDBOTTOM = 3, // vertically moves with the enclosure's bottom edge
    sizFIXEDSTICKY = 4, // stays put; moves with scrolled contents
    sizELASTIC = 5,     // both edges of the axis follow the enclosure's
};

// The clip of a pane while it prints.
enum ClipOption : SInt32 {
    clipAPERTURE = 0,
    clipFRAME = 1,
    clipPAGE = 2,
};

class CPane : public CView {
public:
    // A visible, active pane of no size at (0, 0) that stays put.
    CPane();
    CPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
          SizingOption hSizing, SizingOption vSizing);
    // Deletes the environments and the border; an outstanding task is
    // reported gone to the chain of command.
    ~CPane() override;

    void IPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
               SizingOption hSizing, SizingOption vSizing);
    // The view's template, then width, height, place, sizing, automatic
    // refresh and the print clip, each 16-bit big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // --- Queries
    void GetFrame(LongRect* frame) const override { *frame = fFrame; }
    void GetAperture(LongRect* aperture) const override { *aperture = fAperture; }
    void GetOrigin(long* h, long* v) const override;
    virtual void GetLengths(short* width, short* height) const;
    // The frame's size; panoramas answer their whole contents.
    virtual void GetPixelExtent(long* width, long* height) const;
    long GetHPlace() const { return fHPlace; }
    long GetVPlace() const { return fVPlace; }
    SizingOption GetHSizing() const { return fHSizing; }
    SizingOption GetVSizing() const { return fVSizing; }
    // For panes made from a resource that holds no sizing of its own.
    void SetSizing(SizingOption hSizing, SizingOption vSizing) {
        fHSizing = hSizing;
        fVSizing = vSizing;
    }
    // The framework window of the pane's port; null for any other port.
    CWindow* GetWindow() override;
    // The theme's active state (1) while the pane is active, else 0.
    short GetCurrentThemeDrawState() const;
    virtual void SetEnabled(bool enabled) { fEnabled = enabled; }
    virtual bool GetEnabled() const { return fEnabled; }
    virtual CPaneBorder* GetBorder() const { return fBorder; }
    // Takes the border over and redraws only what the border covers.
    virtual void SetBorder(CPaneBorder* border);
    virtual void SetResBorder(short resID);
    virtual void SetPrintClip(ClipOption clip) { fPrintClip = clip; }
    void SetAutoRefreshOnActivate(bool refresh) { fAutoRefreshOnActivate = refresh; }
    bool GetAutoRefresh() const { return fAutoRefresh; }
    CTask* GetLastTask() const { return fLastTask; }
    void SetLastTask(CTask* task) { fLastTask = task; }

    // --- View
    // Visible, within QuickDraw's range in the window, and so is the enclosure.
    bool ReallyVisible() const override;
    // A window point inside the aperture.
    bool Contains(Point where) const override;
    void Show() override;
    void Hide() override;
    void Activate() override;
    void Deactivate() override;
    void Prepare() override;
    void FrameToGlobalR(const LongRect* frameRect, Rect* globalRect) override;
    void EraseBackgroundLongRect(LongRect* area) override;
    // Also sets the hot rectangle to the frame when the pane has texts.
    void FindViewTooltipsSelf(Point where, Rect* hotRect, TCFString& tooltip, TCFString& expanded) override;

    // --- Geometry
    virtual void CalcFrame();
    virtual void CalcAperture();
    // Moves the frame within the pane's coordinates; the origin stays, so the
    // pane moves in the window.
    virtual void SetFrameOrigin(long h, long v);
    virtual void ResizeFrame(const Rect* delta);
    virtual void Place(short h, short v, bool redraw);
    virtual void Offset(long dh, long dv, bool redraw);
    // delta: how far each edge moves, in window pixels.
    virtual void ChangeSize(const Rect* delta, bool redraw);
    virtual void AdjustToEnclosure(const Rect* delta);
    virtual void AdjustHoriz(const Rect* delta, Rect* sizeDelta, short* offset, bool* moved, bool* resized);
    virtual void AdjustVert(const Rect* delta, Rect* sizeDelta, short* offset, bool* moved, bool* resized);
    virtual void EnclosureScrolled(long dh, long dv);
    virtual void FitToEnclosure(bool horizontally, bool vertically);
    virtual void FitToEnclFrame(bool horizontally, bool vertically);
    virtual void CenterWithinEnclosure(bool horizontally, bool vertically);

    // --- Conversions
    virtual void WindToFrame(Point windPt, LongPt* framePt) const;
    virtual void WindToFrameR(const Rect* windRect, LongRect* frameRect) const;
    virtual void FrameToWind(const LongPt* framePt, Point* windPt) const;
    virtual void FrameToWindR(const LongRect* frameRect, Rect* windRect) const;
    virtual void EnclToFrame(LongPt* pt) const;
    virtual void EnclToFrameR(LongRect* r) const;
    virtual void FrameToEncl(LongPt* pt) const;
    virtual void FrameToEnclR(LongRect* r) const;
    virtual void QDToFrame(Point qdPt, LongPt* framePt);
    virtual void QDToFrameR(const Rect* qdRect, LongRect* frameRect);
    virtual void FrameToQD(const LongPt* framePt, Point* qdPt);
    virtual void FrameToQDR(const LongRect* frameRect, Rect* qdRect);
    // The part of r within the aperture, in QuickDraw coordinates (all zero
    // when they do not meet); true when it is not empty.
    virtual bool SectAperture(const LongRect* r, Rect* qdRect);

    // --- Drawing
    // The pane's own drawing; area in QuickDraw coordinates, clip set.
    virtual void Draw(Rect* /*area*/) {}
    // The pane, greyed when disabled, then its subviews, each with its
    // border first; area in window coordinates.
    virtual void DrawAll(Rect* area);
    virtual void Refresh();
    virtual void RefreshRect(const Rect* area);
    virtual void RefreshLongRect(const LongRect* area);
    virtual void RefreshBorder();
    virtual void EraseBackgroundRect(const Rect* qdRect);
    virtual void AppendEnvirons(CEnvirons* environs);
    virtual void PrependEnvirons(CEnvirons* environs);
    virtual void RestoreEnvironment();
    virtual void PutBackEnvironment();
    CEnvirons* GetEnvirons() const { return fEnvirons; }

    // --- Printing
    // While a page prints, Prepare leaves the printer's port current and
    // clips by the print clip; drawing is not limited to the aperture.
    bool IsPrinting() const { return fPrinting; }
    virtual void PrepareToPrint();
    // A plain pane prints on one page.
    virtual void Paginate(CPrinter* printer, short pageWidth, short pageHeight);
    // Marks the pane and its subviews as printing; a subview's changes to
    // the page numbers stay its own.
    virtual void AboutToPrint(short* firstPage, short* lastPage);
    // Draws the page-sized part at the frame's top-left on the printer's
    // current page.
    virtual void PrintPage(short page, short width, short height, CPrinter* printer);
    virtual void DonePrinting();
    // The page being printed, in window coordinates; empty between pages.
    static Rect cPageArea;

    // --- Mouse
    // Follows the mouse until the button comes up, each point pinned into
    // pinRect (right and bottom included); points in frame coordinates. The
    // place and time of the release become gLastMouseUp's.
    virtual void TrackMouse(CMouseTask* task, LongPt* start, const LongRect* pinRect);

protected:
    // Joins the enclosure, takes its port and computes frame and aperture.
    void SetUpPane();
    // The port's origin for the pane's origin: cut to 16 bits, or reduced
    // modulo 8192 with long coordinates.
    void QDOrigin(short* h, short* v) const;
    // Moves the pane to the edges of enclRect (the enclosure's coordinates)
    // and gives it that size, on the axes chosen.
    void FitTo(LongRect* enclRect, bool horizontally, bool vertically);
    // After a resize without automatic refresh: what the old and the new
    // aperture share, and the old and new border, need no new drawing.
    void KeepUnchangedParts(const LongRect* oldAperture, const Rect* oldFrameRect);
    bool ApertureWaitsForUpdate(WindowRef macWindow, const Rect* windAperture) const;

    short fWidth = 0;
    short fHeight = 0;
    long fHPlace = 0;
    long fVPlace = 0;
    SizingOption fHSizing = sizFIXEDSTICKY;
    SizingOption fVSizing = sizFIXEDSTICKY;
    bool fAutoRefresh = true;
    bool fAutoRefreshOnActivate = false;
    LongRect fFrame{};
    LongRect fAperture{};
    long fHOrigin = 0;
    long fVOrigin = 0;
    CEnvirons* fEnvirons = nullptr;
    ClipOption fPrintClip = clipFRAME;
    CPaneBorder* fBorder = nullptr;
    bool fEnabled = true;
    CTask* fLastTask = nullptr;
    bool fPrinting = false;
};

// The mouse in the current port and the platform's tracking result (2: the
// button came up).
MouseTrackingResult GetCarbonMouse(Point* where);
// Draws one subview within area (window coordinates): nothing when it is not
// really visible, else its border, then the subview within its aperture.
void Pane_Draw(CPane* sub, const Rect* area);
// Pass the printing calls to one subview.
void Pane_AboutToPrint(CPane* sub, short firstPage, short lastPage);
void Pane_DonePrinting(CPane* sub);
// Paints the rectangle over with the 50 % grey, clearing the bits it covers.
void GrayOut(const Rect* area);
