#include "src/disc/CHybridDisc.h"

#include "base/MacErrors.h"
#include "src/disc/CTrack.h"
#include "src/disc/UDataDiscText.h"
#include "src/foundation/core/LException.h"

// The hybrid content, which holds both parts, is not part of this program
// yet: no track can hold one, so there are no parts to choose or describe.

CHybridDisc::CHybridDisc() : CDisc(1, 3, true) {}

CHybridDisc::~CHybridDisc() = default;

bool CHybridDisc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CHybridDisc::GetTocType() { return IsXA() ? 3 : 1; }

CTrack* CHybridDisc::CreateNewDataTrack() { LException::Throw(paramErr); }

Boolean CHybridDisc::CanWriteSession() { return IsXA() || IsAudioDisc(); }

void CHybridDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, UDataDiscText::kAnyData, UDataDiscText::kNoDataItem,
                            UDataDiscText::kHybridTitleItem, title, text);
}

void CHybridDisc::GetDataDescription(TCFString& name, TCFString& text, TCFString* extra) {
    TCFString macText, isoName;
    GetMacDescription(name, macText, nullptr);
    GetISODescription(isoName, text, extra);
    if (!name.IsEmpty()) name += TCFString("/");
    name += isoName;
}

void CHybridDisc::GetMacDescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
}

void CHybridDisc::GetISODescription(TCFString& name, TCFString& text, TCFString* extra) {
    name = TCFString();
    text = TCFString();
    if (extra) *extra = TCFString();
}

OSErr CHybridDisc::ChooseMac() { LException::Throw(paramErr); }

OSErr CHybridDisc::ChooseISO(TFSSpec*, void*) { LException::Throw(paramErr); }

// A data track that is not hybrid is never ready.
Boolean CHybridDisc::IsReadyToWrite() {
    if (GetNumTracks() < 1) return false;
    if (NthTrack(1)->GetTrackType() != CTrack::kCDDA) return false;
    return NthTrack(1)->GetNumSectors() != 0;
}

OSType CHybridDisc::GetImageFileType() { return 'HImg'; }
