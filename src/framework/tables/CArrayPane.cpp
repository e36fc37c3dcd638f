/*
 * Keeps a table's rows in step with an array and draws separator lines for the classic look.
 * SetArray attaches the array and matches the row count once; from then on ProviderChanged turns
 * the array's notices into row changes or repaints. Element numbers count from 1 and rows from 0,
 * hence the small offsets in the conversions. DetachArray comes before the deletion of an owned
 * array, which keeps the array's closing notice away from the pane. PaintBorders draws the lines
 * for both DrawBorders and ShowHideBorders, which save and restore the pen around it.
 */
#include "src/framework/tables/CArrayPane.h"

#include "carbon/drawing/Fonts.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/system/UCarbon.h"
#include "src/framework/borders/UTCLAppearance.h"
#include "src/framework/text/CColorTextEnvirons.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>

namespace {

constexpr short kListFontSize = 10;
// Pen mode 8: pattern copy.
constexpr short kClassicBorderMode = patCopy;
// Background of the classic list on an appearance background.
constexpr RGBColor kClassicBackground{0xEFEF, 0xEFEF, 0xEFEF};
// The drop or focus frame that the separator band runs under.
constexpr short kFrameBand = 3;

} // namespace

CArrayPane::CArrayPane() : fClassicLook(!UCarbon::RunningOnX()) {}

CArrayPane::~CArrayPane() {
    if (fOwnsArray) {
        // The pointer is copied because DetachArray clears both fArray and the ownership flag.
        CArray* owned = fArray;
        DetachArray();
        delete owned;
    }
}

void CArrayPane::IArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                            short vPlace, SizingOption hSizing, SizingOption vSizing) {
    ITable(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    AddCol(1, -1);
    SetClassicRowBorders();
}

void CArrayPane::IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) {
    CTable::IViewTemp(enclosure, supervisor, data);
    SetClassicRowBorders();
}

void CArrayPane::SetClassicRowBorders() {
    if (!fClassicLook) return;
    Pattern white;
    GetQDGlobalsWhite(&white);
    SetRowBorders(1, kClassicBorderMode, &white);
}

long CArrayPane::ElementCount() const { return fArray ? fArray->GetNumItems() : 0; }

void CArrayPane::DetachArray() {
    if (fArray) CancelDependency(fArray);
    fArray = nullptr;
    fOwnsArray = false;
}

void CArrayPane::SetArray(CArray* array, bool owns) {
    if (fArray) {
        if (fArray->GetNumItems() > 0) {
            LongPt home{0, 0};
            ScrollTo(&home, false);
        }
        CArray* old = fArray;
        bool ownedOld = fOwnsArray;
        // Forgotten first, so the old array's last notice is not ours.
        DetachArray();
        if (ownedOld) delete old;
    }
    fArray = array;
    fOwnsArray = owns;
    if (fArray) DependUpon(fArray);
    // Equal counts change no row, so the Refresh below is what brings the new array's contents on
    // screen.
    MatchRowsToArray();
    Refresh();
}

void CArrayPane::MatchRowsToArray() {
    long count = ElementCount();
    long rows = GetRowCount();
    // With 5 rows, 7 elements add 2 rows after row 4, and 3 elements delete 2 rows from row 3 on.
    if (count > rows) AddRow(short(count - rows), short(rows - 1));
    else if (count < rows) DeleteRow(short(rows - count), short(count));
}

bool CArrayPane::MatchRowsTo(long count, short firstRow) {
    long rows = GetRowCount();
    // With 5 rows and firstRow 2, a count of 7 adds two rows after row 1, and a count of 4 deletes
    // row 2.
    if (count > rows) AddRow(short(count - rows), short(firstRow - 1));
    else if (count < rows) DeleteRow(short(rows - count), short(std::max<long>(firstRow, 0)));
    return count != rows;
}

void CArrayPane::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (provider != fArray || !fArray) {
        CTable::ProviderChanged(provider, reason, info);
        return;
    }
    const long* index = static_cast<const long*>(info);
    switch (reason) {
    case CArray::kInserted:
        // Element 4 goes in after row 2 and becomes row 3; element 1 gives -1, the place before
        // the first row.
        AddRow(1, short(index[0] - 2));
        break;
    case CArray::kDeleted:
        DeleteRow(1, short(index[0] - 1));
        break;
    case CArray::kMoved: {
        // The rectangle covers both positions and the rows between, its bottom exclusive: a move
        // between elements 2 and 5 repaints rows 1 to 4.
        Rect cells{short(std::min(index[0], index[1]) - 1), 0, short(std::max(index[0], index[1])),
                   GetColCount()};
        RefreshCellRect(&cells);
        break;
    }
    case CArray::kChanged:
        RefreshCell(Point{short(index[0] - 1), 0});
        break;
    case CArray::kGoingAway:
        // An array deleted by someone else leaves no pointer behind, nor
        // rows that stand for nothing.
        DetachArray();
        DeleteRow(GetRowCount(), 0);
        CTable::ProviderChanged(provider, reason, info);
        break;
    default:
        CTable::ProviderChanged(provider, reason, info);
        break;
    }
}

void CArrayPane::ChangeSize(const Rect* delta, bool redraw) {
    CTable::ChangeSize(delta, redraw);
    // Done after the base has handled the change, so that fWidth is the new width; a table with
    // more columns is left alone here.
    if (GetColCount() == 1) SetColWidth(0, fWidth);
}

void CArrayPane::CreateTextEnvironment() {
    auto* environs = new CColorTextEnvirons(true);
    environs->IColorTextEnvirons();
    TextInfoRec info{applFont, kListFontSize, normal, srcOr};
    environs->SetTextInfo(&info);
    CWindow* window = GetWindow();
    if (UTCLAppearance::HasAppearance11() && fClassicLook && window && window->GetHasAppearanceBackground()) {
        RGBColor black{0, 0, 0};
        environs->SetColorInfo(&black, &kClassicBackground);
    }
    AppendEnvirons(environs);
}

void CArrayPane::DrawBorders(Rect* cells) {
    if (!fClassicLook) {
        CTable::DrawBorders(cells);
        return;
    }
    // PaintBorders leaves its own pattern, mode and size in the pen, so the pen state and the
    // colour are put back afterwards.
    PenState pen;
    GetPenState(&pen);
    RGBColor fore;
    GetForeColor(&fore);
    PenNormal();
    RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    RGBForeColor(&white);
    PaintBorders(cells);
    RGBForeColor(&fore);
    SetPenState(&pen);
}

void CArrayPane::PaintBorders(Rect* cells) {
    LongRect pixels;
    if (!CellsToPixels(cells, &pixels)) return;
    if (IsPrinting()) pixels.right = std::max(pixels.right, fBounds.right);
    Rect qd;
    FrameToQDR(&pixels, &qd);
    if (fColBorderWidth > 0) {
        PenPat(&fColBorderPat);
        PenMode(fColBorderMode);
        PenSize(fColBorderWidth, fColBorderWidth);
        for (short c = cells->left; c < cells->right; ++c) {
            LongPt top{pixels.top, SInt32(GetColStart(c))};
            Point p;
            FrameToQD(&top, &p);
            MoveTo(p.h, qd.top);
            // A line includes its end pixel, so it stops one short of the exclusive bottom edge.
            LineTo(p.h, short(qd.bottom - 1));
        }
    }
    if (fRowBorderWidth > 0) {
        PenPat(&fRowBorderPat);
        PenMode(fRowBorderMode);
        PenSize(fRowBorderWidth, fRowBorderWidth);
        for (short r = cells->top; r < cells->bottom; ++r) {
            // A row that starts at 40 and is 16 high has its line at 55, its last pixel row.
            LongPt left{SInt32(GetRowStart(r) + GetRowHeight(r) - 1), pixels.left};
            Point p;
            FrameToQD(&left, &p);
            MoveTo(qd.left, p.v);
            LineTo(short(qd.right - 1), p.v);
        }
    }
}

void CArrayPane::ShowHideBorders(bool show) {
    if (!fClassicLook) return;
    Prepare();
    LongRect visible;
    GetAperture(&visible);
    Rect cells;
    if (!PixelsToCells(&visible, &cells)) return;
    // PixelsToCells names the last visible cell, while PaintBorders wants bounds one past it.
    ++cells.bottom;
    ++cells.right;
    PenState pen;
    GetPenState(&pen);
    RGBColor fore;
    GetForeColor(&fore);
    PenNormal();
    RGBColor color{0xFFFF, 0xFFFF, 0xFFFF};
    if (!show) GetBackColor(&color);
    RGBForeColor(&color);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    Rect inner;
    FrameToQDR(&fFrame, &inner);
    InsetRect(&inner, kFrameBand, kFrameBand);
    RgnHandle band = NewRgn();
    RectRgn(band, &inner);
    // What stays of the old clip is the outer band: a frame 100 wide has an inner part from 3 to
    // 97, so only the 3 pixels along each side can be painted.
    DiffRgn(saved, band, band);
    SetClip(band);
    PaintBorders(&cells);
    SetClip(saved);
    DisposeRgn(band);
    DisposeRgn(saved);
    RGBForeColor(&fore);
    SetPenState(&pen);
}
