// A scrolling list of rows in which every row is a view of its own (a
// TTableViewCell) made by the concrete table for an item of its storage.
// The table stacks the cells from the top without gaps, keeps its frame
// exactly as tall as the stack, shades alternate rows, draws the selection
// behind each cell, and announces selection changes, double clicks and
// content changes as command events that climb from the table to the
// window and the application.
//
// The rows exist only as cells: the storage's item count is the truth for
// the number of rows, and every change of the items arrives from the storage
// as an insertion, a removal, a removal and insertion for a move, or a
// refresh of one row.
//
// The operations live in three files: the rows, cells, drawing and events in
// TTableView.cpp; the selection, clicks and keys in TTableViewSelection.cpp;
// drags out, drops, reordering, the trash and auto-scrolling in
// TTableViewDrag.cpp. Each group below names its file.
#pragma once

#include "src/framework/drag/CDragTask.h"
#include "src/hiview/tables/STableIndex.h"
#include "src/hiview/views/TScrollingView.h"
#include "src/hiview/tables/TTableStorage.h"
#include "src/hiview/tables/TTableViewCell.h"

class CBBArray;

class TTableView : public TScrollingView {
public:
    enum eAllowedSelections { kNoSelection = 0, kSingleSelection = 1, kMultipleSelection = 2 };

    // The command events of SendTableEvent.
    static constexpr UInt32 kSelectionChanged = 'TbV0';
    static constexpr UInt32 kCellDoubleClicked = 'TbV1';
    static constexpr UInt32 kTableChanged = 'TbV2';
    // Their parameters: the table object, and the row when there is one.
    static constexpr EventParamName kTableParam = 'TbVA';
    static constexpr EventParamType kTableParamType = 'TbVC';
    static constexpr EventParamName kRowParam = 'TbVB';
    static constexpr EventParamType kRowParamType = 'TbVD';

    // The parts of hit tests: inside the table's bounds, and the scrolling
    // area outside the rows.
    static constexpr ControlPartCode kTablePart = 172;
    static constexpr ControlPartCode kOutsideTablePart = 173;

    static constexpr float kEmptyImageAlpha = 0.6f;
    static constexpr float kFilledImageAlpha = 0.2f;

    // The row-drag flavour is sender only, 8 bytes: the source table's
    // number among the live tables, then the row, both big-endian. A table
    // is found again by its number, never by an address read from a drag.
    static constexpr FlavorType kCellFlavor = TTableViewCell::kCellSignature;
    static constexpr Size kCellFlavorSize = 8;
    static void PackCellFlavor(UInt8* bytes, UInt32 tableNumber, SInt32 row);
    // False when size is not the flavour's.
    static bool UnpackCellFlavor(const void* bytes, Size size, UInt32* tableNumber, SInt32* row);
    // Null once the table with that number has gone; numbers are never
    // reused.
    static TTableView* FindLiveTable(UInt32 tableNumber);
    UInt32 GetTableNumber() const { return fTableNumber; }

    explicit TTableView(HIViewRef view);
    // Removes the cells without notice; deletes the storage it owns.
    ~TTableView() override;

    OSStatus BoundsChanged(UInt32 attributes, const CGRect& startFrame, const CGRect& currentFrame,
                           RgnHandle invalRgn) override;
    ControlPartCode HitTest(const CGPoint& point) override;
    // Clicks go through InterceptSubviewClick instead.
    OSStatus Track(TCarbonEvent& event, ControlPartCode* part) override;
    void InitializeSelf(TCarbonEvent& event) override;
    OSStatus InterceptSubviewClick(EventHandlerCallRef callRef, TCarbonEvent& mouseEvent) override;
    void DrawScrollContainerBackground(RgnHandle region, CGContextRef context, const HIRect& rect) override;
    ControlPartCode ScrollingViewHitTest(const CGPoint& point) override;
    // A click on the empty area of the scrolling area clears the selection.
    OSStatus ScrollingViewTrack(TCarbonEvent& event, ControlPartCode* part) override;

    // --- Building and maintaining the rows (TTableView.cpp)
    virtual void UpdateTable();
    // A cell update that causes another is ignored.
    virtual void UpdateCell(STableIndex row);
    // After the item of row left the storage; last is the former row count.
    virtual void RemoveCell(STableIndex row, STableIndex last);
    // After the item of row joined the storage.
    virtual void InsertCell(STableIndex row);
    virtual void RemoveAllCells(bool notify);
    // Throws when the concrete table's view for the row is not a cell.
    virtual void CreateCellForStorage(STableIndex row);
    virtual void CreateCellsForStorage(bool notify);
    virtual void UpdateTableViewFrame();
    // The view of a new cell for the item at row; the table places it.
    virtual CHIView CreateNewCellForData(STableIndex row) = 0;
    // With owns, the table deletes the storage when it is replaced or the
    // table goes.
    virtual void SetTableStorage(TTableStorage* storage, bool owns);

    // --- Rows and cells (TTableView.cpp); cells are walked in ascending rows with the first two
    virtual TTableViewCell* GetFirstCell();
    virtual TTableViewCell* GetNextCell(TTableViewCell* cell);
    virtual TTableViewCell* GetCell(STableIndex row);
    virtual void* GetCellData(STableIndex row);
    // Sets the background image alpha by emptiness, announces kTableChanged
    // and closes a gap at the end of the scrolling area.
    virtual void TableChanged();
    virtual void ScrollToIndex(STableIndex row);
    virtual void ScrollToSelection();

    // --- Clicks (TTableViewSelection.cpp)
    virtual OSStatus HandleClick(TCarbonEvent& event);
    virtual OSStatus CellDoubleClicked(STableIndex row, TCarbonEvent& event);

    // --- Hits (TTableView.cpp)
    virtual TTableViewCell* FindHitCell(const CGPoint& point);
    virtual bool CellIsVisible(TTableViewCell& cell);

    // --- Dragging rows out (TTableViewDrag.cpp)
    virtual OSStatus DoDrag(STableIndex row, TCarbonEvent& event);
    virtual void GetDragRegion(CDragTask& task);
    virtual void GetCellDragRegion(RgnHandle region, TTableViewCell& cell);
    virtual DragItemRef GetCellDragItemRef(TTableViewCell& cell);
    virtual void AddDragFlavors(CDragTask& task);
    virtual void AddCellDragFlavors(CDragTask& task, TTableViewCell& cell);
    virtual void GetDragImage(CDragTask& task);

    // --- Dropping rows (TTableViewDrag.cpp)
    long FindInsertionPosition(DragRef drag) override;
    void DrawDragInsertionMark(RgnHandle region, CGContextRef context, SInt32 position) override;
    void DropData(CDropData* data) override;
    // rows: ascending; answers the row of the first moved item.
    virtual STableIndex MoveItemsToIndex(TTableStorage* storage, CBBArray* rows, STableIndex target);
    void TimedAutoscroll(Point globalMouse, double elapsed) override;

    // --- Drags over cells (TTableView.cpp): handled as drags over the table
    virtual bool DragEnterCell(DragRef drag, STableIndex row);
    virtual bool DragWithinCell(DragRef drag, STableIndex row);
    virtual bool DragLeaveCell(DragRef drag, STableIndex row);
    virtual void DoCellDragReceive(DragRef drag, STableIndex row);

    // --- Drawing (TTableView.cpp)
    virtual void DrawTableBackground(RgnHandle region, CGContextRef context, const HIRect& rect);
    // Nothing here; the concrete table draws its hints.
    virtual void DrawEmptyTable(RgnHandle region, CGContextRef context, const HIRect& rect);

    // A command event from the table's own target; row 0 carries no row.
    virtual void SendTableEvent(UInt32 command, STableIndex row);
    // --- Settings (TTableView.cpp)
    virtual bool GetUseAlternateBackgroundShading();
    virtual void SetUseAlternateBackgroundShading(bool shading);
    virtual bool GetEraseBackground();
    virtual void SetEraseBackground(bool erase);
    virtual SInt32 GetNumRows();

    // --- Selection (TTableViewSelection.cpp)
    virtual eAllowedSelections GetAllowedSelections();
    virtual void SetAllowedSelections(eAllowedSelections allowed);
    virtual void SelectCell(STableIndex row, bool extend, bool notify);
    virtual void SelectCells(STableIndex first, long count, bool extend, bool notify);
    virtual void DeselectCell(STableIndex row, bool notify);
    virtual void DeselectAll(bool notify);
    virtual bool HaveSelection();
    virtual SInt32 GetNumSelectedCells();
    virtual TTableViewCell* GetFirstSelectedCell();
    virtual STableIndex GetFirstSelectedIndex();
    virtual TTableViewCell* GetLastSelectedCell();
    virtual STableIndex GetLastSelectedIndex();
    virtual STableIndex GetNextSelectedIndex(STableIndex row);
    virtual bool CellIsSelected(STableIndex row);
    // Appends the selected rows, ascending, as 4-byte items.
    virtual void BuildSelectionList(CBBArray& rows);
    virtual void MoveSelection(STableIndex target);
    virtual void SelectionDraggedToTrash();
    virtual void NavigateSelection(int delta);
    virtual void ExtendSelection(int delta);

    TTableStorage* GetTableStorage() const { return fStorage; }

private:
    // The cell with that id among the direct subviews, whatever the row
    // count says: a removal renumbers rows past the new count.
    TTableViewCell* FindCellView(STableIndex row) const;
    void SetFrameHeight(CGFloat height);
    void LetGoOfStorage();

    TTableStorage* fStorage = nullptr;
    bool fOwnsStorage = false;
    // Set while HandleClick runs.
    bool fInClick = false;
    // Set while UpdateCell runs.
    bool fInCellUpdate = false;
    bool fAlternateShading = true;
    bool fEraseBackground = true;
    eAllowedSelections fAllowedSelections = kMultipleSelection;
    // The row at the moving end of a range extended from the keyboard.
    STableIndex fExtensionAnchor = 0;
    UInt32 fTableNumber;
};
