/*
 * Draws one row for each record of the array attached to the list. A row keeps no text of its own:
 * each draw looks the record's folder ID and index up in the builder, so the name shown is the one
 * the tree gives at that moment.
 */
#include "src/ui/sessions/CFailedList.h"

#include "src/builders/iso/CISOBuilder.h"
#include "src/builders/iso/tISOMissingItem.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/views/CFDraw.h"

#include <algorithm>

namespace {

constexpr short kNameLeft = 5;
constexpr short kBaseline = 12;
constexpr short kRightMargin = 6;
constexpr short kFlushLeft = -2;

} // namespace

void CFailedList::IFailedList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                              short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetDefaults(0, kRowHeight);
    SetWantsClicks(true);
}

TCFString CFailedList::NameOfRow(short row) const {
    CArray* failed = GetArray();
    TCFString name;
    if (fBuilder && failed && row >= 0 && row < failed->GetNumItems()) {
        tISOMissingItem item{};
        // Rows count from 0 and array items from 1, so row 0 reads item 1.
        failed->GetArrayItem(&item, row + 1);
        if (fBuilder->GetName(item.dirID, item.index, name) == noErr) return name;
    }
    return TCFString("???");
}

void CFailedList::DrawCell(Point cell, Rect* frame) {
    // Keeps the width from going negative: a cell 4 pixels wide gives 0, one of 200 gives 194.
    long width = std::max(0, frame->right - frame->left - kRightMargin);
    CFDraw::DrawString(NameOfRow(cell.v), CFDrawContext(kThemeSmallSystemFont).SetJustification(kFlushLeft),
                       frame->left + kNameLeft, frame->top + kBaseline, width, truncMiddle);
}
