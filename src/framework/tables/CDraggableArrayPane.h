// The array pane the program's lists are made of. Its selected rows can be
// dragged out (one drag item per selected cell, each with the 'CELL' flavour)
// and, through its drop area (CArrayPaneCatcher), dropped back between its
// rows to reorder them. A click on a row of a multiple selection that turns
// out not to be a drag selects that row alone once the double-click time has
// passed. Subclasses may draw the selection cell by cell (filled while the
// window is active, outlined when not) and let a row's title be edited in
// place: a click on the title's text starts the edit half a second later, as
// do Return (outside a classic dialog) and Command-Return; Tab moves the edit
// to the next row, Shift-Tab to the previous one.
//
// A 'CELL' flavour names its pane by the pane's drag identity, a number
// that a registry of live panes resolves; it is never an address.
#pragma once

#include "carbon/drag/Drag.h"
#include "src/framework/core/CChore.h"
#include "src/framework/tables/CArrayPane.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/inline/CInlineEditClient.h"

class CDragTask;
struct SInlineParams;

class CDraggableArrayPane : public CArrayPane, public CInlineEditClient {
public:
    static constexpr FlavorType kCellFlavor = 'CELL';
    // Bytes of a 'CELL' flavour: row and column (16 bits each), then the
    // source pane's drag identity (32 bits), big-endian.
    static constexpr Size kCellFlavorSize = 8;
    static constexpr ChangeReason kMoveBegins = 'SelB';
    static constexpr ChangeReason kMoveEnds = 'SelE';
    static constexpr ChangeReason kEditWidthChanged = 'ilEW';
    // Ticks from a click on a row's text to its in-place edit.
    static constexpr UInt32 kAutoInlineDelay = 30;
    // The command a drag to the trash sends (Clear).
    static constexpr long kTrashCommand = 21;

    // The delayed selection of one cell, run as an idle chore: it acts once,
    // after its deadline, and then only waits to be cancelled.
    class CSelectChore : public CChore {
    public:
        CSelectChore(CDraggableArrayPane* pane, long deadline, Point cell)
            : fPane(pane), fDeadline(deadline), fCell(cell) {}
        void Perform(long* maxSleep) override;
        bool HasActed() const { return fPane == nullptr; }

    private:
        CDraggableArrayPane* fPane;
        long fDeadline;
        Point fCell;
    };

    CDraggableArrayPane();
    // Ends an edit (committed, or discarded when refused) and the delayed
    // selection before the pane goes.
    ~CDraggableArrayPane() override;

    void IDraggableArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                             short vPlace, SizingOption hSizing, SizingOption vSizing);

    // --- The 'CELL' flavour's naming of panes
    UInt32 GetDragIdentity() const { return fDragIdentity; }
    // The live pane with that identity, or null.
    static CDraggableArrayPane* FindByDragIdentity(UInt32 identity);
    // The bytes of a 'CELL' flavour and back; false for short data.
    static void EncodeCell(Point cell, UInt32 identity, UInt8 bytes[kCellFlavorSize]);
    static bool DecodeCell(const UInt8* bytes, Size size, Point* cell, UInt32* identity);

    // --- Dragging rows out
    virtual void SelectionDraggedToTrash();
    virtual bool PaneInterceptsDrag(Point /*where*/, short /*modifiers*/) { return false; }
    virtual void AddDragFlavors(CDragTask& task);
    virtual void AddCellDragFlavors(Point cell, CDragTask& task);
    // Each selected cell in sight outlines its item where it lies.
    virtual void GetDragRegion(CDragTask& task);
    // The cell's rectangle in window coordinates.
    virtual void GetCellDragRegion(RgnHandle region, Point cell);
    virtual bool InCellDragRegion(Point where, Point cell);
    virtual bool InDragRegion(Point where);
    virtual void GetDragImage(CDragTask& /*task*/, Point /*cell*/) {}
    // column × 65536 + row.
    virtual ItemReference GetCellDragItemRef(Point cell);

    // --- The selection
    // 0 none, 1 a single row, 2 more.
    virtual short CountSelectedCells();
    // -1 when nothing is selected.
    virtual short GetFirstSelection();
    virtual short GetLastSelection();
    // Adds the element index (row + 1, 32 bits) of each selected row.
    virtual void BuildSelectionList(CArray& list);
    // Moves the selected rows before row target.v (0 to the row count),
    // keeping their order, and selects them there.
    virtual void MoveSelection(Point target);
    virtual CMouseTask* MakeSelectionTask(short modifiers) { return MakeMouseTask(modifiers); }
    virtual void ShowHideSelection(bool show);
    virtual void DrawCellHilite(Point cell, bool selected, bool active);
    virtual bool GetEraseBackground() const { return fEraseBackground; }
    virtual void SetEraseBackground(bool erase);

    // --- Following the array
    virtual void SetArray(CArray* array, bool owns);
    virtual void StopListeningToArray();
    virtual void ResumeListeningToArray(short firstRow);

    // --- Delayed selection
    virtual void CreateSelectChore(Point cell, long deadline);
    virtual void CancelSelectChore();
    CSelectChore* GetSelectChore() const { return fSelectChore; }

    // --- Editing a row's title in place
    virtual ThemeFontID GetIEThemeFontID() { return kThemeSmallSystemFont; }
    virtual void CreateIEText() { SetCanInlineEdit(true); }
    virtual void IEHandleClick(Point where, short modifiers, long when);
    // Where the title's text lies in the cell, frame coordinates; empty by
    // default.
    virtual void GetTextRect(Point cell, Rect* rect);
    virtual bool SaveInlineEdit() { return true; }
    virtual TCFString GetIEItemTitle(Point cell);
    // False refuses the title.
    virtual bool SetIEItemTitle(Point cell, TCFString& title);
    virtual void RefreshIEItem(Point cell) { RefreshCell(cell); }
    virtual void ToggleInlineEdit();
    virtual void StartInlineEdit(Point cell);
    // The top-left of the title's text in frame coordinates.
    virtual void PrepareInlineEdit(Point cell, LongPt* position);
    virtual void SetupInlineEditParams(SInlineParams& params);
    long CommitInlineEditData(TCFString& text, const SInlineRefCon* refCon, bool interactive) override;
    bool InlineEditTabulator(const SInlineRefCon* refCon, unsigned long modifiers) override;
    void TearDownInlineEdit() override;
    virtual void SetCanInlineEdit(bool can) { fCanInlineEdit = can; }
    // Also false while the program has in-place editing switched off.
    virtual bool CanInlineEdit();
    virtual bool IsCurrentlyInlineEditing();
    virtual bool IsCellBeingInlineEdited(Point cell);
    // kill: committed at once (discarded with a beep when refused); else the
    // edit is asked to close. True when it ended.
    virtual bool StopInlineEdit(bool kill);
    virtual void ResetAutoInlineTimer() { fAutoInlineDeadline = 0; }
    UInt32 GetAutoInlineDeadline() const { return fAutoInlineDeadline; }
    const CHIView& GetIEView() const { return fEditView; }
    Point GetEditedCell() const { return fEditedCell; }
    void SetCustomHilite(bool custom) { fCustomHilite = custom; }
    void SetKeepEditedCellPlain(bool plain) { fKeepEditedCellPlain = plain; }

    // --- Overrides
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void Dawdle(long* maxSleep) override;
    void Activate() override;
    void Deactivate() override;
    void DoClick(Point hitPt, short modifiers, long when) override;
    bool DoDrag(EventRecord* event, Point hitPt) override;
    void AdjustCursor(Point where, RgnHandle mouseRgn) override;
    void EraseBackgroundLongRect(LongRect* area) override;
    void Draw(Rect* area) override;
    void DoDblClick(Point cell, short modifiers, long when) override;
    void DrawCellHilites(Rect* cells) override;

protected:
    // Whether the activity shown differs from the window's; redraws the
    // selection around the pane's own change when hilites are custom.
    void ChangeActivity(bool active);
    // The selection's bounding cells; false when empty.
    bool SelectionBounds(Rect* bounds) const;
    // The edit view out of its window.
    void DestroyIE();
    // A drag of the selected cells from the event; true when it ran.
    bool RunDrag(EventRecord* event, Point cell);
    // The click's selection without tracking.
    void SelectWithoutTracking(short modifiers, LongPt* framePt);
    void MoveOneRow(short first, short target);
    void MoveRows(short target);
    bool CellUnder(Point where, Point* cell, LongPt* framePt);

    bool fDragBegun = false;
    CSelectChore* fSelectChore = nullptr;
    bool fCustomHilite = false;
    bool fEraseBackground = true;
    bool fCanInlineEdit = false;
    CHIView fEditView;
    Point fEditedCell{-1, -1};
    UInt32 fAutoInlineDeadline = 0;
    Point fLastCursorPoint{0, 0};
    bool fKeepEditedCellPlain = true;

private:
    UInt32 fDragIdentity;
};

// Moves the elements at the 1-based indexes listed (ascending) so that they
// stand together, in list order, before element dest; answers the new index
// of the first. An unordered list or an index at dest raises -50.
long MoveItemsToIndex(CArray& array, CArray& indexes, long dest);
