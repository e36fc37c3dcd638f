/*
 * Shows the tracks of an audio disc as rows with number, pause, play mark, kind icon, title and
 * length, and handles their clicks, drags and renaming. Rows count from 0 inside the table, while
 * the array of tracks, the numbers shown and the player's row count from 1; TrackAt turns a row
 * into its track. Mouse methods first find the row and the x within it, then the zone that x falls
 * in, and leave the rest to CTrackList. Drops pass through a catcher that sends them back to the
 * list, which reads track references itself and returns other data to the catcher.
 */
#include "src/audio/tracklist/CXAudioTrackList.h"

#include "base/Clock.h"
#include "carbon/drawing/Fonts.h"
#include "carbon/events/Events.h"
#include "carbon/icons/IconServices.h"
#include "src/app/CRiduDORURApp.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/text/MSF.h"
#include "src/framework/clipboard/CClipboard.h"
#include "src/framework/controls/CPopupMenu.h"
#include "src/framework/drag/CDragTask.h"
#include "src/framework/drag/CDropChore.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/tables/CArrayPaneCatcher.h"
#include "src/framework/views/CFDraw.h"
#include "src/framework/windows/CWindow.h"

#include <algorithm>
#include <vector>

// Shared by all lists and filled once by LoadIcons. Slot i holds the suite with id kSoundFileIcon
// + i, so drawing finds a slot by subtracting kSoundFileIcon from the id.
Handle CXAudioTrackList::cAudioIcon[4] = {nullptr, nullptr, nullptr, nullptr};

namespace {

// The empty list's text and the unit after a pause.
constexpr short kEmptyListStrings = 233, kEmptyAudioListItem = 3;
constexpr short kDocumentStrings = 8101, kPauseUnitItem = 54;
// A pause this short is no pause.
constexpr long kNoPauseSectors = 5;
// A CD plays 75 sectors a second.
constexpr long kSectorsPerSecond = 75;
// Pauses of 151 to 153 sectors round to 2.0 but show the tenth they hold.
constexpr long kShownAsTwoPointOneFirst = 151, kShownAsTwoPointOneLast = 153;
// Icons are 16 pixels square, 2 below the row's top.
constexpr short kIconSize = 16, kIconTop = 2;
constexpr short kPlayMarkRight = 84;
// The length starts this far left of the row's right edge; the title
// leaves the columns right of it this much.
constexpr short kLengthFromRight = 60;
// Taken off the row's whole width: a row 400 wide leaves 225 for the title.
constexpr short kTitleRoom = 175;
// Clicks and the title's hit area.
constexpr short kTitleAreaLeft = 109;
constexpr short kTitleAreaFromRight = 65;
constexpr short kEditLeft = 109, kEditTop = 3;
constexpr short kPopupTop = 2;
constexpr short kPopupTextSize = 10;
constexpr long kBusyCursorDelay = 80;
// Command-arrows.
constexpr Byte kLeftArrowKey = 123, kRightArrowKey = 124;
constexpr short kFlushRight = -1, kFlushLeft = -2, kCentred = 1;
constexpr ThemeFontID kTextFont = kThemeSmallSystemFont;
constexpr ThemeFontID kTitleFont = kThemeSmallEmphasizedSystemFont;

// Built byte by byte, so it works at any alignment and on either byte order.
UInt32 ReadBE32(const UInt8* p) { return UInt32(p[0]) << 24 | UInt32(p[1]) << 16 | UInt32(p[2]) << 8 | p[3]; }

} // namespace

// The list's drop area: a drop goes through the list, which picks out the
// tracks of another track list before the area reads the rest.
class CXAudioTrackList::CCatcher : public CArrayPaneCatcher {
public:
    explicit CCatcher(CXAudioTrackList* list) : fList(list) {}
    void DoDragReceive(DragRef drag) override { fList->DoDragReceive(drag); }
    // Names the base class's method outright; calling DoDragReceive here would go back to the list
    // and loop for ever.
    void ReceiveAsArea(DragRef drag) { CArrayPaneCatcher::DoDragReceive(drag); }
    void ClearInsertion() { fInsertion = kNoPosition; }

private:
    CXAudioTrackList* fList;
};

CArrayPaneCatcher* CXAudioTrackList::NewCatcher() {
    return new CCatcher(this);
}

CXAudioTrackList::CCatcher* CXAudioTrackList::Catcher() const {
    // The cast is unchecked and holds because NewCatcher makes a CCatcher. A subclass that makes
    // another kind of catcher would break it.
    return static_cast<CCatcher*>(GetCatcher());
}

void CXAudioTrackList::IXAudioTrackList(CView* enclosure, CBureaucrat* supervisor, short width, short height,
                                        short hPlace, short vPlace, SizingOption hSizing, SizingOption vSizing,
                                        bool canBeGopher) {
    ITrackList(enclosure, supervisor, width, height, hPlace, vPlace, hSizing, vSizing);
    const OSType flavors[] = {kCellFlavor, kTrackListFlavor, kAudioTrackFlavor, kTrackRefsFlavor, kFilesFlavor};
    // kTrackRefsFlavor has to be accepted too, as ReadTrackList labels its drops with it.
    Catcher()->AcceptFlavors(flavors, short(std::size(flavors)));
    SetDefaults(0, kRowHeight);
    SetWantsClicks(true);
    SetCanBeGopher(canBeGopher);
    Catcher()->ClearInsertion();
    LoadIcons();
    SetCanInlineEdit(true);
}

void CXAudioTrackList::LoadIcons() {
    for (short i = 0; i < short(std::size(cAudioIcon)); ++i) {
        // A later list finds the slots filled and loads nothing. If a load fails, the slots before
        // it keep their suites.
        if (cAudioIcon[i]) continue;
        GetIconSuite(&cAudioIcon[i], short(kSoundFileIcon + i), kSelectorAllAvailableData);
        FailNILRes(cAudioIcon[i]);
    }
}

// --- What the controller sets

void CXAudioTrackList::SetShowDetailedTime(unsigned char detailed) {
    // Compares truth values, so going from 1 to 2 is no change and redraws nothing.
    if ((detailed != 0) == fDetailedTime) return;
    fDetailedTime = detailed != 0;
    Refresh();
}

void CXAudioTrackList::SetPlayerIcon(short row) {
    if (row == fPlayerRow) return;
    // The old row's mark must be invalidated while fPlayerRow still names it; the second call
    // below does the same for the new row. A row below 1 means that no row is marked.
    RefreshPlayerIcon();
    fPlayerRow = row;
    if (fPlayerRow >= 1) RefreshPlayerIcon();
}

void CXAudioTrackList::RefreshPlayerIcon() {
    Rect mark;
    GetPlayerIconRect(mark);
    // A bottom above the top is GetPlayerIconRect's sign that there is no mark to redraw.
    if (mark.bottom < mark.top) return;
    LongRect frame{mark.top, mark.left, mark.bottom, mark.right};
    RefreshLongRect(&frame);
}

void CXAudioTrackList::GetPlayerIconRect(Rect& rect) {
    rect = Rect{0, 0, -1, -1};
    if (fPlayerRow < 1 || fPlayerRow > GetRowCount()) return;
    // fPlayerRow counts from 1 and GetRowStart from 0. A row that starts at 40 gives a mark from
    // 42 to 58.
    long top = GetRowStart(short(fPlayerRow - 1));
    rect = Rect{short(top + kIconTop), kPlayLeft, short(top + kIconTop + kIconSize), kPlayMarkRight};
}

// --- Texts

TCFString CXAudioTrackList::PauseText(long sectors, bool detailed) {
    // 5 sectors therefore read as "0", while 6 already give (60 + 37) / 75 = 1 tenth and read as
    // "0.1".
    if (sectors <= kNoPauseSectors) sectors = 0;
    TCFString text;
    if (detailed) {
        TCFString time = SectorsToTime(sectors, true);
        text = time.Substring(3, time.Length() - 3);
    } else if (sectors >= kShownAsTwoPointOneFirst && sectors <= kShownAsTwoPointOneLast) {
        // The division is between whole numbers: 152 / 75 is 2, and 0.1 more gives "2.1".
        text = TCFString::Double(sectors / kSectorsPerSecond + 0.1, "%.1f");
    } else {
        // Adding 37, about half of 75, rounds to the nearest tenth: 190 sectors leave 40, and 437
        // / 75 is 5, so "2.5". The cap at 9 keeps the tenths to one digit: 149 sectors leave 74,
        // which would round to 10, and show as "1.9". Tenths of 0 are left out below, so 150
        // sectors read as "2".
        long tenths = std::min<long>((sectors % kSectorsPerSecond * 10 + 37) / kSectorsPerSecond, 9);
        text = TCFString::Int(sectors / kSectorsPerSecond);
        if (tenths != 0) text += TCFString(".") + TCFString::Int(tenths);
    }
    return text + TCFString(kDocumentStrings, kPauseUnitItem);
}

// Null for a row out of range, and also when the list has no array or one of another type. The
// elements themselves are cast unchecked, so the array must hold CTrack pointers.
CTrack* CXAudioTrackList::TrackAt(short row) const {
    auto* tracks = dynamic_cast<CVoidPtrArray*>(GetArray());
    if (!tracks || row < 0 || row >= tracks->GetNumItems()) return nullptr;
    return static_cast<CTrack*>(tracks->NthItem(row + 1));
}

namespace {

// The track must not be null; callers test what TrackAt gave them first.
TCFString TitleOf(CTrack* track) {
    TCFString name, info;
    track->GetDescription(name, info, nullptr);
    return name;
}

} // namespace

TCFString CXAudioTrackList::GetText() {
    // With nothing selected the whole list is taken, so Copy and drags have text whenever there
    // are rows.
    bool all = CountSelectedCells() == 0;
    TCFString text;
    const TCFString tab("\t");
    const TCFString newline("\r");
    for (short row = 0; row < GetRowCount(); ++row) {
        CTrack* track = TrackAt(row);
        if (!track || (!all && !IsSelected(Point{row, 0}))) continue;
        // The number is the place in the list, not in the selection: if only the second and fourth
        // rows are selected, their lines begin with 2 and 4. The length follows the detailed
        // setting, as on screen.
        text += TCFString::Int(short(row + 1)) + tab + TitleOf(track) + tab +
                SectorsToTime(track->GetNumSectors(), fDetailedTime) + newline;
    }
    return text;
}

void CXAudioTrackList::DoCopy() {
    if (gACurs) gACurs->StartSpinning(kBusyCursorDelay);
    if (!gClipboard) return;
    gClipboard->EmptyScrap();
    gClipboard->PutString(GetText());
}

void CXAudioTrackList::DoCommand(long command) {
    if (command == kCopyCommand) {
        DoCopy();
        return;
    }
    CTrackList::DoCommand(command);
}

void CXAudioTrackList::UpdateMenus() {
    CTrackList::UpdateMenus();
    // Needs rows but no selection, since GetText then takes them all. It comes after the inherited
    // update so that the latter cannot undo it.
    if (GetRowCount() > 0 && gBartender) gBartender->EnableCmd(kCopyCommand);
}

void CXAudioTrackList::DoKeyDown(char theChar, Byte keyCode, EventRecord* event) {
    // Tests key codes, not characters. Without an event the modifiers are unknown, so the key goes
    // to the inherited handling.
    if (event && (event->modifiers & cmdKey)) {
        if (keyCode == kLeftArrowKey) {
            DoCommand(kPreviousTrackCommand);
            return;
        }
        if (keyCode == kRightArrowKey) {
            DoCommand(kNextTrackCommand);
            return;
        }
    }
    CTrackList::DoKeyDown(theChar, keyCode, event);
}

// The first row takes the empty list's text away.
void CXAudioTrackList::AddRow(short count, short afterRow) {
    // Must be asked before the inherited call, after which the count is no longer 0.
    if (GetRowCount() == 0) Refresh();
    CTrackList::AddRow(count, afterRow);
}

// --- Drawing

void CXAudioTrackList::Draw(Rect* area) {
    if (GetRowCount() == 0) {
        DrawEmptyTable();
        return;
    }
    CTrackList::Draw(area);
}

void CXAudioTrackList::DrawEmptyTable() {
    Rect frame;
    FrameToQDR(&fFrame, &frame);
    CWindow* window = GetWindow();
    // A compositing window has its background drawn by the system; in any other the old contents
    // must be erased here.
    if (!window || !window->IsCompositing()) EraseRect(&frame);
    Rect text = frame;
    // The text begins a quarter of the way down: in a frame from 0 to 200 it starts at 50.
    text.top = short(frame.top + (frame.bottom - frame.top) / 4);
    CFDrawContext context(kTextFont, IsActive() ? kThemeStateActive : kThemeStateInactive);
    context.SetJustification(kCentred).SetWrap(true);
    CFDraw::DrawString(TCFString(kEmptyListStrings, kEmptyAudioListItem), context, text, false, truncEnd);
}

void CXAudioTrackList::DrawCell(Point cell, Rect* frame) {
    CTrack* track = TrackAt(cell.v);
    if (!track) return;
    const ThemeDrawState state = IsActive() ? kThemeStateActive : kThemeStateInactive;
    const CFDrawContext left = CFDrawContext(kTextFont, state).SetJustification(kFlushLeft);
    const long baseline = frame->top + kBaseline;
    const short x = frame->left;
    // The number and the short pause end at their x, leaving the pause's
    // pop-up zone to it; the detailed pause starts the zone.
    const CFDrawContext right = CFDrawContext(kTextFont, state).SetJustification(kFlushRight);
    CFDraw::DrawString(TCFString::Int(short(cell.v + 1)), right, x + kNumberX, baseline, 0, truncEnd);
    CFDraw::DrawString(PauseText(track->GetTrackPause(), fDetailedTime), fDetailedTime ? left : right,
                       x + (fDetailedTime ? kDetailedPauseX : kPauseX), baseline, 0, truncEnd);
    if (cell.v + 1 == fPlayerRow) {
        // The same offsets as in GetPlayerIconRect; change both together, or moving the mark
        // leaves part of it undrawn or behind.
        Rect mark{short(frame->top + kIconTop), short(x + kPlayLeft), short(frame->top + kIconTop + kIconSize),
                  short(x + kPlayMarkRight)};
        PlotIconSuite(&mark, kAlignNone, kTransformNone, cAudioIcon[kPlayingIcon - kSoundFileIcon]);
    }
    Rect kind{short(frame->top + kIconTop), short(x + kKindIconX), short(frame->top + kIconTop + kIconSize),
              short(x + kKindIconX + kIconSize)};
    DrawKindIcon(track, kind);
    const long titleWidth = frame->right - frame->left - kTitleRoom;
    // The title is left out while its cell is being edited, so it does not show beneath the edit
    // text. In a row too narrow for it, it is also skipped.
    if (titleWidth > 0 && !IsCellBeingInlineEdited(cell))
        CFDraw::DrawString(TitleOf(track), CFDrawContext(kTitleFont, state).SetJustification(kFlushLeft),
                           x + kTitleX, baseline, titleWidth, truncEnd);
    CFDraw::DrawString(SectorsToTime(track->GetNumSectors(), fDetailedTime), left, frame->right - kLengthFromRight,
                       baseline, 0, truncEnd);
}

// The content's own icon when it has one, else the icon of its kind.
void CXAudioTrackList::DrawKindIcon(CTrack* track, const Rect& iconRect) {
    CTrackData* content = track->GetTrackData();
    if (!content) return;
    if (auto icon = static_cast<IconRef>(content->GetTrackIconRef())) {
        PlotIconRef(&iconRect, kAlignNone, IsActive() ? IconTransformType(kTransformNone) : IconTransformType(kTransformDisabled),
                    kIconServicesNormalUsageFlag, icon);
        // The content hands over a reference with the icon, so each drawing must release it.
        ReleaseIconRef(icon);
        return;
    }
    short id = kSoundFileIcon;
    // A disc id other than 0 marks a CD track and wins over the kind text, which is looked at only
    // for other content.
    if (content->GetDiscID() != 0) {
        id = kCDTrackIcon;
    } else {
        TCFString name, kind;
        content->GetDescription(name, kind, nullptr);
        // Looks for "AIFF" anywhere in the kind text; Find gives a negative location when it is
        // absent, and the sound file icon then stays.
        if (kind.Find(TCFString("AIFF")).location >= 0) id = kAIFFFileIcon;
    }
    PlotIconSuite(&iconRect, kAlignNone, kTransformNone, cAudioIcon[id - kSoundFileIcon]);
}

// --- The mouse

namespace {

// Where across a row a point falls: the play button, the pause pop-up or
// the rest of the row.
enum class Zone { kPopup, kPlay, kRow };

Zone ZoneAt(short x) {
    // Both ends of a zone belong to it. The play zone is tested first, so it wins any x the two
    // share.
    if (x >= CXAudioTrackList::kPlayLeft && x <= CXAudioTrackList::kPlayRight) return Zone::kPlay;
    if (x >= CXAudioTrackList::kPopupLeft && x <= CXAudioTrackList::kPopupRight) return Zone::kPopup;
    return Zone::kRow;
}

} // namespace

// Sets x even when it returns false, which PaneInterceptsDrag relies on. The row is left untouched
// when the point is above or below the bounds, so callers must test the result before using it.
bool CXAudioTrackList::RowUnder(Point qdPt, short* row, short* x) {
    LongPt framePt;
    QDToFrame(qdPt, &framePt);
    *x = short(framePt.h - fBounds.left);
    if (framePt.v < fBounds.top || framePt.v >= fBounds.bottom) return false;
    *row = FindRow(framePt.v);
    return *row >= 0;
}

void CXAudioTrackList::AdjustCursor(Point where, RgnHandle mouseRgn) {
    short row = -1, x = 0;
    if (RowUnder(where, &row, &x)) {
        Zone zone = ZoneAt(x);
        CursHandle cursor = zone == Zone::kPlay ? gPlayCurs : zone == Zone::kPopup ? gPopupMenuCurs : nullptr;
        // Over the rest of the row, or if the cursor was not loaded, the inherited cursor applies.
        if (cursor) {
            SetCursor(*cursor);
            return;
        }
    }
    CTrackList::AdjustCursor(where, mouseRgn);
}

bool CXAudioTrackList::PaneInterceptsDrag(Point where, short) {
    short row = -1, x = 0;
    // The result is ignored on purpose: only x counts here, so the two zones hold back drags below
    // the last row as well.
    RowUnder(where, &row, &x);
    return ZoneAt(x) != Zone::kRow;
}

bool CXAudioTrackList::DoDrag(EventRecord* event, Point hitPt) {
    if (!PaneInterceptsDrag(hitPt, event ? short(event->modifiers) : 0)) return CTrackList::DoDrag(event, hitPt);
    // A drag that starts in the play or pause zone is dropped, along with the pending selection
    // chore, so that the press stays a plain click.
    fDragBegun = false;
    CancelSelectChore();
    return false;
}

void CXAudioTrackList::DoClick(Point hitPt, short modifiers, long when) {
    short row = -1, x = 0;
    if (RowUnder(hitPt, &row, &x)) {
        Zone zone = ZoneAt(x);
        if (zone == Zone::kPlay) {
            // The row is selected before the command goes out, so a handler that works on the
            // selection finds this row.
            SelectCell(Point{row, 0}, false, true);
            CancelSelectChore();
            DoCommand(kPlayCommand);
            return;
        }
        // The pop-up opens only on a row that is already selected; a click on another row takes
        // the inherited path.
        if (zone == Zone::kPopup && IsSelected(Point{row, 0})) {
            PopUpPauses(row);
            return;
        }
    }
    CTrackList::DoClick(hitPt, modifiers, when);
}

void CXAudioTrackList::PopUpPauses(short row) {
    if (!fPausePopup) return;
    InitCursor();
    Prepare();
    TextFont(applFont);
    TextSize(kPopupTextSize);
    // Vertical first, then horizontal, as in Point.
    LongPt corner{SInt32(GetRowStart(row) + kPopupTop), SInt32(fBounds.left + kPlayLeft)};
    Point where;
    FrameToWind(&corner, &where);
    Rect content{};
    if (CWindow* window = GetWindow()) GetWindowBounds(window->GetMacWindow(), kWindowContentRgn, &content);
    // PopupSelect is given screen coordinates, so the window's content origin is added: a corner
    // at 42 in a window whose content starts at 100 gives 142. Without a window the origin stays
    // 0.
    fPausePopup->PopupSelect(Point{short(where.v + content.top), short(where.h + content.left)}, 0);
}

// A single click on a title's text arms its edit once the double-click time
// has passed without a second click.
void CXAudioTrackList::IEHandleClick(Point where, short, long) {
    short row = -1, x = 0;
    // The order matters: PointInTitleArea may run only once RowUnder has filled in row and x.
    bool onTitle = gClicks == 1 && RowUnder(where, &row, &x) && PointInTitleArea(row, x);
    // A deadline of 0 means that no edit is waiting, so a second click or one off the title
    // disarms it. With a double-click time of 30, a click at tick 1000 sets 1030.
    fAutoInlineDeadline = onTitle ? TickCount() + GetDblTime() : 0;
}

bool CXAudioTrackList::PointInTitleArea(short row, short x) {
    // In a list 400 wide this lets through x from 110 to 335.
    if (x <= kTitleAreaLeft || x > fFrame.right - fFrame.left - kTitleAreaFromRight) return false;
    CTrack* track = TrackAt(row);
    if (!track) return false;
    Prepare();
    // Only the drawn text counts, not the blank space after it. It is measured in the title font,
    // which must stay the one DrawCell uses.
    return x - kTitleX <= CFDraw::StringWidth(TitleOf(track), CFDrawContext(kTitleFont));
}

// --- Renaming in place

ThemeFontID CXAudioTrackList::GetIEThemeFontID() {
    return kTitleFont;
}

void CXAudioTrackList::PrepareInlineEdit(Point cell, LongPt* position) {
    CTrackList::PrepareInlineEdit(cell, position);
    // Replaces the place the inherited method chose, so that call has to come first.
    position->h = GetColStart(cell.h) + kEditLeft;
    position->v = GetRowStart(cell.v) + kEditTop;
}

TCFString CXAudioTrackList::GetIEItemTitle(Point cell) {
    CTrack* track = TrackAt(cell.v);
    return track ? TitleOf(track) : TCFString();
}

bool CXAudioTrackList::SetIEItemTitle(Point cell, TCFString& title) {
    CTrack* track = TrackAt(cell.v);
    // False tells the caller that nothing was renamed, as the title is kept by the content and not
    // by the track.
    if (!track || !track->GetTrackData()) return false;
    track->GetTrackData()->SetTrackTitle(&title);
    return true;
}

// --- Dragging and dropping

void CXAudioTrackList::AddDragFlavors(CDragTask& task) {
    CTrackList::AddDragFlavors(task);
    // The same text as Copy, so a drop on something that takes text gets the numbers, titles and
    // lengths.
    if (GetRowCount() > 0) task.AddString(ItemReference(GetRowCount()), GetText().StringRef(), 0);
}

void CXAudioTrackList::DoDragReceive(DragRef drag) {
    UInt16 items = 0;
    ItemReference item = 0;
    Size size = 0;
    // Each test runs only if the one before it succeeded, so item is valid when its flavor is
    // asked for. Only the drag's first item, number 1, is looked at.
    bool trackList = CountDragItems(drag, &items) == noErr && items > 0 &&
                     GetDragItemReferenceNumber(drag, 1, &item) == noErr &&
                     GetFlavorDataSize(drag, item, kTrackListFlavor, &size) == noErr;
    if (!trackList) {
        Catcher()->ReceiveAsArea(drag);
        return;
    }
    // Data that cannot be read gives null, and the drop is then ignored without a message.
    if (CDropData* drop = ReadTrackList(drag, item, size)) CDropChore::Assign(Catcher(), drop);
}

// A count, then as many track references, each 32 bits big-endian; the drop
// hands them on from the last to the first. Null for data shorter than its
// count says.
CDropData* CXAudioTrackList::ReadTrackList(DragRef drag, ItemReference item, Size size) {
    std::vector<UInt8> bytes(size_t(std::max<Size>(size, 0)));
    // GetFlavorData writes the number of bytes it delivered back into size, and the count below is
    // checked against that.
    if (size < 4 || GetFlavorData(drag, item, kTrackListFlavor, bytes.data(), &size, 0) != noErr) return nullptr;
    UInt32 count = ReadBE32(bytes.data());
    // 16 bytes hold the count and 3 references, so a count of 4 is refused. Dividing the size,
    // rather than multiplying the count by 4, keeps a huge count from overflowing.
    if (count > UInt32((size - 4) / 4)) return nullptr;
    auto* drop = new CDropData(sizeof(UInt32));
    GetDragAttributes(drag, &drop->attributes);
    Point mouse{};
    GetDragMouse(drag, &mouse, nullptr);
    // Makes the list's port current, which GlobalToLocal needs to convert the screen point into
    // the right window.
    Prepare();
    GlobalToLocal(&mouse);
    drop->dropPoint = mouse;
    drop->position = Catcher()->GetInsertionPosition();
    drop->flavor = kTrackRefsFlavor;
    for (UInt32 i = count; i >= 1; --i) {
        // The count fills bytes 0 to 3, so reference i starts at 4 * i: a count of 3 reads offsets
        // 12, 8 and 4. Stopping at 1 keeps the unsigned i from wrapping, and a count of 0 gives a
        // drop with no references.
        UInt32 reference = ReadBE32(bytes.data() + 4 * i);
        drop->data.Add(&reference);
    }
    return drop;
}
