#include "src/disc/kinds/CXADisc.h"

#include "base/MacErrors.h"
#include "src/contents/bincue/CBinFile.h"
#include "src/contents/bincue/CCueInfo.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/contents/xa/CSelectXATracksDLOG.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/framework/core/CApplication.h"

#include <cstdint>
#include <memory>

CXADisc::CXADisc() : CDisc(3, 5, false) {}

CXADisc::~CXADisc() = default;

short CXADisc::CountDataTracks() {
    return static_cast<short>(GetNumTracks() - GetNumAudioTracks());
}

bool CXADisc::FirstTrackDescribesImage() {
    if (GetNumTracks() < 1) return false;
    short type = NthTrack(1)->GetTrackType();
    return type >= 3 && type <= 5;
}

// A bin image or its sheet gives each of its data tracks, read from the
// image; any other file is one image. Without a file the user makes up the
// data tracks in the track dialog.
OSErr CXADisc::ChooseData(const TFSSpec* file, void*) {
    if (!file) return ChooseTracks();
    TFSSpec named(*file);
    CCueInfo cue;
    if (!CBinFile::IsValidBinOrCueFile(named, cue) || cue.GetNumTracks() == 0)
        return AddXATrack(file, nullptr);
    OSErr result = noErr;
    for (short i = 1; i <= cue.GetNumTracks(); ++i) {
        UInt8 mode = cue.GetTrackMode(i);
        if (mode == kBinModeMode1 || mode == kBinModeMode2)
            result = AddXATrack(&named, reinterpret_cast<void*>(std::intptr_t(i)));
    }
    return result;
}

short CXADisc::CountLeadingDataTracks() {
    short count = 0;
    while (count < GetNumTracks() && NthTrack(short(count + 1))->GetTrackType() != CTrack::kCDDA)
        ++count;
    return count;
}

// The dialog edits a list of the leading data tracks while the disc keeps
// them; the disc takes the edited list only when the user confirms. Tracks
// added in the dialog and not kept go, and so, on confirming, do the disc's
// own tracks that the user removed.
OSErr CXADisc::ChooseTracks() {
    short leading = CountLeadingDataTracks();
    std::unique_ptr<CVoidPtrArray> edited(new CVoidPtrArray(3));
    for (short i = 1; i <= leading; ++i)
        edited->Add(NthTrack(i));
    std::unique_ptr<CVoidPtrArray> own(CopyList(edited.get()));
    bool confirmed = false;
    auto* dialog = new CSelectXATracksDLOG;
    try {
        dialog->ISelectXATracksDLOG(gApplication);
        confirmed = dialog->DoSelectXATracksDLOG(own.get(), edited.get());
    } catch (...) {
        delete dialog;
        SubtractTracks(own.get(), edited.get());
        throw;
    }
    delete dialog;
    if (!confirmed) {
        SubtractTracks(own.get(), edited.get());
        return noErr;
    }
    for (short i = leading; i >= 1; --i)
        RemoveTrack(i);
    SubtractTracks(edited.get(), own.get());
    for (long i = 1; i <= edited->GetNumItems(); ++i)
        AddTrack(static_cast<CTrack*>(edited->NthItem(i)), short(i));
    return noErr;
}

CTrack* CXADisc::CreateNewDataTrack() {
    return new CXATrack(new CDataXAImage);
}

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

OSType CXADisc::GetImageFileType() {
    return 'GImg';
}
