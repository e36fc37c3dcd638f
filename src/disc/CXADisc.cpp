#include "src/disc/CXADisc.h"

#include "base/MacErrors.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/disc/CTrackData.h"
#include "src/disc/CXATrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/TFSSpec.h"

#include <cstdint>

CXADisc::CXADisc() : CDisc(3, 5, false) {}

CXADisc::~CXADisc() = default;

short CXADisc::CountDataTracks() { return static_cast<short>(GetNumTracks() - GetNumAudioTracks()); }

bool CXADisc::FirstTrackDescribesImage() {
    if (GetNumTracks() < 1) return false;
    short type = NthTrack(1)->GetTrackType();
    return type >= 3 && type <= 5;
}

// A bin image or its sheet gives each of its data tracks, read from the
// image; any other file is one image. The track list the user edits is not part of this program yet.
OSErr CXADisc::ChooseData(const TFSSpec* file, void*) {
    if (!file) LException::Throw(paramErr);
    TFSSpec named(*file);
    CCueInfo cue;
    if (!CBinFile::IsValidBinOrCueFile(named, cue) || cue.GetNumTracks() == 0) return AddXATrack(file, nullptr);
    OSErr result = noErr;
    for (short i = 1; i <= cue.GetNumTracks(); ++i) {
        UInt8 mode = cue.GetTrackMode(i);
        if (mode == kBinModeMode1 || mode == kBinModeMode2)
            result = AddXATrack(&named, reinterpret_cast<void*>(std::intptr_t(i)));
    }
    return result;
}

CTrack* CXADisc::CreateNewDataTrack() { return new CXATrack(new CDataXAImage); }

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
