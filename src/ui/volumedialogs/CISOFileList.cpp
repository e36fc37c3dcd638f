/*
 * Shows a CISOLayout as a list of path names, one row per entry, and lets the user reorder and
 * copy it. The layout itself is the list's array, so moving rows changes the layout directly. Its
 * notice of a move comes back through ProviderChanged, which raises the builder's write count, and
 * CISODLOG and CISOLayoutCard compare that count to detect changes. Paths are not stored but asked
 * of the builder each time a row is drawn.
 */
#include "src/ui/volumedialogs/CISOFileList.h"

#include "base/MacMemory.h"
#include "carbon/drawing/Appearance.h"
#include "carbon/drawing/QuickDraw.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/CISOLayout.h"
#include "src/builders/iso/UISOBuilder.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/StSpinCursor.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/tables/CArrayPaneCatcher.h"
#include "src/framework/views/CFDraw.h"
#include "src/ui/volumedialogs/VolumeDialogCommands.h"

#include <algorithm>

using namespace volumedialogs;

void CISOFileList::IISOFileList(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing) {
    ITrackList(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    // Files dropped from outside have no place in an order of what the tree
    // already holds.
    const OSType ownRows[] = {kCellFlavor};
    GetCatcher()->AcceptFlavors(ownRows, 1);
    SetWantsClicks(true);
}

void CISOFileList::SetLayout(CISOLayout* layout) {
    fLayout = layout;
    if (layout)
        SetArray(layout, false);
    else
        SetArray(new CArray(sizeof(tLayoutInfo), 1), true);
}

void CISOFileList::DrawCell(Point cell, Rect* rect) {
    if (!fLayout) return;
    UInt32 dir = 0;
    long entry = 0;
    // Rows count from 0 and layout entries from 1, so row 0 draws entry 1.
    fLayout->GetNode(cell.v + 1, &dir, &entry);
    CISOBuilder* builder = fLayout->GetBuilder();
    TCFString path;
    // A row whose path cannot be found stays blank; leaving here is before the text face is
    // changed.
    if (builder->GetFullPath(dir, entry, path) != noErr) return;
    // Data shared with another item, or lying in an earlier session, is not
    // placed by this order: it is set apart in italic.
    bool apart = builder->IsCommonData(dir, entry) || builder->GetSessionState(dir, entry) != 0;
    TextFace(apart ? italic : normal);
    // A cell 100 wide leaves 94 for the text, and one narrower than the margin gives 0 instead of
    // a negative width. Long paths lose their middle, so the file's name at the end stays
    // readable.
    long width = std::max(0, rect->right - rect->left - kTextLeft);
    CFDraw::DrawString(path, CFDrawContext(kThemeCurrentPortFont), rect->left + kTextLeft,
                       rect->top + kTextBaseline, width, truncMiddle);
    TextFace(normal);
}

void CISOFileList::UpdateMenus() {
    CTrackList::UpdateMenus();
    if (gBartender && GetRowCount() > 0) gBartender->EnableCmd(kCopyCommand);
}

void CISOFileList::DoCommand(long command) {
    if (command == kCopyCommand) {
        DoCopy();
        return;
    }
    CTrackList::DoCommand(command);
}

// Copies the whole layout, whatever is selected. The text is complete before the clipboard is
// emptied, so a failed export leaves the old contents in place.
void CISOFileList::DoCopy() {
    if (!fLayout) return;
    StSpinCursor busy;
    Handle text = FailNIL(NewHandle(0));
    try {
        UISOBuilder::ExportLayout(text, *fLayout);
        gClipboard->EmptyScrap();
        gClipboard->PutData('TEXT', text);
    } catch (...) {
        DisposeHandle(text);
        throw;
    }
    DisposeHandle(text);
}

void CISOFileList::ScrollToSelection() {
    if (EmptyRgn(GetSelection())) return;
    Rect bounds;
    GetRegionBounds(GetSelection(), &bounds);
    LongRect first, last;
    GetCellRect(Point{bounds.top, bounds.left}, &first);
    // The region's bounds end one past the last cell: rows 2 to 4 give top 2 and bottom 5, hence
    // the minus 1.
    GetCellRect(Point{short(bounds.bottom - 1), short(bounds.right - 1)}, &last);
    short hSpan = 0, vSpan = 0;
    GetFrameSpan(&hSpan, &vSpan);
    LongPt position;
    GetPosition(&position);
    LongPt wanted = position;
    // With the view at 50 and 100 high, a selection ending at 180 scrolls to 80. The far edge is
    // tested first, so a selection that sticks out on both sides shows its end.
    if (last.bottom > position.v + vSpan)
        wanted.v = last.bottom - vSpan;
    else if (first.top < position.v)
        wanted.v = first.top;
    if (last.right > position.h + hSpan)
        wanted.h = last.right - hSpan;
    else if (first.left < position.h)
        wanted.h = first.left;
    if (wanted.h != position.h || wanted.v != position.v) ScrollTo(&wanted, true);
}

void CISOFileList::ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) {
    if (fLayout && provider == fLayout && reason == CArray::kMoved) fLayout->GetBuilder()->BumpWriteCount();
    CTrackList::ProviderChanged(provider, reason, info);
}
