// An outline list of a FileListManager's rows: one row per node, indented by
// its depth below the current top, a disclosure triangle on each folder, then
// the node's icon and name. Clicks on triangles open and close folders; the
// selection stays on its rows while rows come and go above or inside it; a
// drag from below the rows selects with a rubber band; Clear and New Folder
// edit the tree through the manager.
//
// A selected row shows as its icon and name drawn selected, never as a
// highlighted strip.
//
// The subclass makes the row manager (SetManager) once the pane is
// initialised; the pane owns it from then on. The manager's row list is the
// pane's array and stays the manager's.
#pragma once

#include "src/foundation/collections/CCollaborator.h"
#include "src/foundation/text/TCFString.h"
#include "src/framework/tables/CDraggableArrayPane.h"
#include "src/ui/datadisc/FileListView.h"

#include <memory>

class FileListManager;

class CFileListPane : public CDraggableArrayPane, public FileListView {
public:
    // The optional companion that shows the folders descended into as a
    // menu. It tells its dependents of the chosen 1-based item with
    // CStdPopupControl::kItemChanged or CControl::kValueChanged (info points
    // to the 16-bit item).
    class DescentPopup : public CCollaborator {
    public:
        virtual void ShowDescentList(FileListManager& manager) = 0;
    };

    // Icon kinds of SetDimensions.
    enum : short { kMiniIcons = 0, kSmallIcons = 1, kLargeIcons = 32 };
    // The strip redrawn after a click on a triangle.
    static constexpr short kTriangleStripWidth = 16;
    // The busy cursor's turning speed while folders open and close.
    static constexpr short kOpenSpin = 10;
    static constexpr short kCloseSpin = 30;

    CFileListPane();
    // Deletes the manager and leaves the pop-up.
    ~CFileListPane() override;

    // Placement in the framework's order (size, then place); then text of 10
    // points with mini icons.
    void IFileListPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                       short vPlace, SizingOption hSizing, SizingOption vSizing, DescentPopup* popup);

    // Takes ownership of the manager (replacing any earlier one).
    void SetManager(FileListManager* manager);
    FileListManager* GetManager() const { return fManager.get(); }
    DescentPopup* GetDescentPopup() const { return fPopup; }

    // --- Geometry
    virtual TCFString DrawNodeName(Point cell, Rect* rect, bool selected);
    // Pixels from the cell's left edge by which the row's level pushes it
    // right; rows at the top are not indented.
    short GetCellIndent(Point cell);
    // Frame coordinates (GetTextRect too).
    virtual void GetIconRect(Point cell, Rect* rect);
    virtual void GetTextPoint(Point cell, Point* point);
    // Icon kind 0 (14 by 16), 1 (16 by 16) or any other (32 by 32); the row
    // height and indent follow.
    virtual void SetDimensions(short iconKind, short textSize);

    short GetIconOffset() const { return fIconOffset; }
    short GetLevelIndent() const { return fLevelIndent; }
    short GetIconColumnWidth() const { return fIconColumnWidth; }
    short GetIconWidth() const { return fIconWidth; }
    short GetIconHeight() const { return fIconHeight; }
    short GetNodeRowHeight() const { return fRowHeight; }
    // The triangle's place from the cell's top-left corner.
    void SetTriangleOffsets(short h, short v) {
        fTriangleH = h;
        fTriangleV = v;
    }
    // Where the triangle of a folder row lies, frame coordinates: it moves
    // in with the row's level, as the icon does.
    Rect GetTriangleRect(Point cell);

    // --- Opening, closing, descending
    virtual bool SelectionIsContainer();
    virtual void OpenSelection(bool all);
    virtual void CloseSelection(bool all);
    virtual void OpenNode(long row, bool all);
    virtual void CloseNode(long row, bool all);
    virtual void GotoLevel(long level);
    virtual void RefreshHierarchy();
    void AdjustDescentListPopup() override;

    // --- Edits
    // Removes the selected rows' nodes (an open folder closes first).
    virtual void DoClear();
    // A new folder beside the one selected row, or in the root.
    virtual void NewFolder();

    // --- The selection across row changes
    void InsertRowsIntoSelection(short count, short afterRow);
    void DeleteRowsFromSelection(short count, short fromRow);

    // --- Overrides
    void SetArray(CArray* rows, bool owns) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    void AddRow(short count, short afterRow) override;
    void DeleteRow(short count, short fromRow) override;
    void DoDblClick(Point cell, short modifiers, long when) override;
    // A rubber band; none without rows.
    CMouseTask* MakeMouseTask(short modifiers) override;
    void ClickOutsideBounds(Point where, short modifiers, long when) override;
    void DrawCell(Point cell, Rect* rect) override;
    void DrawCellHilites(Rect* cells) override;
    void Hilite(Rect* cells, bool on) override;
    void GetCellDragRegion(RgnHandle region, Point cell) override;
    bool InCellDragRegion(Point where, Point cell) override;
    // A click on a row selects as tables do.
    CMouseTask* MakeSelectionTask(short modifiers) override;
    void GetTextRect(Point cell, Rect* rect) override;

protected:
    // The cell's rectangle in frame coordinates, clipped to 16 bits.
    Rect CellRect(Point cell) const;
    // Opens or closes one folder row after its triangle was clicked.
    void ToggleFromTriangle(long row, bool all);
    // Back into the rows' extent after rows went.
    void ScrollBackIntoRows();
    // A frame rectangle in the prepared port's coordinates.
    Rect ToQD(const Rect& frame);
    // The cell's icon and text, window coordinates, joined to region.
    void AddCellRegion(RgnHandle region, Point cell);

    DescentPopup* fPopup = nullptr;
    std::unique_ptr<FileListManager> fManager;
    short fIconOffset = 0;
    short fLevelIndent = 0;
    short fIconColumnWidth = 0;
    short fIconWidth = 0;
    short fIconHeight = 0;
    short fRowHeight = 0;
    short fTriangleV = 0;
    short fTriangleH = 0;
};
