// Extracting the selected tracks to AIFF files named after their titles,
// under a progress dialog; each file then takes the place of its track.
#include "src/app/controllers/CZ5UIControllerAudio.h"

#include "src/audio/extraction/UAudioExtractor.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CThreadSafeProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/framework/navigation/UNavigation.h"
#include "src/ui/progress/CProgressDLOG.h"

#include <array>

namespace {
constexpr short kSavePromptItem = 2, kProgressTitleItem = 3, kReplacingItem = 6, kFolderPromptItem = 21;
constexpr unsigned long kSaveFlags = 196, kFolderFlags = 4261;
constexpr unsigned long kRawSectorBytes = 2352, kSpareBytes = 200000;
// The entries carry their dot, so a match in IsSoundSuffix means that the suffix from
// TCFString::Suffix has its dot too, and cutting off its length leaves no trailing dot in the
// name.
constexpr std::array<const char*, 16> kSoundSuffixes = {".ra",  ".ram", ".rm",  ".au",  ".aif", ".aiff",
                                                        ".aifc", ".qcp", ".wav", ".avi", ".asf", ".mov",
                                                        ".mp3", ".vob", ".mpg", ".mpeg"};

bool IsSoundSuffix(const TCFString& suffix) {
    for (const char* known : kSoundSuffixes)
        if (suffix.EqualString(TCFString(known), false, false)) return true;
    return false;
}

// The buttons follow the disc as the extraction left it, however it ended.
class StAdjustButtons {
public:
    explicit StAdjustButtons(CZ5UIControllerAudio& controller) : fController(controller) {}
    ~StAdjustButtons() { fController.AdjustButtons(); }
    StAdjustButtons(const StAdjustButtons&) = delete;
    StAdjustButtons& operator=(const StAdjustButtons&) = delete;

private:
    CZ5UIControllerAudio& fController;
};
} // namespace

// Appends to the caller's vector without emptying it and returns how many it added. Rows count
// from 0 and tracks from 1: with rows 1 and 3 selected, it adds 2 and 4 and returns 2.
short CZ5UIControllerAudio::GetTracksToExtract(std::vector<short>& tracks) const {
    CXAudioTrackList* list = GetTrackList();
    if (!list || list->CountSelectedCells() == 0) return 0;
    short count = 0;
    // The span from first to last selected row can hold unselected rows, so each one is tested.
    // The numbers come out in ascending order.
    for (short row = list->GetFirstSelection(); row <= list->GetLastSelection(); ++row) {
        if (!list->IsSelected(Point{row, 0})) continue;
        tracks.push_back(short(row + 1));
        ++count;
    }
    return count;
}

// Cancelling either dialog fails with the silent code. Several tracks go
// into a chosen folder, each under a name not yet taken there: no file of
// the user's is replaced without a question.
void PickFile(TFSSpec& file, const TCFString& name, OSType type, bool several) {
    UMessenger::RequestInteraction(true, -2);
    CACurs::StopSpinning();
    if (!several) {
        TCFString prompt(UAudioExtractor::kStrings, kSavePromptItem);
        if (!UNavigation::AskSaveFile(prompt, name, type, file, nullptr, long(kSaveFlags))) Fail(kSilentErr);
        return;
    }
    TCFString prompt(UAudioExtractor::kStrings, kFolderPromptItem);
    TFSSpec folder;
    long folderID = 0;
    if (!UNavigation::AskChooseFolder(folder, folderID, kFolderFlags, &prompt)) Fail(kSilentErr);
    // This spec has a volume and a folder but no name yet; MakeUniqueTargetFSSpec supplies it. The
    // caller keeps the spec and so reuses the same folder for the tracks that follow.
    file = TFSSpec(folder.GetVolume(), (unsigned long)folderID);
    UAudioExtractor::MakeUniqueTargetFSSpec(file, name);
}

// All questions and the space check come before the first extraction, so a cancel or a full disk
// leaves the disc as it was. Later failures keep the tracks already replaced.
void CZ5UIControllerAudio::DoExtractAudio() {
    CDisc* disc = GetDisc();
    std::vector<short> tracks;
    if (!disc || GetTracksToExtract(tracks) == 0) return;
    TFSSpec file;
    PickFile(file, ExtractedTrackName(disc->NthTrack(tracks.front())), 'AIFF', tracks.size() != 1);
    unsigned long sectors = 0;
    for (short n : tracks) sectors += (unsigned long)disc->NthTrack(n)->GetNumSectors();
    TFSSpec replaced = file;
    // The need is worked out for all tracks together: 4500 sectors take 4500 * 2352 + 200000 =
    // 10784000 bytes. A file that is about to be overwritten is passed along as well; otherwise
    // that argument is null.
    UAudioExtractor::CheckVolumeFreeSpace(sectors * kRawSectorBytes + kSpareBytes,
                                          file.Exists() ? &replaced : nullptr, file.GetVolume());
    StopPlaying();
    StAllocCanFail canFail;
    // Declared before the dialog and the indicator, so it is destroyed after them: the buttons are
    // adjusted once the progress dialog is gone.
    StAdjustButtons adjust(*this);
    CProgressDLOG dialog;
    dialog.OpenForWorker(TCFString(UAudioExtractor::kStrings, kProgressTitleItem), long(sectors));
    CThreadSafeProgressIndicator indicator(&dialog);
    for (size_t i = 0; i < tracks.size(); ++i) {
        CTrack* track = disc->NthTrack(tracks[i]);
        // The first file got its name in PickFile, possibly typed by the user, so only the later
        // ones are named here.
        if (i > 0) UAudioExtractor::MakeUniqueTargetFSSpec(file, ExtractedTrackName(track));
        UAudioExtractor::ExtractTrack(track, file, &indicator);
        indicator.SetString(TCFString(UAudioExtractor::kStrings, kReplacingItem));
        // Each file goes in under the number its track had, which keeps the numbers still waiting
        // in the list valid.
        ReplaceExtractedTrack(file, tracks[i]);
        indicator.WaitUntilStringWasVisible();
    }
}

// The file stands where the track stood, with its pause; when it cannot be
// added the track goes back.
void CZ5UIControllerAudio::ReplaceExtractedTrack(const TFSSpec& file, short n) {
    CDisc* disc = GetDisc();
    StSelectionChanging changing(*this);
    // The removed track belongs to this method from here on: it must either go back into the disc
    // or be deleted, and the two failure branches below do the former.
    CTrack* old = disc->RemoveTrack(n);
    if (!old) return;
    CTrack* track = nullptr;
    try {
        track = UDisc::AddAudioTrack(disc, file, n, nullptr, nullptr);
    } catch (...) {
        disc->AddTrack(old, n);
        throw;
    }
    if (!track) {
        disc->AddTrack(old, n);
        Fail(kSilentErr);
    }
    track->SetTrackPause(old->GetTrackPause());
    // StopPlaying leaves the track set in the player, so the pointer has to be cleared before the
    // track is deleted. The pause is read from the old track before that, too.
    if (fPlayer && fPlayer->GetTrack() == old) fPlayer->SetTrack(nullptr);
    delete old;
    MarkSummaryDirty();
    RefreshTrackList();
}

// A known sound suffix is replaced and any other kept: "Song.mp3" becomes "Song.aif", "Intro.demo"
// becomes "Intro.demo.aif". A null track gives just ".aif".
TCFString ExtractedTrackName(CTrack* track) {
    TCFString name = track ? CTrack::TrackNameToFileName(track->GetTrackName()) : TCFString();
    TCFString suffix = name.Suffix();
    if (!suffix.IsEmpty() && IsSoundSuffix(suffix))
        name = name.Substring(0, name.Length() - suffix.Length());
    return name + TCFString(".aif");
}
