// A pane whose contents are larger than its frame: it shows part of a bounded
// area of contents, measured in units of hScale by vScale pixels, and scrolls
// within it, kept in step with the scroll pane around it.
#pragma once

#include "src/framework/views/CPane.h"

class CScrollPane;

class CPanorama : public CPane {
public:
    CPanorama() { fPrintClip = clipPAGE; }
    CPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
              SizingOption hSizing, SizingOption vSizing);
    // The scroll pane forgets it.
    ~CPanorama() override;

    // Bounds: the frame; position: its top-left.
    void IPanorama(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                   SizingOption hSizing, SizingOption vSizing);
    // The pane's template, then bounds (top, left, bottom, right), hScale,
    // vScale and position (v, h), 16-bit big-endian.
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // In units.
    virtual void GetExtent(long* h, long* v) const;
    void GetPixelExtent(long* width, long* height) const override;
    // The position from the bounds' top-left.
    virtual void GetFramePosition(long* h, long* v) const;
    // The frame's size in whole units.
    virtual void GetFrameSpan(short* h, short* v) const;
    virtual void SetBounds(const LongRect* bounds);
    virtual void GetBounds(LongRect* bounds) const { *bounds = fBounds; }
    // Without scrolling.
    virtual void SetPosition(const LongPt* position);
    virtual void GetPosition(LongPt* position) const { *position = fPosition; }
    // Scales below 2 become 1.
    virtual void SetScales(short h, short v);
    virtual void GetScales(short* h, short* v) const;
    virtual void SetScrollPane(CScrollPane* scrollPane) { fScrollPane = scrollPane; }
    CScrollPane* GetScrollPane() const { return fScrollPane; }
    // The scroll pane's arrow steps; (1, 1) without one.
    virtual void GetSteps(short* h, short* v) const;
    virtual void GetHomePosition(LongPt* home) const;

    // Moves the contents by units; with redraw, what comes into view is drawn
    // at once.
    virtual void Scroll(long hUnits, long vUnits, bool redraw);
    virtual void ScrollTo(const LongPt* position, bool redraw);
    virtual void ScrollToSelection() {}
    // One step towards the mouse (frame coordinates) when it is outside the
    // frame; true when the contents moved.
    virtual bool AutoScroll(const LongPt* mouse);

    // Home, End, Page Up and Page Down scroll; other keys go up the chain.
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    // The origin stays; the position follows the top-left edge.
    void ResizeFrame(const Rect* delta) override;

    // Pages of the given size over the whole contents, in pixels.
    void Paginate(CPrinter* printer, short pageWidth, short pageHeight) override;
    // Each page scrolls the contents to the page's start for the time it
    // draws; the position from before printing comes back at the end.
    void AboutToPrint(short* firstPage, short* lastPage) override;
    void PrintPage(short page, short width, short height, CPrinter* printer) override;
    void DonePrinting() override;

protected:
    // The scrolled-away strip only: the rest of the aperture moves with the
    // window's bits.
    void ScrollBits(long hPixels, long vPixels);

    LongRect fBounds{};
    short fHScale = 1;
    short fVScale = 1;
    LongPt fPosition{};
    // The position when printing began.
    LongPt fSavedPosition{};
    CScrollPane* fScrollPane = nullptr;
};
