// The audio controller's tracks: adding files and dragged sound regions,
// removing tracks, pauses, the track information sheet, and looking up and
// submitting the titles of the audio CDs the tracks come from.
#include "src/app/controllers/CZ5UIControllerAudio.h"

#include "carbon/processes/Sound.h"
#include "src/app/controllers/CZ5AudioPane.h"
#include "src/app/document/CRiduDORURDoc.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/kinds/CAddAudioTrackResult.h"
#include "src/contents/sound/CDataAudioDiscSegment.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/framework/windows/CDesktop.h"
#include "src/ui/audioinfo/KavorAudioInfoDialog.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace {
constexpr long kAddCursorPeriod = 80;
// Sound regions dragged from sound editors: the program's own audio-track
// flavour ('TGH' and 0xAA) and the sound editor's.
constexpr OSType kVerisaFlavor = OSType('T') << 24 | OSType('G') << 16 | OSType('H') << 8 | 0xAA;
constexpr OSType kGyreFlavor = 'TGH2';
constexpr long kRegionReserve = 102400;
constexpr unsigned long kAddFilesFlags = 165;
constexpr long kMostFilesChosen = 99;
constexpr short kTooManyTracksItem = 17;
constexpr short kOneRejectedItem = 61, kSomeRejectedItem = 62, kAllRejectedItem = 63;
// CD-Text items of the disc (track 0).
constexpr long kCDTextTitle = 0, kCDTextPerformer = 1;
} // namespace

// --- Adding

void CZ5UIControllerAudio::DoAcceptDropData(CDropData* drop) {
    // Files go through the shared adding path, sound regions through DoAddItemList; a drop of
    // another flavour adds nothing. In each case the position is a row, counted from 0.
    if (!drop) return;
    CXAudioTrackList* list = GetTrackList();
    // Ends an edit in progress before added tracks shift the rows under it.
    if (list) list->StopInlineEdit(true);
    UpdateWindows();
    CAddAudioTrackResult result;
    if (drop->flavor == CDropData::kFilesFlavor) {
        // A copy, because expanding and filtering change the list and the drop's own should stay
        // as it came.
        std::vector<TFSSpec> files = drop->files;
        UDisc::ExpandAudioFSSpecList(files, true);
        files.erase(std::remove_if(files.begin(), files.end(), [](const TFSSpec& f) { return f.IsInvisible(); }),
                    files.end());
        // Counted after expansion and without invisible files, so the message about all being
        // rejected compares rejects with the files really tried.
        result.AddAttempts(long(files.size()));
        DoAddTFSSpecList(files, drop->position, &result);
    } else if (drop->flavor == kGyreFlavor || drop->flavor == kVerisaFlavor) {
        result.AddAttempts(drop->data.GetNumItems());
        DoAddItemList(&drop->data, drop->flavor, drop->position);
    }
    DisplayAddAudioTrackResults(result);
}

void CZ5UIControllerAudio::DoAddTFSSpecList(std::vector<TFSSpec>& files, long row, CAddAudioTrackResult* result) {
    if (files.empty()) return;
    CDisc* disc = GetDisc();
    if (!disc) return;
    if (gACurs) gACurs->StartSpinning(kAddCursorPeriod);
    StSelectionChanging changing(*this);
    // A row past the end means append: DoAddFiles passes LONG_MAX, which on a disc of 12 tracks
    // becomes row 12, and so track 13.
    row = std::clamp<long>(row, 0, disc->GetNumTracks());
    CXAudioTrackList* list = GetTrackList();
    if (list) {
        if (list->GetRowCount() == 0) list->Refresh();
        list->Prepare();
        // The old selection is cleared so that afterwards just the added tracks are selected.
        list->DeselectAll(true);
    }
    // The files go in by sorted order, not in the order they were dropped or chosen.
    UFSSpec::SortTFSSpecs(files);
    try {
        for (const TFSSpec& file : files) {
            // Tested before each file, so a long list fills the disc up to the limit and then
            // stops with one message. The files left over are not counted as rejects.
            if (disc->GetNumTracks() > kMostTracksBeforeAdding) {
                SysBeep(1);
                UMessenger::PostMessage(kDocumentStrings, kTooManyTracksItem);
                break;
            }
            long added = 0;
            // A file that yields no track leaves row unchanged, and the next file takes the place
            // it would have had.
            if (!UDisc::AddAudioTrack(disc, file, row + 1, &added, result) || added <= 0) continue;
            if (list) {
                // One file can bring several tracks. With row 3 and two added, rows 3 and 4 are
                // selected and the next file goes in at row 5, as track 6.
                for (long n = 0; n < added; ++n)
                    list->SelectCell(Point{short(row + n), 0}, true, true);
            }
            row += added;
            MarkSummaryDirty();
            UpdateSummary();
            UpdateWindows();
        }
    } catch (...) {
        // Tracks added before the failure stay on the disc. The cursor and the buttons are put
        // right before the exception goes on to the caller.
        CACurs::StopSpinning();
        AdjustButtons();
        throw;
    }
    CACurs::StopSpinning();
    AdjustButtons();
}

void CZ5UIControllerAudio::DoAddItemList(CArray* list, OSType flavor, long row) {
    CDisc* disc = GetDisc();
    if (!list || !disc) return;
    StAllocCanFail canFail;
    // Nothing reads this block. If the memory cannot be had, the allocation throws here, before
    // the selection or the disc has changed.
    auto reserve = std::make_unique<char[]>(kRegionReserve);
    StSelectionChanging changing(*this);
    row = std::clamp<long>(row, 0, disc->GetNumTracks());
    CXAudioTrackList* pane = GetTrackList();
    if (pane) pane->DeselectAll(true);
    // One buffer sized for a single element serves all items in turn; a negative element size
    // counts as 0.
    std::vector<UInt8> item(size_t(std::max<long>(list->GetElementSize(), 0)));
    // The array counts its items from 1, unlike the rows.
    for (long n = 1; n <= list->GetNumItems(); ++n) {
        if (disc->GetNumTracks() > kMostTracksBeforeAdding) {
            SysBeep(1);
            UMessenger::PostMessage(kDocumentStrings, kTooManyTracksItem);
            break;
        }
        list->GetArrayItem(item.data(), n);
        // The caller lets through just these two flavours, so whatever is not the first is treated
        // as the second.
        CCDDATrack* track = flavor == kVerisaFlavor
                                ? UDisc::AddVerisaDragFlavor(disc, item.data(), long(item.size()), row + 1)
                                : UDisc::AddGyreDragFlavor(disc, item.data(), long(item.size()), row + 1);
        // An item that gives no track is passed over without moving row; one that does takes
        // exactly one row.
        if (!track) continue;
        if (pane) pane->SelectCell(Point{short(row), 0}, true, true);
        ++row;
        MarkSummaryDirty();
        UpdateSummary();
    }
    AdjustButtons();
}

void CZ5UIControllerAudio::DoAddFiles() {
    std::vector<TFSSpec> files;
    // A cancelled dialog ends the command before anything is changed or counted.
    if (!UNavigation::AskChooseAnyFiles(files, nullptr, kAddFilesFlags, nullptr, nullptr, kMostFilesChosen)) return;
    CAddAudioTrackResult result;
    result.AddAttempts(long(files.size()));
    DoAddTFSSpecList(files, LONG_MAX, &result);
    DisplayAddAudioTrackResults(result);
}

// A single reject is named, and this case is tested first, so one file out of one is named too.
// Five out of five get the message for all, two out of five the one with the number 2. Without
// rejects nothing is said.
void CZ5UIControllerAudio::DisplayAddAudioTrackResults(const CAddAudioTrackResult& result) {
    auto rejected = long(result.GetRejects().size());
    if (rejected == 0) return;
    if (rejected == 1) {
        UMessenger::ParamText(TCFString(), result.GetRejects().front().file.GetName(), TCFString(), TCFString());
        UMessenger::PostMessage(kDiscMessages, kOneRejectedItem);
    } else if (rejected >= result.GetAttempts()) {
        UMessenger::PostMessage(kDiscMessages, kAllRejectedItem);
    } else {
        UMessenger::ParamText(TCFString(), TCFString::Int(SInt32(rejected)), TCFString(), TCFString());
        UMessenger::PostMessage(kDiscMessages, kSomeRejectedItem);
    }
}

// --- Removing, pauses, information

// The selection is taken from its end, so that the rows still to go keep
// their numbers.
void CZ5UIControllerAudio::DoRemoveTrack() {
    CXAudioTrackList* list = GetTrackList();
    CDisc* disc = GetDisc();
    // Does nothing during an inline edit, when the command may be meant for the text rather than
    // the row.
    if (!list || !disc || list->CountSelectedCells() == 0 || list->IsCurrentlyInlineEditing()) return;
    UpdateWindows();
    MarkSummaryDirty();
    for (short row = short(list->GetRowCount() - 1); row >= 0; --row) {
        if (!list->IsSelected(Point{row, 0})) continue;
        // Playing is stopped only if the track being removed is the one heard; removing others
        // leaves it running.
        if (fPlayer && fPlayer->IsPlaying() && GetPlayerTrackNumber() == row + 1) StopPlaying();
        // A paused or stopped player can still point to this track, so the pointer is cleared
        // before DisposeTrack takes the track away.
        if (fPlayer && fPlayer->GetTrack() == disc->NthTrack(short(row + 1))) fPlayer->SetTrack(nullptr);
        list->DeselectCell(Point{row, 0}, false);
        disc->DisposeTrack(short(row + 1));
    }
    list->DeselectAll(true);
    // A list whose rows all fit ends at its top.
    short width = 0, height = 0;
    list->GetLengths(&width, &height);
    if (list->GetRowCount() * CXAudioTrackList::kRowHeight <= height) {
        LongPt origin{0, 0};
        list->ScrollTo(&origin, true);
    }
    list->Refresh();
    AdjustButtons();
}

void CZ5UIControllerAudio::DoSetPause(long pause) {
    // Shorter values are raised to kShortestPause, so the tracks never get less from here. The
    // same pause goes to each selected track; with none selected there is only a beep.
    pause = std::max(pause, kShortestPause);
    CXAudioTrackList* list = GetTrackList();
    CDisc* disc = GetDisc();
    if (!list || !disc || list->CountSelectedCells() == 0) {
        SysBeep(1);
        return;
    }
    list->Refresh();
    MarkSummaryDirty();
    for (short row = 0; row < list->GetRowCount(); ++row)
        if (list->IsSelected(Point{row, 0}))
            if (CTrack* track = disc->NthTrack(short(row + 1))) track->SetTrackPause(pause);
}

void CZ5UIControllerAudio::DoTrackInfo(bool fromDoubleClick) {
    CDisc* disc = GetDisc();
    if (!disc) return;
    short first = FirstSelectedRow();
    // Opens at the first selected track, so row 2 gives track 3; without a selection it opens at
    // track 1.
    KavorAudioInfoDialog::DoKavorAudioInfoDialog(disc, short(first < 0 ? 1 : first + 1), GetTrackList(),
                                                 short(fromDoubleClick ? 2 : 1), GetDoc()->GetWindow());
    if (CZ5AudioPane* pane = GetZ5AudioPane()) pane->UpdateTitleBar(true);
}

// --- CD titles

bool CZ5UIControllerAudio::CDDBValid() {
    CDisc* disc = GetDisc();
    if (!disc) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i)
        if (UDisc::TrackDataIsOnAudioCD(disc->NthTrack(i))) return true;
    return false;
}

// Every audio CD the tracks come from is asked about; a failure ends the
// asking, keeping what came before it.
void CZ5UIControllerAudio::DoCDDB() {
    CDisc* disc = GetDisc();
    if (!disc || !CDDBValid()) return;
    UpdateWindows();
    MarkSummaryDirty();
    std::vector<unsigned long> discs;
    bool allFromCDs = true;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        // Collects each disc once, in track order, with 0 standing for a track without a disc. For
        // IDs 7, 7, 0, 9 the list is 7, 9 and allFromCDs ends up false.
        unsigned long id = disc->NthTrack(i)->GetTrackData()->GetDiscID();
        allFromCDs = allFromCDs && id != 0;
        if (id != 0 && std::find(discs.begin(), discs.end(), id) == discs.end()) discs.push_back(id);
    }
    for (unsigned long id : discs)
        if (UTitlePool::GetTitlesFromCDDB(id, disc->GetTocList()) != 0) break;
    // Runs after a failed lookup too, so titles fetched from earlier CDs still reach their tracks.
    UDisc::UpdateTrackTitles(disc);
    RefreshTrackList();
    // The disc takes over a CD's title and performer only when all its tracks come from that one
    // CD and titles for it exist. A compilation keeps its own.
    if (!allFromCDs || discs.size() != 1 || !UTitlePool::HasCustomTitles(discs.front())) return;
    disc->SetCDTextInfo(0, kCDTextTitle, UTitlePool::GetDiscTitle(discs.front()));
    disc->SetCDTextInfo(0, kCDTextPerformer, UTitlePool::GetDiscArtist(discs.front()));
    if (CZ5AudioPane* pane = GetZ5AudioPane()) pane->UpdateTitleBar(true);
}

// Only a whole CD, track for track, titled by the user and with its
// performer named, goes to the database.
bool CZ5UIControllerAudio::CDDBSubmitValid() {
    CDisc* disc = GetDisc();
    if (!disc || disc->GetNumTracks() < 1) return false;
    // The first track sets the disc ID that the rest must share; 0 means it does not come from an
    // identified CD.
    unsigned long id = disc->NthTrack(1)->GetTrackData()->GetDiscID();
    if (id == 0) return false;
    for (short i = 1; i <= disc->GetNumTracks(); ++i) {
        CTrackData* content = disc->NthTrack(i)->GetTrackData();
        if (content->GetDiscID() != id) return false;
        auto* segment = dynamic_cast<CDataAudioDiscSegment*>(content);
        // The tracks must stand in the CD's own order: its track 3 in second place fails. Content
        // of another class passes on its disc ID alone.
        if (segment && segment->GetTrackNum() != i) return false;
    }
    // Catches a CD whose last tracks are missing, which the loop cannot notice: 11 tracks of a CD
    // with 12 fail. If the pool has no table of contents for the ID, this check is left out.
    if (CTOC* toc = UCDDriverPool::TOCFromDiscID(id))
        if (toc->NumAudioTracksInSession(1) != disc->GetNumTracks()) return false;
    return UTitlePool::HasCustomTitles(id) && !disc->GetCDTextInfo(0, kCDTextPerformer).IsEmpty();
}

// The check is repeated here because the line below relies on a disc with a first track that has
// content.
void CZ5UIControllerAudio::DoCDDBSubmit() {
    if (!CDDBSubmitValid()) return;
    UTitlePool::SubmitTitlesToCDDB(GetDisc()->NthTrack(1)->GetTrackData()->GetDiscID());
}
