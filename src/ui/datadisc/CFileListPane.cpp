// The pane's look: its geometry, drawing rows and drawing the selection.
#include "src/ui/datadisc/CFileListPane.h"

#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/Inversion.h"
#include "src/framework/text/CTextEnvirons.h"
#include "src/framework/views/CFDraw.h"
#include "src/ui/datadisc/FileListManager.h"
#include "src/ui/outline/UTriangle.h"

#include <algorithm>

namespace {

constexpr short kApplicationFont = 1;

// The top and left edges belong to the rectangle, the bottom and right ones do not, so an empty
// rectangle holds no point.
bool InRect(const Rect& r, const LongPt& p) {
    return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

LongRect Long(const Rect& r) {
    return LongRect{r.top, r.left, r.bottom, r.right};
}

// A theme drawing state kept for the length of a scope.
class StThemeDrawingState {
public:
    StThemeDrawingState() { GetThemeDrawingState(&fState); }
    // The true disposes of the saved state as it is restored. A copy of this object would dispose
    // of it twice, which is why copying is deleted.
    ~StThemeDrawingState() { SetThemeDrawingState(fState, true); }
    StThemeDrawingState(const StThemeDrawingState&) = delete;
    StThemeDrawingState& operator=(const StThemeDrawingState&) = delete;

private:
    ThemeDrawingState fState = nullptr;
};

} // namespace

CFileListPane::CFileListPane() = default;

CFileListPane::~CFileListPane() {
    // The rows are the manager's: the pane lets go of them before they go.
    if (fManager && fArray == &fManager->GetRows()) DetachArray();
    fManager.reset();
    if (fPopup) CancelDependency(fPopup);
}

void CFileListPane::IFileListPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                  short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                  DescentPopup* popup) {
    fPopup = popup;
    if (fPopup) DependUpon(fPopup);
    IDraggableArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetDimensions(kMiniIcons, 10);
}

void CFileListPane::SetManager(FileListManager* manager) {
    // The old rows go with the old manager in the reset below, so they are detached first. An
    // array from elsewhere is left attached, and the new manager's rows are not attached here.
    if (fManager && fArray == &fManager->GetRows()) DetachArray();
    fManager.reset(manager);
}

void CFileListPane::SetArray(CArray* rows, bool owns) {
    CDraggableArrayPane::SetArray(rows, owns);
}

// --- Geometry

void CFileListPane::SetDimensions(short iconKind, short textSize) {
    // Just the first text environment in the chain gets the new font and size; the loop ends
    // there.
    for (CEnvirons* e = GetEnvirons(); e; e = e->GetNext())
        if (auto* text = dynamic_cast<CTextEnvirons*>(e)) {
            TextInfoRec info;
            text->GetTextInfo(&info);
            info.fontNumber = kApplicationFont;
            info.theSize = textSize;
            text->SetTextInfo(&info);
            break;
        }
    switch (iconKind) {
    case kSmallIcons:
        fIconWidth = 16;
        fIconHeight = 16;
        fIconColumnWidth = 24;
        break;
    case kMiniIcons:
        fIconWidth = 14;
        fIconHeight = 16;
        fIconColumnWidth = 24;
        break;
    default:
        fIconWidth = 32;
        fIconHeight = 32;
        fIconColumnWidth = 40;
        break;
    }
    // The row takes the taller of text and icon, plus 4 pixels except for mini icons. With text
    // size 10 that gives 16 for mini, 20 for small and 36 for the default icons.
    fRowHeight = short(std::max(textSize, fIconHeight) + (iconKind == kMiniIcons ? 0 : 4));
    SetDefaults(GetColCount() > 0 ? GetColWidth(0) : fDefaultColWidth, fRowHeight);
    fLevelIndent = fIconColumnWidth;
    fIconOffset = short(fRowHeight + 8);
    // The baseline follows the new font.
    ForceNextPrepare();
    // GetFontInfo measures the font of the current port, so the port must be prepared with the new
    // text settings before it is called.
    Prepare();
    GetFontInfo(&fFontInfo);
    fIndent = Point{short(fFontInfo.ascent + 1), 3};
}

short CFileListPane::GetCellIndent(Point cell) {
    if (!fManager) return 0;
    // Nodes one level below the manager's depth start at 0. With depth 1, a node of level 3 is
    // indented by 24 * (3 - 1 - 1) = 24 pixels when mini icons are used.
    return short(fLevelIndent * (fManager->GetNodeLevel(cell.v) - fManager->Depth() - 1));
}

Rect CFileListPane::CellRect(Point cell) const {
    LongRect r;
    GetCellRect(cell, &r);
    // Frame coordinates are long but a Rect holds shorts. In a long list a top of 32768 would wrap
    // to -32768 and land far above the pane, so it is held at 32767.
    auto clip = [](long x) { return short(std::clamp<long>(x, -32767, 32767)); };
    return Rect{clip(r.top), clip(r.left), clip(r.bottom), clip(r.right)};
}

Rect CFileListPane::GetTriangleRect(Point cell) {
    Rect r = CellRect(cell);
    return UTriangle::GetTriangleRect(short(r.left + GetCellIndent(cell) + fTriangleH),
                                      short(r.top + fTriangleV));
}

void CFileListPane::GetIconRect(Point cell, Rect* rect) {
    Rect r = CellRect(cell);
    short left = short(r.left + GetCellIndent(cell) + fIconOffset);
    short top = r.top;
    // Rows with spare height move the icon down by 2: a 16 pixel icon in a 20 pixel row has 2
    // above and 2 below. A mini row of 16 has none to spare and keeps the icon at its top.
    if (r.bottom - r.top >= fIconHeight + 1) top = short(top + 2);
    *rect = Rect{top, left, short(top + fIconHeight), short(left + fIconWidth)};
}

void CFileListPane::GetTextPoint(Point cell, Point* point) {
    Rect r = CellRect(cell);
    point->h = short(r.left + GetCellIndent(cell) + fIconOffset + fIconColumnWidth);
    // This is the baseline and not the top of the text: the indent holds the font's ascent plus 1.
    point->v = short(r.top + fIndent.v);
}

void CFileListPane::GetTextRect(Point cell, Rect* rect) {
    *rect = Rect{0, 0, 0, 0};
    if (!fManager || cell.v < 0 || cell.v >= GetRowCount()) return;
    Point at;
    GetTextPoint(cell, &at);
    // The width is measured with the current port's font, so the pane's own must be set first.
    Prepare();
    short ascent = 0, height = 0;
    long width = CFDraw::StringWidth(fManager->GetNodeName(cell.v), CFDrawContext(kThemeCurrentPortFont),
                                     &ascent, &height);
    // Works back from the baseline and leaves one pixel at either side. A baseline of 13 with
    // ascent 10 and height 13 gives a top of 3 and a bottom of 16.
    short top = short(at.v - ascent);
    *rect = Rect{top, short(at.h - 1), short(top + height), short(at.h + width + 1)};
}

// --- Drawing

Rect CFileListPane::ToQD(const Rect& frame) {
    // The cell geometry is kept in frame coordinates; this turns it into the ones that QuickDraw
    // calls expect.
    LongRect r = Long(frame);
    Rect qd;
    FrameToQDR(&r, &qd);
    return qd;
}

// The parts are placed by the same geometry that hit testing and dragging use, so a change there
// moves all of them together.
void CFileListPane::DrawCell(Point cell, Rect* /*rect*/) {
    if (!fManager) return;
    const long row = cell.v;
    if (fManager->IsContainer(row)) {
        Rect triangle = ToQD(GetTriangleRect(cell));
        UTriangle::DrawTriangle(triangle.left, triangle.top, fManager->IsOpen(row));
    }
    const bool selected = IsSelected(cell);
    Rect icon;
    GetIconRect(cell, &icon);
    fManager->PlotNodeIcon(row, ToQD(icon), selected);
    Rect cellRect = ToQD(CellRect(cell));
    DrawNodeName(cell, &cellRect, selected);
}

TCFString CFileListPane::DrawNodeName(Point cell, Rect* /*rect*/, bool selected) {
    if (!fManager) return TCFString();
    TCFString name = fManager->GetNodeName(cell.v);
    Point at;
    GetTextPoint(cell, &at);
    // An empty rectangle carries the single text point through the conversion.
    Rect frameAt{at.v, at.h, at.v, at.h};
    Rect qdAt = ToQD(frameAt);
    const CFDrawContext context(kThemeCurrentPortFont, ThemeDrawState(GetCurrentThemeDrawState()));
    if (!selected) {
        MoveTo(qdAt.left, qdAt.top);
        CFDraw::DrawString(name, context);
        return name;
    }
    // The colour changes below end with this scope, so rows drawn later do not inherit them.
    StThemeDrawingState saved;
    // A selected label stands on the hilite colour, as a selected icon's
    // label does on the desktop.
    Rect text;
    GetTextRect(cell, &text);
    Rect qdText = ToQD(text);
    RGBColor hilite;
    LMGetHiliteRGB(&hilite);
    RGBForeColor(&hilite);
    PaintRect(&qdText);
    // Has to follow the painting: the hilite colour was set as the foreground, and the name would
    // otherwise be drawn in it and vanish.
    SetThemeTextColor(kThemeTextColorIconLabelSelected, 32, true);
    MoveTo(qdAt.left, qdAt.top);
    CFDraw::DrawString(name, context);
    return name;
}

// Left empty because DrawCell and Hilite draw the selected look of a row themselves.
void CFileListPane::DrawCellHilites(Rect* /*cells*/) {}

void CFileListPane::Hilite(Rect* cells, bool on) {
    if (!fManager || !ReallyVisible()) return;
    Rect visible;
    if (!VisibleCells(&fAperture, &visible)) return;
    const short top = std::max(cells->top, visible.top);
    // The row at visible.bottom is included. For cells 0 to 100 and visible rows 5 to 20, rows 5
    // up to and including 20 are redrawn.
    const short bottom = std::min<short>(cells->bottom, short(visible.bottom + 1));
    for (short row = top; row < bottom; ++row) {
        Point cell{row, 0};
        Prepare();
        Rect icon;
        GetIconRect(cell, &icon);
        Rect qdIcon = ToQD(icon);
        // The icon is drawn anew for its state, not inverted, so the old pixels have to go first.
        EraseRect(&qdIcon);
        fManager->PlotNodeIcon(row, qdIcon, on);
        // While a name is being edited in place, just the icon is redrawn; erasing the name would
        // wipe the area being edited.
        if (IsCellBeingInlineEdited(cell)) continue;
        Rect text;
        GetTextRect(cell, &text);
        Rect qdText = ToQD(text);
        EraseRect(&qdText);
        Rect cellRect = ToQD(CellRect(cell));
        DrawNodeName(cell, &cellRect, on);
    }
}

// --- Dragging rows

bool CFileListPane::InCellDragRegion(Point where, Point cell) {
    LongPt at;
    // The point comes in QuickDraw coordinates and the rectangles are in frame ones, so it is
    // converted before the test. The gap between icon and name does not start a drag.
    QDToFrame(where, &at);
    Rect icon, text;
    GetIconRect(cell, &icon);
    GetTextRect(cell, &text);
    return InRect(icon, at) || InRect(text, at);
}

void CFileListPane::AddCellRegion(RgnHandle region, Point cell) {
    Rect icon, text;
    GetIconRect(cell, &icon);
    GetTextRect(cell, &text);
    // One scratch region serves both rectangles. UnionRgn writes the result into the caller's
    // region, so the scratch can be disposed of at the end.
    RgnHandle part = NewRgn();
    for (const Rect& frame : {icon, text}) {
        LongRect r = Long(frame);
        Rect wind;
        FrameToWindR(&r, &wind);
        RectRgn(part, &wind);
        UnionRgn(region, part, region);
    }
    DisposeRgn(part);
}

void CFileListPane::GetCellDragRegion(RgnHandle region, Point cell) {
    // AddCellRegion just adds to the region, so whatever the caller left in it is cleared first.
    SetEmptyRgn(region);
    if (!fManager) return;
    AddCellRegion(region, cell);
    if (!fManager->IsContainer(cell.v) || !fManager->IsOpen(cell.v)) return;
    // An open folder drags with the contents that show below it.
    const long level = fManager->GetNodeLevel(cell.v);
    // Stops at the first row that is not deeper than the folder. With levels 1, 2, 3, 2, 1 and the
    // first row dragged, the next three come along and the last does not.
    for (short row = short(cell.v + 1); row < GetRowCount() && fManager->GetNodeLevel(row) > level; ++row)
        AddCellRegion(region, Point{row, 0});
}
