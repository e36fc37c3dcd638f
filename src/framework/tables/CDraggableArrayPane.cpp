/*
 * Gives an array pane a drag identity, selection queries, its own selection highlight and keys for
 * inline editing. A pane registers its identity at construction and removes it at destruction; the
 * identity travels in the bytes made by EncodeCell, and DecodeCell with FindByDragIdentity leads
 * back to the live pane or to null. The selection queries all work from the bounds of one region.
 * StopListeningToArray and ResumeListeningToArray enclose changes to the array that should not
 * reach the rows one by one. Changes of activity only refresh the selected cells, and the drawing
 * code then chooses the highlight.
 */
#include "src/framework/tables/CDraggableArrayPane.h"

#include "src/foundation/collections/CArray.h"
#include "carbon/drawing/Inversion.h"
#include "src/foundation/text/TextSettings.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/dialogs/CDialog.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/inline/InlineEditing.h"

#include <unordered_map>

namespace {

// The live panes by drag identity. Identities are never reused, so a 'CELL'
// of a pane that has gone names nobody.
std::unordered_map<UInt32, CDraggableArrayPane*>& LivePanes() {
    static std::unordered_map<UInt32, CDraggableArrayPane*> panes;
    return panes;
}

UInt32 NextDragIdentity() {
    static UInt32 last = 0;
    return ++last;
}

constexpr char kReturn = 13;
constexpr char kEnter = 3;

} // namespace

CDraggableArrayPane::CDraggableArrayPane() : fDragIdentity(NextDragIdentity()) {
    LivePanes()[fDragIdentity] = this;
}

CDraggableArrayPane::~CDraggableArrayPane() {
    LivePanes().erase(fDragIdentity);
    // Editing ends here, while the pane is still whole; the base destructor deals with the array
    // afterwards.
    if (IsInlineEditing()) KillInlineEdit();
    DestroyIE();
    CancelSelectChore();
}

void CDraggableArrayPane::IDraggableArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                              short hPlace, short vPlace, SizingOption hSizing,
                                              SizingOption vSizing) {
    IArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
}

CDraggableArrayPane* CDraggableArrayPane::FindByDragIdentity(UInt32 identity) {
    auto found = LivePanes().find(identity);
    return found == LivePanes().end() ? nullptr : found->second;
}

void CDraggableArrayPane::EncodeCell(Point cell, UInt32 identity, UInt8 bytes[kCellFlavorSize]) {
    // The high byte comes first whatever the machine's own order: row 258 becomes 1, 2, and
    // identity 1 becomes 0, 0, 0, 1.
    bytes[0] = UInt8(UInt16(cell.v) >> 8);
    bytes[1] = UInt8(cell.v);
    bytes[2] = UInt8(UInt16(cell.h) >> 8);
    bytes[3] = UInt8(cell.h);
    for (int i = 0; i < 4; ++i) bytes[4 + i] = UInt8(identity >> (24 - 8 * i));
}

bool CDraggableArrayPane::DecodeCell(const UInt8* bytes, Size size, Point* cell, UInt32* identity) {
    if (!bytes || size < kCellFlavorSize) return false;
    cell->v = short((bytes[0] << 8) | bytes[1]);
    cell->h = short((bytes[2] << 8) | bytes[3]);
    *identity = 0;
    for (int i = 0; i < 4; ++i) *identity = (*identity << 8) | bytes[4 + i];
    return true;
}

// --- The selection

bool CDraggableArrayPane::SelectionBounds(Rect* bounds) const {
    // Rows are the region's vertical coordinate and the bottom is exclusive: with rows 2 and 5
    // selected, top is 2 and bottom is 6.
    RgnHandle selection = GetSelection();
    if (!selection || EmptyRgn(selection)) return false;
    GetRegionBounds(selection, bounds);
    return true;
}

short CDraggableArrayPane::CountSelectedCells() {
    Rect bounds;
    if (!SelectionBounds(&bounds)) return 0;
    // The 2 stands for a span of several rows and is no count: rows 2 and 5 give 2, and so do rows
    // 2 to 5.
    return bounds.bottom - bounds.top == 1 ? 1 : 2;
}

short CDraggableArrayPane::GetFirstSelection() {
    Rect bounds;
    return SelectionBounds(&bounds) ? bounds.top : -1;
}

short CDraggableArrayPane::GetLastSelection() {
    Rect bounds;
    return SelectionBounds(&bounds) ? short(bounds.bottom - 1) : -1;
}

void CDraggableArrayPane::BuildSelectionList(CArray& list) {
    Rect bounds;
    if (!SelectionBounds(&bounds)) return;
    for (short row = bounds.top; row < bounds.bottom; ++row) {
        // The bounds may enclose gaps, so each row is tested; rows 2 and 5 add the numbers 3 and
        // 6, as elements count from 1.
        if (!IsSelected(Point{row, 0})) continue;
        SInt32 index = row + 1;
        list.Add(&index);
    }
}

// --- Following the array

void CDraggableArrayPane::SetArray(CArray* array, bool owns) {
    if (GetRowCount() > 0) {
        LongPt home{0, 0};
        ScrollTo(&home, false);
        // The selection is held by row number, so it is cleared before the rows stand for other
        // elements.
        DeselectAll(false);
    }
    if (fArray) {
        CArray* old = fArray;
        bool ownedOld = fOwnsArray;
        DetachArray();
        if (ownedOld) delete old;
    }
    fArray = array;
    fOwnsArray = owns && array;
    if (fArray) DependUpon(fArray);
    MatchRowsToArray();
    Refresh();
}

void CDraggableArrayPane::StopListeningToArray() {
    // The pointer and the ownership stay, so that ResumeListeningToArray can take up the same
    // array again.
    if (fArray) CancelDependency(fArray);
}

void CDraggableArrayPane::ResumeListeningToArray(short firstRow) {
    if (!fArray) return;
    DependUpon(fArray);
    // With a changed count MatchRowsTo has already added or deleted rows. With an equal count
    // nothing has marked altered contents, so the rows from firstRow on are repainted.
    if (MatchRowsTo(ElementCount(), firstRow)) return;
    short rows = GetRowCount();
    if (firstRow >= 0 && rows > 0) {
        Rect cells{firstRow, 0, rows, GetColCount()};
        RefreshCellRect(&cells);
    }
}

void CDraggableArrayPane::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (reason == kEditWidthChanged) RefreshCell(Point{GetFirstSelection(), 0});
    CArrayPane::ProviderChanged(provider, reason, info);
}

// --- Look

void CDraggableArrayPane::SetEraseBackground(bool erase) {
    if (erase == fEraseBackground) return;
    fEraseBackground = erase;
    Refresh();
}

void CDraggableArrayPane::EraseBackgroundLongRect(LongRect* area) {
    Rect r;
    if (area) FrameToQDR(area, &r);
    else FrameToQDR(&fFrame, &r);
    EraseRect(&r);
}

void CDraggableArrayPane::Draw(Rect* area) {
    if (fEraseBackground) EraseBackgroundRect(area);
    LongRect frameArea;
    QDToFrameR(area, &frameArea);
    Rect cells;
    if (!VisibleCells(&frameArea, &cells)) return;
    // VisibleCells gives inclusive bounds and DrawBorders takes exclusive ones, so rows 2 to 5
    // become 2 to 6. The lines are drawn first and the cells go on top.
    Rect exclusive{cells.top, cells.left, short(cells.bottom + 1), short(cells.right + 1)};
    DrawBorders(&exclusive);
    FrameToQDR(&fAperture, &fDrawAperture);
    // Every selected cell comes to DrawCellHilites, which asks for the
    // window's real activity itself.
    if (fDrawOrder == kTblDrawByRow) {
        for (short row = cells.top; row <= cells.bottom; ++row) DrawRow(row, cells.left, cells.right, true);
    } else if (fDrawOrder == kTblDrawByColumn) {
        for (short col = cells.left; col <= cells.right; ++col) DrawCol(col, cells.top, cells.bottom, true);
    }
}

void CDraggableArrayPane::DrawCellHilites(Rect* cells) {
    if (!fCustomHilite) {
        CArrayPane::DrawCellHilites(cells);
        return;
    }
    if (IsPrinting()) return;
    bool active = IsActive();
    for (short row = cells->top; row <= cells->bottom; ++row)
        for (short col = cells->left; col <= cells->right; ++col) {
            Point cell{row, col};
            DrawCellHilite(cell, IsSelected(cell), active);
        }
}

void CDraggableArrayPane::DrawCellHilite(Point cell, bool selected, bool active) {
    if (!selected) return;
    if (fKeepEditedCellPlain && IsCellBeingInlineEdited(cell)) return;
    LongRect pixels;
    GetCellRect(cell, &pixels);
    Rect r;
    FrameToQDR(&pixels, &r);
    if (active) {
        TCLSetHiliteMode();
        InvertRect(&r);
        return;
    }
    // The outline keeps clear of the separators: outside the classic look the top moves down by
    // the border width, except in row 0; in the classic look the bottom moves up by the one pixel
    // row where PaintBorders draws.
    if (!fClassicLook && fRowBorderWidth > 0 && cell.v > 0) r.top = short(r.top + fRowBorderWidth);
    if (fClassicLook) r.bottom = short(r.bottom - 1);
    // The outline, one edge at a time: hilite mode lasts for one inversion.
    const Rect edges[] = {
        {r.top, r.left, short(r.top + 1), r.right},
        {short(r.bottom - 1), r.left, r.bottom, r.right},
        {short(r.top + 1), r.left, short(r.bottom - 1), short(r.left + 1)},
        {short(r.top + 1), short(r.right - 1), short(r.bottom - 1), r.right},
    };
    // The side edges leave out the top and bottom pixel rows, so that no corner is inverted twice
    // and turned back.
    for (const Rect& edge : edges) {
        if (edge.bottom <= edge.top || edge.right <= edge.left) continue;
        TCLSetHiliteMode();
        InvertRect(&edge);
    }
}

// Draws nothing itself: it refreshes each selected cell, and DrawCellHilites picks the full or the
// outlined highlight from the activity at the time of drawing.
void CDraggableArrayPane::ShowHideSelection(bool) {
    if (IsCurrentlyInlineEditing()) return;
    Rect bounds;
    if (!SelectionBounds(&bounds)) return;
    for (short row = bounds.top; row < bounds.bottom; ++row)
        for (short col = bounds.left; col < bounds.right; ++col)
            if (IsSelected(Point{row, col})) RefreshCell(Point{row, col});
}

void CDraggableArrayPane::ChangeActivity(bool active) {
    // Compared before the base call alters the state; when the state stays the same, both
    // refreshes are skipped.
    bool changes = PeekActive() != active;
    if (fCustomHilite && changes) ShowHideSelection(!active);
    if (active) CArrayPane::Activate();
    else CArrayPane::Deactivate();
    if (fCustomHilite && changes) ShowHideSelection(active);
}

void CDraggableArrayPane::Activate() { ChangeActivity(true); }

void CDraggableArrayPane::Deactivate() {
    // Editing is stopped first, since ShowHideSelection refreshes nothing while an inline edit is
    // running.
    StopInlineEdit(true);
    ChangeActivity(false);
}

// --- Keys

void CDraggableArrayPane::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    CancelSelectChore();
    // Without an event the Command key counts as not pressed.
    bool command = event && (event->modifiers & cmdKey);
    if (command && theChar == kReturn) {
        ToggleInlineEdit();
        return;
    }
    if (!command && (theChar == kReturn || theChar == kEnter) && CanInlineEdit()) {
        if (IsCurrentlyInlineEditing()) {
            StopInlineEdit(false);
            return;
        }
        CWindow* window = GetWindow();
        bool classicDialog = window && !window->IsNibWindow() && dynamic_cast<CDialog*>(window);
        // In a classic dialog, or with no row or several rows selected, Return and Enter go on to
        // the base instead of opening an edit.
        if (!classicDialog && CountSelectedCells() == 1) {
            StartInlineEdit(Point{GetFirstSelection(), 0});
            return;
        }
    }
    CArrayPane::DoKeyDown(theChar, keyCode, event);
}
