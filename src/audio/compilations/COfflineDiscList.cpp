/*
 * Shows an array of disc identities that is set from outside, and keeps no titles of its own: each
 * time a cell is drawn, its row is turned into an identity and the title pool is asked for the
 * text.
 */
#include "src/audio/compilations/COfflineDiscList.h"

#include "src/audio/titles/UTitlePool.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/views/CFDraw.h"

#include <algorithm>

namespace {
constexpr short kTextLeft = 5;
constexpr short kBaseline = 11;
constexpr short kRightMargin = 6;
constexpr short kFlushLeft = -2;
} // namespace

void COfflineDiscList::IOfflineDiscList(CView* enclosure, CBureaucrat* supervisor) {
    IArrayPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    FitToEnclosure(true, true);
    SetDefaults(0, kRowHeight);
}

unsigned long COfflineDiscList::DiscIDOfRow(short row) const {
    CArray* ids = GetArray();
    if (!ids || row < 0 || row >= ids->GetNumItems()) return 0;
    UInt32 id = 0;
    // Rows count from 0 and array items from 1. The item goes into a UInt32 because unsigned long
    // may be wider than the element.
    ids->GetArrayItem(&id, row + 1);
    return id;
}

void COfflineDiscList::DrawCell(Point cell, Rect* frame) {
    // Never negative: a cell 4 wide gives 0, not -2.
    long width = std::max(0, frame->right - frame->left - kRightMargin);
    CFDraw::DrawString(UTitlePool::GetDiscTitleAndArtist(DiscIDOfRow(cell.v)),
                       CFDrawContext(kThemeSmallSystemFont).SetJustification(kFlushLeft), frame->left + kTextLeft,
                       frame->top + kBaseline, width, truncEnd);
}
