#include "src/disc/CXADisc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/CTrackData.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

CXADisc::CXADisc() : CDisc(3, 5, false) {}

CXADisc::~CXADisc() = default;

short CXADisc::CountDataTracks() { return static_cast<short>(GetNumTracks() - GetNumAudioTracks()); }

bool CXADisc::FirstTrackDescribesImage() {
    if (GetNumTracks() < 1) return false;
    short type = NthTrack(1)->GetTrackType();
    return type >= 3 && type <= 5;
}

// The choice among several tracks of one file and the track list the user
// edits are not part of this program yet: a file becomes one track.
OSErr CXADisc::ChooseData(const TFSSpec* file, void* data) {
    if (!file) LException::Throw(paramErr);
    return AddXATrack(file, data);
}

// The XA image content is not part of this program yet.
CTrack* CXADisc::CreateNewDataTrack() { LException::Throw(paramErr); }

OSErr CXADisc::AddXATrack(const TFSSpec* file, void* data) {
    CTrack* track = CreateNewDataTrack();
    OSErr result;
    try {
        result = track->GetTrackData()->UseFSSpec(file, data);
    } catch (...) {
        delete track;
        throw;
    }
    AddTrack(track, static_cast<short>(CountDataTracks() + 1));
    return result;
}

void CXADisc::GetDescription(TCFString& title, TCFString& text) {
    short data = CountDataTracks();
    text = TCFString();
    if (data >= 2)
        text = UDataDiscText::Counted(data, UDataDiscText::kDataTracksItem);
    else if (data == 1 && FirstTrackDescribesImage())
        NthTrack(1)->GetDescription(text, title, nullptr);
    else if (data == 0)
        text = TCFString(UDataDiscText::kStrings, UDataDiscText::kNoDataItem);
    title = TCFString(UDataDiscText::kStrings, UDataDiscText::kXATitleItem);
    text += GetAudioTrackDescription();
}

void CXADisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
    short data = CountDataTracks();
    if (data >= 2)
        name = UDataDiscText::Counted(data, UDataDiscText::kDataTracksItem);
    else if (data == 1 && FirstTrackDescribesImage())
        NthTrack(1)->GetDescription(name, text, extra);
}

OSType CXADisc::GetImageFileType() { return 'GImg'; }
