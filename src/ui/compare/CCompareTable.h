// The list of a compare window: one row per difference, with a fork mark,
// the item's name, the text of the difference and its error number in a
// colour by kind; copied or dragged as padded lines that end with the item's
// full path.
#pragma once

#include "src/framework/tables/CTextTable.h"
#include "src/ui/compare/tMismatch.h"

#include <vector>

class CCompareTable : public CTextTable {
public:
    static constexpr short kRowHeight = 15;
    static constexpr short kMinimumWidth = 401;
    // The texts of the kinds (items 1 to 12) and the fork marks.
    static constexpr short kStringsID = 227;
    enum : short { kResourceForkMark = 13, kDataForkMark = 14 };

    void ICompareTable(CView* enclosure, CBureaucrat* supervisor);
    long GetMinimumWidth() const { return kMinimumWidth; }
    // Enables the Edit menu once, so that Copy is offered.
    void Dawdle(long* maxSleep) override;
    void DrawCell(Point cell, Rect* frame) override;
    // The selected rows, or every row when none is selected.
    TCFString GetText() override;
    // The compare director's results; the rows are the array's.
    void SetMismatchListing(std::vector<tMismatch>* results) { fResults = results; }

    // The kind's text, with the error number in parentheses (always when
    // drawing, only a nonzero one when copying); empty for a kind without
    // text.
    static TCFString CodeText(const tMismatch& mismatch, bool withZero);
    static TCFString ForkMark(SInt32 fork);

private:
    const tMismatch* MismatchOfRow(long row) const;

    std::vector<tMismatch>* fResults = nullptr;
    bool fMenuEnabled = false;
};
