// The list of the layout card: the files of a data disc in the order their
// data lies on the disc, each row the file's full path in the tree. The user
// reorders them by dragging rows within the list; a reordering changes the
// disc as much as an edit of the tree does.
#pragma once

#include "src/ui/CTrackList.h"

class CISOLayout;

class CISOFileList : public CTrackList {
public:
    // From the cell's top-left corner to the text's baseline.
    static constexpr short kTextLeft = 6, kTextBaseline = 11;

    CISOFileList() = default;

    void IISOFileList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                      short vPlace, SizingOption hSizing, SizingOption vSizing);

    // The layout shown (not owned), or none.
    void SetLayout(CISOLayout* layout);
    CISOLayout* GetLayout() const { return fLayout; }

    // Puts the layout's listing on the clipboard as text.
    virtual void DoCopy();

    void DrawCell(Point cell, Rect* rect) override;
    void UpdateMenus() override;
    void DoCommand(long command) override;
    // Scrolls no further than needed to bring the selected rows into view.
    void ScrollToSelection() override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

private:
    CISOLayout* fLayout = nullptr;
};
