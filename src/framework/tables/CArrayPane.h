// A table that shows an array, one row per element (element i, counted from
// 1, is row i - 1), in a single column as wide as the pane. It follows the
// array by listening to its change notices, and gives the program's lists
// their common look: the application font at 10 points and, in the classic
// look (a system before Mac OS X), white separator lines on light grey.
#pragma once

#include "src/framework/tables/CTable.h"

class CArray;

class CArrayPane : public CTable {
public:
    CArrayPane();
    // Deletes an owned array before the table goes.
    ~CArrayPane() override;

    // The table's placement, then one column.
    void IArrayPane(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace, short vPlace,
                    SizingOption hSizing, SizingOption vSizing);
    void IViewTemp(CView* enclosure, CBureaucrat* supervisor, const char* data) override;

    // Shows array (never null) from now on: the old one is deleted when the
    // pane owned it, else no longer listened to; the rows follow the new
    // element count, the last ones going or new ones coming at the end.
    void SetArray(CArray* array, bool owns);
    virtual CArray* GetArray() const { return fArray; }
    bool OwnsArray() const { return fOwnsArray; }
    bool HasClassicLook() const { return fClassicLook; }

    // The separator lines where a 3-pixel drop or focus frame along the
    // pane's edges is drawn (hide) or has gone (show); classic look only.
    virtual void ShowHideBorders(bool show);
    // The grid lines of the cells (an exclusive rectangle), each row's along
    // its last pixel row.
    virtual void PaintBorders(Rect* cells);

    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;
    // The one column keeps the pane's width.
    void ChangeSize(const Rect* delta, bool redraw) override;
    void CreateTextEnvironment() override;
    void DrawBorders(Rect* cells) override;

protected:
    // The last rows go, or new ones come at the end, until they match the
    // element count.
    void MatchRowsToArray();
    // Rows added after firstRow - 1 or taken away from firstRow until they
    // match count; true when the count changed.
    bool MatchRowsTo(long count, short firstRow);
    // The array's element count; 0 without one.
    long ElementCount() const;
    void SetClassicRowBorders();
    // Forgets the array without deleting it or its rows.
    void DetachArray();

    CArray* fArray = nullptr;
    bool fOwnsArray = false;
    bool fClassicLook = false;
};
