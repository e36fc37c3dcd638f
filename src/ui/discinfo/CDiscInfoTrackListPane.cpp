/*
 * Draws and copies a table whose rows are signed entries: a positive entry is a track, zero or a
 * negative one a session heading numbered by the entry negated. UpdateData takes the row array and
 * the display format from the director, and EntryOfRow turns a table row into its entry for
 * drawing, selection and text. The records stay with the director, so DrawCell and GetText hold
 * its lock while they read them, and RowText relies on GetText having taken it.
 */
#include "src/ui/discinfo/CDiscInfoTrackListPane.h"

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/views/CFDrawContext.h"
#include "src/ui/discinfo/CDiscInfoDLOG.h"
#include "src/ui/discinfo/DiscInfoTexts.h"

#include <mutex>

using namespace UDiscInfoRecords;

namespace {

constexpr short kEditMenuID = 3;
constexpr long kBaseline = 11;
constexpr short kFlushRight = -1;
constexpr short kInfoStrings = 8109;
enum : short { kArtistItem = 19, kNoteItem = 25 };
constexpr long kLabelColumn = 21;

void DrawRight(const TCFString& text, long right, long baseline) {
    CFDrawContext context(kThemeSmallSystemFont);
    context.SetJustification(kFlushRight);
    CFDraw::DrawString(text, context, right, baseline, 0, truncEnd);
}

void DrawLeft(const TCFString& text, long left, long baseline, long width) {
    // The clamp matters for the name column, whose width is worked out from the pane: at a pane
    // width of 250 it would be 250 - 296 = -46, and 0 is passed instead.
    CFDraw::DrawString(text, CFDrawContext(kThemeSmallSystemFont), left, baseline, std::max(0L, width), truncMiddle);
}

// A second line's label placed so that it ends at column 21.
TCFString LabelLine(const TCFString& label, const TCFString& value) {
    TCFString line("\r");
    // A label of 6 characters gets 15 spaces before it; one longer than 21 gets none and pushes
    // its value to the right.
    for (long i = label.Length(); i < kLabelColumn; ++i) line += TCFString(" ");
    return line + label + TCFString(" ") + value;
}

} // namespace

void CDiscInfoTrackListPane::IDiscInfoTrackListPane(CView* enclosure, CBureaucrat* supervisor) {
    IDraggableArrayPane(enclosure, supervisor, 0, 0, 0, 0, sizELASTIC, sizELASTIC);
    SetDefaults(0, kLineHeight);
    SetWantsClicks(true);
    SetCanBeGopher(true);
}

void CDiscInfoTrackListPane::UpdateData(CDiscInfoDLOG* director, long displayFormat) {
    fDirector = director;
    fDisplayFormat = displayFormat;
    if (!director) {
        // Without a director the pane lets go of the rows, and the null fDirector makes DrawCell
        // and GetText return at once.
        SetArray(nullptr, false);
        return;
    }
    // The mutex is recursive, so a thread that already holds the director's lock can call this
    // without blocking itself.
    std::lock_guard<std::recursive_mutex> lock(director->GetLock());
    SetArray(director->GetArray(), false);
    // The one column came with the first rows, after the pane took its
    // width: it spans the pane.
    LongRect frame;
    GetFrame(&frame);
    if (GetColCount() == 1 && GetColWidth(0) != short(frame.right - frame.left))
        SetColWidth(0, short(frame.right - frame.left));
    // A change of format alone leaves the rows as they are, so the redraw has to be asked for
    // here.
    Refresh();
}

// Table rows count from 0 and array items from 1, so row 0 reads item 1. A missing array or a row
// out of range gives 0, which DrawCell and RowText treat as the heading of session 0.
long CDiscInfoTrackListPane::EntryOfRow(long row) const {
    CArray* rows = GetArray();
    if (!rows || row < 0 || row >= rows->GetNumItems()) return 0;
    SInt32 entry = 0;
    rows->GetArrayItem(&entry, row + 1);
    return entry;
}

long CDiscInfoTrackListPane::GetSelectedTrack() {
    // The result is negative when a session heading is selected, so a caller that wants a track
    // must test for a value above 0.
    if (CountSelectedCells() != 1) return 0;
    // The one selected row, searched for from the first cell on.
    Point cell{0, 0};
    if (!GetSelect(true, &cell)) return 0;
    return EntryOfRow(cell.v);
}

void CDiscInfoTrackListPane::Dawdle(long* maxSleep) {
    CTextTable::Dawdle(maxSleep);
    if (!fEnableMenus || !gBartender) return;
    // Done once: the flag is cleared at the first idle call that finds a bartender, and until then
    // each call tries again.
    fEnableMenus = false;
    gBartender->EnableMenu(kEditMenuID);
}

void CDiscInfoTrackListPane::DrawCell(Point cell, Rect* frame) {
    if (!fDirector) return;
    // Held until the cell is drawn, because the track pointer below refers to a record of the
    // director.
    std::lock_guard<std::recursive_mutex> lock(fDirector->GetLock());
    const long entry = EntryOfRow(cell.v);
    const long baseline = frame->top + kBaseline;
    if (entry <= 0) {
        tSessionInfo session;
        // Entry -2 asks for session 2. A session the director doesn't know leaves the row blank.
        if (!fDirector->GetInfoForSession(-entry, session)) return;
        // An open session gets the lighter blue, a closed one the darker. The components have 16
        // bits: 30720 is 120 * 256, so open is 27, 120, 255 in 8-bit terms and closed 15, 67, 141.
        const RGBColor open{6912, 30720, 65280}, closed{3840, 17152, 36096}, black{0, 0, 0};
        RGBForeColor(session.open ? &open : &closed);
        DrawLeft(MakeTextForSessionInfo(session, 1, fDisplayFormat), frame->left + 5, baseline, 200);
        DrawRight(MakeTextForSessionInfo(session, 2, fDisplayFormat), frame->right - 80, baseline);
        DrawRight(MakeTextForSessionInfo(session, 3, fDisplayFormat), frame->right - 5, baseline);
        // Track rows set no colour of their own, so black must be put back or those drawn next
        // would come out blue.
        RGBForeColor(&black);
        return;
    }
    const tTrackInfo* track = fDirector->GetInfoForTrack(entry, false);
    if (!track) return;
    DrawRight(TCFString::Int(long(track->track)), frame->left + 16, baseline);
    // The kind runs from 21 to 129, between the number that ends at 16 and the name that starts at
    // 131.
    DrawLeft(track->kindText, frame->left + 21, baseline, 108);
    DrawRight(GetStartText(track->start, track->kind, fDisplayFormat), frame->right - 80, baseline);
    DrawRight(GetSizeText(track->length, track->kind, fDisplayFormat), frame->right - 5, baseline);
    // The 296 is the 131 before the name plus 165 kept free at the right for start and size. In a
    // pane 500 wide the name gets 204 and ends at 335, while the start text ends at 420.
    DrawLeft(track->name, frame->left + 131, baseline, frame->right - frame->left - 296);
}

// The caller must hold the director's lock. The name comes last, unlike on screen, so its varying
// length can't shift the padded columns.
TCFString CDiscInfoTrackListPane::RowText(long entry) {
    if (entry <= 0) {
        tSessionInfo session;
        if (!fDirector->GetInfoForSession(-entry, session)) return TCFString();
        TCFString line = PadString(TCFString("  "), MakeTextForSessionInfo(session, 1, fDisplayFormat), 19);
        line = PadString(line, MakeTextForSessionInfo(session, 2, fDisplayFormat), 12);
        return line + MakeTextForSessionInfo(session, 3, fDisplayFormat);
    }
    const tTrackInfo* track = fDirector->GetInfoForTrack(entry, false);
    if (!track) return TCFString();
    TCFString line = PadString(TCFString(), TCFString::Int(long(track->track)), 3);
    line = PadString(line, track->kindText, 18);
    line = PadString(line, GetStartText(track->start, track->kind, fDisplayFormat), 12);
    line = PadString(line, GetSizeText(track->length, track->kind, fDisplayFormat), 12);
    line += track->name;
    // A hybrid's second file system takes the place of the artist line. Passing false skips the
    // Mac volume names, so label and name both belong to the other file system.
    if (IsHybrid(track->fileSystems))
        line += LabelLine(GetNonMacFileSystemName(track->fileSystems), GetVolumeName(*track, false));
    else if (!track->cdTextArtist.IsEmpty())
        line += LabelLine(TCFString(kInfoStrings, kArtistItem), track->cdTextArtist);
    if (!track->note.IsEmpty()) line += LabelLine(TCFString(kInfoStrings, kNoteItem), track->note);
    return line;
}

TCFString CDiscInfoTrackListPane::GetText() {
    CArray* rows = GetArray();
    if (!rows || !fDirector) return TCFString();
    std::lock_guard<std::recursive_mutex> lock(fDirector->GetLock());
    const bool anySelected = CountSelectedCells() > 0;
    TCFString text;
    for (long row = 0; row < rows->GetNumItems(); ++row) {
        // With no selection this test is passed over and the whole list is copied. The row goes
        // into the point's first member, its vertical one.
        if (anySelected && !IsSelected(Point{short(row), 0})) continue;
        text += RowText(EntryOfRow(row)) + TCFString("\r");
    }
    return text;
}
