/*
 * Shows the sessions of the dialog's array as numbered rows and reports which one is selected. The
 * texts and the selection are worked out from the record when asked for, through SessionOfRow, and
 * no copy of them is kept. A date of 0 marks a session without a readable volume: its row shows
 * only number and name, and it does not count as selected.
 */
#include "src/ui/sessions/CSessionList.h"

#include "carbon/processes/Sound.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/views/CFDraw.h"
#include "src/ui/sessions/CImportSessionDLOG.h"
#include "text/DateStrings.h"

namespace {

constexpr short kBaseline = 11;
constexpr short kNumberLeft = 5;
constexpr short kNameLeft = 18;
constexpr short kNameWidth = 91;
constexpr short kSizeRight = 162;
constexpr short kDateLeft = 178;
constexpr short kFlushLeft = -2;
constexpr short kFlushRight = -1;
constexpr long kBlockSize = 2048;
constexpr short kSizeDecimals = 1;

bool SessionOfRow(CArray* sessions, short row, CImportSessionDLOG::Session& session) {
    // A row outside the array leaves session untouched, so callers pass it in zeroed.
    if (!sessions || row < 0 || row >= sessions->GetNumItems()) return false;
    sessions->GetArrayItem(&session, row + 1);
    return true;
}

} // namespace

void CSessionList::ISessionList(CView* enclosure, CBureaucrat* supervisor, short width, short height, short hPlace,
                                short vPlace, SizingOption hSizing, SizingOption vSizing) {
    IArrayPane(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    SetDefaults(0, kRowHeight);
    SetWantsClicks(true);
}

short CSessionList::GetSelectedSession(bool beep) {
    Point cell{0, 0};
    // No selection returns 0 without a beep; the beep is kept for a selected session that cannot
    // be used. Row 2 gives session 3.
    if (!GetSelect(true, &cell)) return 0;
    CImportSessionDLOG::Session session{};
    if (SessionOfRow(GetArray(), cell.v, session) && session.date != 0) return short(cell.v + 1);
    if (beep) SysBeep(1);
    return 0;
}

TCFString CSessionList::NameOfRow(short row) const {
    CImportSessionDLOG::Session session{};
    return SessionOfRow(GetArray(), row, session) ? TCFString(session.name) : TCFString();
}

TCFString CSessionList::SizeOfRow(short row) const {
    CImportSessionDLOG::Session session{};
    if (!SessionOfRow(GetArray(), row, session) || session.date == 0) return TCFString();
    // Widened before the multiplication: 2,200,000 blocks make 4,505,600,000 bytes, more than 32
    // bits hold.
    return BytesToMBString(Int64(session.size) * kBlockSize, kSizeDecimals);
}

TCFString CSessionList::DateOfRow(short row) const {
    CImportSessionDLOG::Session session{};
    if (!SessionOfRow(GetArray(), row, session) || session.date == 0) return TCFString();
    Str255 date, time;
    DateString(long(session.date), shortDate, date, nullptr);
    TimeString(long(session.date), false, time, nullptr);
    return TCFString(date) + TCFString(" ") + TCFString(time);
}

void CSessionList::DrawCell(Point cell, Rect* frame) {
    CFDrawContext context(kThemeSmallSystemFont, IsActive() ? kThemeStateActive : kThemeStateInactive);
    CFDrawContext left = CFDrawContext(context).SetJustification(kFlushLeft);
    long baseline = frame->top + kBaseline;
    CFDraw::DrawString(TCFString::Int(short(cell.v + 1)), left, frame->left + kNumberLeft, baseline, 0, truncEnd);
    TCFString date = DateOfRow(cell.v);
    // DateOfRow is empty just when the row has no record or a date of 0, so its text also serves
    // as the test.
    bool readable = date.Length() > 0;
    // The name in a readable row stops at 18 + 91 = 109 to leave room for the size, which is set
    // flush right at 162.
    CFDraw::DrawString(NameOfRow(cell.v), left, frame->left + kNameLeft, baseline, readable ? kNameWidth : 0,
                       truncEnd);
    if (!readable) return;
    CFDraw::DrawString(SizeOfRow(cell.v), CFDrawContext(context).SetJustification(kFlushRight),
                       frame->left + kSizeRight, baseline, 0, truncEnd);
    CFDraw::DrawString(date, left, frame->left + kDateLeft, baseline, 0, truncEnd);
}
