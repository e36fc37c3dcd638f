#include "src/disc/CDisc.h"

#include "base/MacErrors.h"
#include "src/foundation/system/CPreferences.h"
#include "src/disc/CDiscReference.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/kinds/UDiscSubType.h"
#include "src/foundation/collections/CArray.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/LException.h"

#include <cstring>

namespace {
constexpr short kDiscStrings = 215;
constexpr short kUntitledDiscItem = 16;
constexpr short kTrackCountStrings = 222;
} // namespace

TCFString CDisc::DefaultDiscName() { return TCFString(kDiscStrings, kUntitledDiscItem); }

CDisc::CDisc(short tocType, short discType, unsigned char canVerify)
    : fTracks(new CVoidPtrArray(3)), fTocType(tocType), fDiscType(discType), fCanVerify(canVerify != 0),
      fDiscName(DefaultDiscName()) {
    if (gPrefs) fMarkerSetting = static_cast<unsigned char>(gPrefs->GetMarkerSetting());
}

// The tables of contents go with the disc: no other disc takes them over.
CDisc::~CDisc() {
    delete fDiscReference;
    CDisc::DisposeTracks();
    delete fTracks;
    CDisc::DisposeTocList();
}

long CDisc::GetDiscSubtype() { return UDiscSubType::DefaultDiscSubType(GetDiscType()); }

Boolean CDisc::IsAudioDisc() {
    for (short i = 1; i <= GetNumTracks(); ++i)
        if (NthTrack(i)->GetTrackType() != CTrack::kCDDA) return false;
    return true;
}

short CDisc::GetNumTracks() { return static_cast<short>(fTracks->GetNumItems()); }

CTrack* CDisc::NthTrack(short index) { return static_cast<CTrack*>(fTracks->NthItem(index)); }

short CDisc::GetNumAudioTracks() {
    short count = 0;
    for (short i = 1; i <= GetNumTracks(); ++i)
        if (NthTrack(i)->GetTrackType() == CTrack::kCDDA) ++count;
    return count;
}

Boolean CDisc::AddTrack(CTrack* track, short index) {
    fChanged = true;
    short count = GetNumTracks();
    if (index < 1) index = 1;
    if (index > count + 1) index = count + 1;
    fTracks->InsertAt(track, index);
    return true;
}

CTrack* CDisc::RemoveTrack(short index) {
    CTrack* track = NthTrack(index);
    if (!track) return nullptr;
    fTracks->DeleteItem(index);
    fChanged = true;
    return track;
}

// Leased audio tracks belong to the disc they were borrowed from.
void CDisc::DisposeTrack(short index) {
    CTrack* track = RemoveTrack(index);
    if (!track) return;
    if (fTracksLeased && track->GetTrackType() == CTrack::kCDDA) return;
    delete track;
}

void CDisc::DisposeTracks() {
    for (short i = GetNumTracks(); i >= 1; --i)
        DisposeTrack(i);
    fDiscName = DefaultDiscName();
}

// The data track of a disc is always track 1.
OSErr CDisc::ChooseData(const TFSSpec* spec, void* data) {
    if (!IsAudioDisc()) return NthTrack(1)->GetTrackData()->UseFSSpec(spec, data);
    CTrack* track = CreateNewDataTrack();
    OSErr result;
    try {
        result = track->GetTrackData()->UseFSSpec(spec, nullptr);
    } catch (...) {
        delete track;
        throw;
    }
    if (GetNumTracks() >= 1 && NthTrack(1)->GetTrackType() != CTrack::kCDDA) DisposeTrack(1);
    AddTrack(track, 1);
    return result;
}

Boolean CDisc::RequiresFSSpec(const TFSSpec& spec) {
    for (short i = 1; i <= GetNumTracks(); ++i)
        if (NthTrack(i)->GetTrackData()->RequiresFSSpec(spec)) return true;
    return false;
}

CTrackData* CDisc::GetDataTrackData() {
    if (IsAudioDisc()) AddTrack(CreateNewDataTrack(), 1);
    return NthTrack(1)->GetTrackData();
}

void CDisc::SetDiscReference(CDiscReference* reference, bool append) {
    if (reference != fDiscReference) delete fDiscReference;
    fDiscReference = reference;
    fAppend = append;
}

CDiscReference* CDisc::GetDiscReference(bool& append) {
    append = fAppend;
    return fDiscReference;
}

Boolean CDisc::IsMode1SingleTrack() { return GetNumTracks() == 1 && NthTrack(1)->GetSectorSize() == 2048; }

Boolean CDisc::IsReadyToWrite() { return GetNumTracks() >= 1 && NthTrack(1)->GetNumSectors() > 0; }

Boolean CDisc::IsEmpty() {
    short count = GetNumTracks();
    return count == 0 || (count == 1 && NthTrack(1)->GetNumSectors() == 0);
}

Boolean CDisc::WasChanged(unsigned char whenEmpty) {
    if (IsEmpty()) return whenEmpty;
    if (fChanged) return true;
    for (short i = 1; i <= GetNumTracks(); ++i)
        if (NthTrack(i)->GetTrackData()->WasChanged()) return true;
    return false;
}

void CDisc::StealAudioTracks(CDisc* other) {
    for (short i = 1; i <= other->GetNumTracks(); ++i)
        if (other->NthTrack(i)->GetTrackType() == CTrack::kCDDA) AddTrack(other->NthTrack(i), 32000);
    other->RemoveAudioTracks();
}

void CDisc::LeaseAudioTracks(CDisc* other) {
    for (short i = 1; i <= other->GetNumTracks(); ++i)
        if (other->NthTrack(i)->GetTrackType() == CTrack::kCDDA) AddTrack(other->NthTrack(i), 32000);
    fTracksLeased = true;
}

void CDisc::RemoveAudioTracks() {
    for (short i = GetNumTracks(); i >= 1 && NthTrack(i)->GetTrackType() == CTrack::kCDDA; --i)
        RemoveTrack(i);
}

void CDisc::DisposeAudioTracks() {
    for (short i = GetNumTracks(); i >= 1 && NthTrack(i)->GetTrackType() == CTrack::kCDDA; --i)
        DisposeTrack(i);
}

void CDisc::SubtractTracks(CVoidPtrArray* keep, CVoidPtrArray* candidates) {
    for (long i = 1; i <= candidates->GetNumItems(); ++i) {
        void* track = candidates->NthItem(i);
        if (!keep->Includes(track)) delete static_cast<CTrack*>(track);
    }
}

void CDisc::DisposeTocList() {
    delete fTocList;
    fTocList = nullptr;
}

TCFString CDisc::GetName() {
    TCFString name, info;
    GetDataDescription(name, info, nullptr);
    if (name.IsEmpty()) return fDiscName;
    if (name.HasSuffix(TCFString(" CD")) || name.HasSuffix(TCFString("_CD"))) return name;
    return name + TCFString(" CD");
}

void CDisc::GetDescription(TCFString& title, TCFString& second) {
    title = TCFString();
    second = TCFString();
}

void CDisc::GetDataDescription(TCFString& name, TCFString& info, TCFString* extra) {
    name = TCFString();
    info = TCFString();
    if (extra) *extra = TCFString();
    if (GetNumTracks() >= 1 && NthTrack(1)->GetTrackType() != CTrack::kCDDA)
        NthTrack(1)->GetDescription(name, info, extra);
}

TCFString CDisc::GetAudioTrackDescription() {
    long count = GetNumAudioTracks();
    if (count == 0) return TCFString();
    return TCFString(kTrackCountStrings, 1) + TCFString::CFPrintf(TCFString("%d "), int(count)) +
           TCFString(kTrackCountStrings, count == 1 ? 5 : 4);
}

void CDisc::SetOffsets(unsigned short a, unsigned short b, unsigned short c) {
    for (short i = 1; i <= GetNumTracks(); ++i) {
        if (i == 1)
            NthTrack(i)->SetOffsets(b, c);
        else
            NthTrack(i)->SetOffsets(a, c);
    }
}

OSType CDisc::GetImageFileType() {
    if (IsAudioDisc()) return 'Sd2f';
    switch (GetOutputDiscType()) {
    case 1:
    case 13:
        return 'hImg';
    case 2:
        return 'iImg';
    case 3:
        return 'HImg';
    case 4:
    case 5:
    case 11:
    case 15:
    case 16:
    case 18:
    case 19:
        return 'GImg';
    case 6:
        return 'Sd2f';
    case 7:
        return 'CdIm';
    case 10:
        return 'DImg';
    case 14:
        return 'UImg';
    default:
        LException::Throw(paramErr);
    }
}

TCFString CDisc::GetImageFileName() {
    TCFString name, info;
    GetDataDescription(name, info, nullptr);
    return name;
}

Boolean CDisc::GetWriteCDText() { return fWriteCDText && IsAudioDisc() && gPrefs && gPrefs->GetWriteCDText(); }

short CDisc::GetCDWriteSpeed() { return gPrefs ? gPrefs->GetCDWriteSpeed() : 0; }

short CDisc::GetDVDWriteSpeed() { return gPrefs ? gPrefs->GetDVDWriteSpeed() : 0; }

Boolean CDisc::GetUseHQAudio() { return gPrefs && gPrefs->GetUseHighQualityAudio(); }

void CDisc::SetUPC(const unsigned char* upc) {
    if (upc[0] <= kMaxUPCLength) std::memcpy(fUPC, upc, size_t(upc[0]) + 1);
}

void CDisc::GetUPC(unsigned char* upc) { std::memcpy(upc, fUPC, size_t(fUPC[0]) + 1); }

void CDisc::GetDiscOptions(tDiscOptions* options) {
    if (!options) return;
    options->numCopies = fNumCopies;
    options->secondOption = fSecondOption;
}

void CDisc::SetDiscOptions(tDiscOptions* options) {
    if (!options) return;
    fNumCopies = options->numCopies;
    fSecondOption = options->secondOption;
}
