// One row of a table view, a view of its own inside the table. Its row is
// the number of its view id, whose signature is always 'C3LL'; the table
// renumbers the cells as rows come and go. A cell draws its row's
// background (stripe or selection); its subviews draw the content, which
// the concrete cells bind and fill.
#pragma once

#include "src/framework/drag/CDragTask.h"
#include "src/hiview/tables/STableIndex.h"
#include "src/hiview/views/TContainerView.h"

class TTableView;

class TTableViewCell : public TContainerView {
public:
    static constexpr const char* kClassID = "com.ostrel.hif.TTableViewCell";
    static constexpr OSType kKindSignature = 'Ostr';
    static constexpr OSType kKindCode = 'TCel';
    // The signature of every cell's view id, and the row-drag flavour.
    static constexpr OSType kCellSignature = 'C3LL';

    explicit TTableViewCell(HIViewRef view);

    void Draw(RgnHandle region, CGContextRef context) override;
    bool DragEnter(DragRef drag) override;
    bool DragWithin(DragRef drag) override;
    bool DragLeave(DragRef drag) override;
    // The drop-area side of a drop on the cell.
    void DoDragReceive(DragRef drag) override;

    // These three do nothing here.
    virtual void BindSubviews();
    virtual void UpdateCell();
    // After the cell's row changed.
    virtual void UpdateCellNumber();
    virtual STableIndex GetCellIndex();
    virtual void* GetCellData();
    virtual void SetIsSelected(bool selected);
    virtual bool GetIsSelected();
    // Invalidates the cell.
    virtual void SelectStateChanged(bool selected);
    virtual void DrawCellBackground(CGContextRef context);
    // The cell's own setting once set, else the table's.
    virtual bool GetUseAlternateBackgroundShading();
    virtual void SetUseAlternateBackgroundShading(bool shading);
    virtual bool CellIsVisible();
    // The cell's bounds in the window's content view, whole points.
    virtual void GetCellDragRegion(RgnHandle region);
    // The row-drag flavour on the drag item the table numbers for the cell.
    virtual void AddCellDragFlavors(CDragTask& task);
    // eventNotHandledErr: the table announces the double click.
    virtual OSStatus CellDoubleClicked(TCarbonEvent& event);

    // The superview's table; throws when the cell is in none.
    TTableView* GetTableView() const;

private:
    // -1: ask the table; 0 or 1 once set.
    SInt32 fAlternateShading = -1;
    bool fSelected = false;
};
