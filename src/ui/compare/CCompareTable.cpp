/*
 * Draws the differences as coloured rows and turns them into padded text for copying. A row holds
 * no data of its own: the pane's array gives an index, and the index leads into the director's
 * vector, which the table only borrows. Drawing and copying both go through MismatchOfRow, so a
 * row without a valid entry is skipped rather than read. They also share the functions that make
 * the fork mark and the text of the difference.
 */
#include "src/ui/compare/CCompareTable.h"

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CFDrawContext.h"

#include <algorithm>
#include <string>

namespace {

constexpr short kEditMenuID = 3;
constexpr long kBaseline = 11;
constexpr long kMarkLeft = 5, kMarkWidth = 15;
constexpr long kNameLeft = 25, kNameRoom = 250, kRemovedMarkRoom = 7;
constexpr long kCodeFromRight = 220, kCodeWidth = 215;
constexpr long kMinimumColumn = 32, kColumnGap = 3, kMarkColumn = 2;
constexpr short kMiddleTruncation = truncMiddle;

// Blue for unreadable, green for unopenable, red for differing lengths or contents, and black for
// all other kinds.
RGBColor ColourOfCode(SInt32 code) {
    switch (code) {
    case tMismatch::kFirstUnreadable:
    case tMismatch::kSecondUnreadable: return {0, 0, 0xFFFF};
    case tMismatch::kFirstUnopenable:
    case tMismatch::kSecondUnopenable: return {0, 0xFFFF, 0};
    case tMismatch::kLengthsDiffer:
    case tMismatch::kContentsDiffer: return {0xFFFF, 0, 0};
    default: return {0, 0, 0};
    }
}

// Counts the no-break space and the Unicode line and paragraph separators too, all of them
// invisible at the end of a name.
bool IsSpaceOrLineEnd(UniChar c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x00A0 || c == 0x2028 || c == 0x2029;
}

} // namespace

void CCompareTable::ICompareTable(CView* enclosure, CBureaucrat* supervisor) {
    IDraggableArrayPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    SetDefaults(0, kRowHeight);
    SetWantsClicks(true);
    SetCanBeGopher(true);
}

void CCompareTable::Dawdle(long* maxSleep) {
    CTextTable::Dawdle(maxSleep);
    // Without a menu bar object the flag stays false, so the next idle call tries again; after one
    // success the menu is left alone.
    if (fMenuEnabled || !gBartender) return;
    fMenuEnabled = true;
    gBartender->EnableMenu(kEditMenuID);
}

// Checks both steps, the row against the array and the index against the vector, and gives null if
// either fails or the results are detached. Rows count from 0, array items from 1.
const tMismatch* CCompareTable::MismatchOfRow(long row) const {
    CArray* rows = GetArray();
    if (!fResults || !rows || row < 0 || row >= rows->GetNumItems()) return nullptr;
    SInt32 index = 0;
    rows->GetArrayItem(&index, row + 1);
    if (index < 0 || size_t(index) >= fResults->size()) return nullptr;
    return &(*fResults)[size_t(index)];
}

TCFString CCompareTable::ForkMark(SInt32 fork) {
    if (fork == tMismatch::kDataFork) return TCFString(kStringsID, kDataForkMark);
    if (fork == tMismatch::kResourceFork) return TCFString(kStringsID, kResourceForkMark);
    return TCFString();
}

TCFString CCompareTable::CodeText(const tMismatch& mismatch, bool withZero) {
    // The code of the difference is itself the item number in the string list. A number of -43
    // adds \" (-43)\"; a 0 adds \" (0)\" only when withZero is set.
    TCFString text(kStringsID, short(mismatch.code));
    if (!text.IsEmpty() && (withZero || mismatch.number != 0))
        text += TCFString(" (") + TCFString::Int(mismatch.number) + TCFString(")");
    return text;
}

void CCompareTable::DrawCell(Point cell, Rect* frame) {
    const tMismatch* mismatch = MismatchOfRow(cell.v);
    if (!mismatch) return;
    const RGBColor colour = ColourOfCode(mismatch->code);
    RGBForeColor(&colour);
    CFDrawContext context(kThemeSmallSystemFont);
    const long baseline = frame->top + kBaseline;
    TCFString mark = ForkMark(mismatch->fork);
    if (!mark.IsEmpty()) CFDraw::DrawString(mark, context, frame->left + kMarkLeft, baseline, kMarkWidth, truncEnd);

    TCFString name = mismatch->item.GetName();
    bool removed = false;
    // Only the last character is looked at: a name ending in two spaces loses one and gets the
    // yellow mark, so that it can be told from the same name without them.
    if (long length = name.Length()) {
        UniChar last = 0;
        name.Substring(length - 1, 1).Unicode(1, &last);
        if (IsSpaceOrLineEnd(last)) {
            name = name.Substring(0, length - 1);
            removed = true;
        }
    }
    // In a cell 401 wide the name gets 151, or 144 with the mark. Starting at 25 it ends at 176 at
    // most, 5 short of the code column at 181. A cell narrower than the reserved room gives 0, not
    // a negative width.
    long width = std::max(0L, long(frame->right - frame->left) - kNameRoom - (removed ? kRemovedMarkRoom : 0));
    CFDraw::DrawString(name, context, frame->left + kNameLeft, baseline, width, kMiddleTruncation);
    if (removed) {
        const RGBColor yellow{0xFFFF, 0xFFFF, 0};
        RGBForeColor(&yellow);
        CFDraw::DrawString(TCFString("_"), context);
        // The code text after it must have the colour of its kind again, not the yellow of the
        // mark.
        RGBForeColor(&colour);
    }
    CFDraw::DrawString(CodeText(*mismatch, true), context, frame->right - kCodeFromRight, baseline, kCodeWidth,
                       kMiddleTruncation);
    const RGBColor black{0, 0, 0};
    RGBForeColor(&black);
}

// Works in three passes: choose the rows, measure the longest name and code, then write the lines.
// The columns fit the rows copied, so one selected row may be set narrower than the whole list.
TCFString CCompareTable::GetText() {
    CArray* rows = GetArray();
    if (!rows || !fResults) return TCFString();
    std::vector<long> taken;
    const bool anySelected = CountSelectedCells() > 0;
    for (long row = 0; row < rows->GetNumItems(); ++row)
        if (!anySelected || IsSelected(Point{short(row), 0})) taken.push_back(row);
    long longestName = 0, longestCode = 0;
    for (long row : taken) {
        if (const tMismatch* m = MismatchOfRow(row)) {
            longestName = std::max(longestName, m->item.GetName().Length());
            longestCode = std::max(longestCode, CodeText(*m, false).Length());
        }
    }
    // A longest name of 40 gives a column of 43; one of 10 would give 13 and is raised to 32.
    const long nameColumn = std::max(longestName + kColumnGap, kMinimumColumn);
    const long codeColumn = std::max(longestCode + kColumnGap, kMinimumColumn);
    TCFString text;
    for (long row : taken) {
        const tMismatch* m = MismatchOfRow(row);
        if (!m) continue;
        TCFString line = PadString(TCFString(), ForkMark(m->fork), kMarkColumn);
        line = PadString(line, m->item.GetName(), nameColumn);
        line = PadString(line, CodeText(*m, false), codeColumn);
        line += TCFString(m->item.GetPosixPath().c_str(), kCFStringEncodingUTF8);
        // The line is treated before its own return is added, so that one remains as the end of
        // the row.
        text += ReplaceCarriageReturns(line) + TCFString("\r");
    }
    return text;
}
