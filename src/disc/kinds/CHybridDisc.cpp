/*
 * Lets the Mac part and the ISO part of one hybrid volume be chosen separately while both live in
 * the single content of track 1. Both choices go through ChooseOnHybrid, which changes the present
 * content or brings in a new track. The descriptions read the two parts back and join them, and
 * the sector size of the volume settles the table of contents and whether a session may be
 * written.
 */
#include "src/disc/kinds/CHybridDisc.h"

#include "base/MacErrors.h"
#include "src/contents/hfs/CDataHybrid.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/foundation/core/LException.h"

namespace {

// The hybrid content of the disc's first track; null when there is none.
CDataHybrid* GetHybridData(CDisc& disc) {
    if (disc.GetNumTracks() < 1) return nullptr;
    return dynamic_cast<CDataHybrid*>(disc.NthTrack(1)->GetTrackData());
}

} // namespace

CHybridDisc::CHybridDisc() : CDisc(1, 3, true) {}

CHybridDisc::~CHybridDisc() = default;

bool CHybridDisc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CHybridDisc::GetTocType() { return IsXA() ? 3 : 1; }

CTrack* CHybridDisc::CreateNewDataTrack() { return new CXATrack(new CDataHybrid); }

// A Mode 1 hybrid volume is refused as a session; an XA volume or an audio disc is accepted.
Boolean CHybridDisc::CanWriteSession() { return IsXA() || IsAudioDisc(); }

void CHybridDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem,
                            UDataDiscText::kHybridTitleItem, title, text);
}

void CHybridDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    TCFString macText, isoName;
    // The Mac part's text is dropped and no extra is asked for, so text and extra come from the
    // ISO part alone.
    GetMacDescription(name, macText, nullptr);
    GetISODescription(isoName, text, extra);
    if (!name.IsEmpty()) name += TCFString("/");
    name += isoName;
}

void CHybridDisc::GetMacDescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
    if (CDataHybrid* hybrid = GetHybridData(*this)) hybrid->GetMacDescription(name, text, extra);
}

void CHybridDisc::GetISODescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
    CDataHybrid* hybrid = GetHybridData(*this);
    // Without a hybrid content the three strings stay empty and no sector mode is named.
    if (!hybrid) return;
    hybrid->GetISODescription(name, text, extra);
    text += UDataDiscText::Spaced(hybrid->GetSectorSize() > 2048 ? UDataDiscText::kMode2Item
                                                                 : UDataDiscText::kMode1Item);
}

// The first track's hybrid content, a new one in a new track when there is
// none; a new track replaces a data track in first place once the choice
// succeeded.
template <class Choose> static OSErr ChooseOnHybrid(CHybridDisc& disc, Choose choose) {
    CDataHybrid* hybrid = GetHybridData(disc);
    CTrack* track = nullptr;
    if (!hybrid) {
        track = disc.CreateNewDataTrack();
        // The cast is unchecked and relies on CreateNewDataTrack making a CDataHybrid; an override
        // has to keep to that.
        hybrid = static_cast<CDataHybrid*>(track->GetTrackData());
    }
    OSErr result;
    try {
        result = choose(*hybrid);
    } catch (...) {
        // The new track is not on the disc yet, so it is freed here and the disc's tracks stay as
        // they were. With an existing hybrid, track is null and the delete does nothing.
        delete track;
        throw;
    }
    if (track) {
        // Only a data track gives way. With two audio tracks on the disc the hybrid goes in front
        // and both stay, as tracks 2 and 3.
        if (disc.GetNumTracks() >= 1 && disc.NthTrack(1)->GetTrackType() != CTrack::kCDDA) disc.DisposeTrack(1);
        disc.AddTrack(track, 1);
    }
    return result;
}

OSErr CHybridDisc::ChooseMac() {
    return ChooseOnHybrid(*this, [](CDataHybrid& hybrid) {
        hybrid.SelectMacData();
        return OSErr(noErr);
    });
}

OSErr CHybridDisc::ChooseISO(TFSSpec* file, void*) {
    return ChooseOnHybrid(*this, [file](CDataHybrid& hybrid) {
        // A null file means that the ISO content is selected another way. Both returns must have
        // the type OSErr, as the lambda's return type is deduced from them.
        if (file) return hybrid.UseISOFSSpec(file, nullptr);
        hybrid.SelectISOData();
        return OSErr(noErr);
    });
}

Boolean CHybridDisc::IsReadyToWrite() {
    if (GetNumTracks() < 1) return false;
    // An audio disc needs no hybrid content; for it only the length of the first track counts.
    if (NthTrack(1)->GetTrackType() != CTrack::kCDDA) {
        CDataHybrid* hybrid = GetHybridData(*this);
        if (!hybrid || !hybrid->IsReadyToWrite()) return false;
    }
    return NthTrack(1)->GetNumSectors() != 0;
}

OSType CHybridDisc::GetImageFileType() { return 'HImg'; }
