// Extracting the selected tracks to sound files. Reading a track needs the
// audio CD reading of the recording engine, which this program does not
// have: the command names what is missing and does nothing else.
#include "src/app/controllers/CZ5UIControllerAudio.h"

#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/CTrack.h"

#include <array>

namespace {
constexpr short kMissingExtractionItem = 31;
constexpr std::array<const char*, 16> kSoundSuffixes = {".ra",  ".ram", ".rm",  ".au",  ".aif", ".aiff",
                                                        ".aifc", ".qcp", ".wav", ".avi", ".asf", ".mov",
                                                        ".mp3", ".vob", ".mpg", ".mpeg"};

bool IsSoundSuffix(const TCFString& suffix) {
    for (const char* known : kSoundSuffixes)
        if (suffix.EqualString(TCFString(known), false, false)) return true;
    return false;
}
} // namespace

short CZ5UIControllerAudio::GetTracksToExtract(std::vector<short>& tracks) const {
    CXAudioTrackList* list = GetTrackList();
    if (!list || list->CountSelectedCells() == 0) return 0;
    short count = 0;
    for (short row = list->GetFirstSelection(); row <= list->GetLastSelection(); ++row) {
        if (!list->IsSelected(Point{row, 0})) continue;
        tracks.push_back(short(row + 1));
        ++count;
    }
    return count;
}

void CZ5UIControllerAudio::DoExtractAudio() {
    std::vector<short> tracks;
    if (GetTracksToExtract(tracks) == 0) return;
    RefuseMissing(kMissingExtractionItem);
}

TCFString ExtractedTrackName(CTrack* track) {
    TCFString name = track ? CTrack::TrackNameToFileName(track->GetTrackName()) : TCFString();
    TCFString suffix = name.Suffix();
    if (!suffix.IsEmpty() && IsSoundSuffix(suffix))
        name = name.Substring(0, name.Length() - suffix.Length());
    return name + TCFString(".aif");
}
