#include "src/disc/kinds/CVideoDisc.h"

#include "base/MacErrors.h"
#include "src/app/CKavorPrefs.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/dv/KavorMediaAssetCamera.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/disc/kinds/CDataMediaAssetList.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"

namespace {

constexpr SInt32 kSilentStop = 1;
constexpr short kDiscNames = 215;
constexpr short kUntitledDVDItem = 21;
constexpr short kTooManyAssetsItem = 3;
constexpr short kTooManySlidesItem = 4;
constexpr short kTooManyVCDSlidesItem = 5;
constexpr short kCannotWriteItem = 6;

short VideoFormat() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    return prefs ? prefs->GetVideoFormat() : 1;
}

TCFString Note(short item, const TCFString& param = TCFString()) {
    return TCFString(CDataMediaAssetList::kMessages, item).PlugParams(param);
}

} // namespace

// The default name has the " DVD" that the subtype turns into " CD".
CVideoDisc::CVideoDisc() : CDisc(3, kVideoDiscType, true) {
    SetDiscName(TCFString(kDiscNames, kUntitledDVDItem));
    SetDiscSubtype(GetDiscSubtype());
    AppendAssetTrack();
    SetChanged(false);
}

CVideoDisc::~CVideoDisc() = default;

void CVideoDisc::AppendAssetTrack() {
    auto* track = new CXATrack(new CDataMediaAssetList);
    AddTrack(track, 32000);
}

long CVideoDisc::GetDiscSubtype() {
    switch (VideoFormat()) {
    case 2:
        return 11;
    case 3:
        return 12;
    default:
        return 10;
    }
}

// The name follows the kind: " DVD" and " CD" take each other's place once.
void CVideoDisc::SetDiscSubtype(long subtype) {
    if (subtype < 10 || subtype > 12) LException::Throw(paramErr);
    if (CKavorPrefs* prefs = CKavorPrefs::Current()) prefs->SetVideoFormat(short(subtype - 9));
    const TCFString from(subtype == 12 ? " CD" : " DVD"), to(subtype == 12 ? " DVD" : " CD");
    const TCFString name = GetDiscName();
    const CFRange found = name.Find(from);
    if (found.location != kCFNotFound) SetDiscName(name.Replace(found, to));
}

// A fresh content: the list of the disc stays with its own track.
CTrack* CVideoDisc::CreateNewDataTrack() { return new CXATrack(new CDataMediaAssetList); }

OSType CVideoDisc::GetImageFileType() {
    switch (GetDiscSubtype()) {
    case 11:
        return 'SvIm';
    case 12:
        return 'DvIm';
    default:
        return 'CDIR';
    }
}

CDataMediaAssetList* CVideoDisc::PeekMediaAssetList() {
    if (GetNumTracks() < 1) return nullptr;
    return dynamic_cast<CDataMediaAssetList*>(NthTrack(1)->GetTrackData());
}

CDataMediaAssetList& CVideoDisc::GetMediaAssetList() {
    CDataMediaAssetList* list = PeekMediaAssetList();
    if (!list) LException::Throw(paramErr);
    return *list;
}

KavorMediaAssetList* CVideoDisc::GetAssets() {
    CDataMediaAssetList* list = PeekMediaAssetList();
    return list ? &list->AssetList() : nullptr;
}

bool CVideoDisc::HasAssets() { return PeekMediaAssetList() != nullptr; }

bool CVideoDisc::IsDVD() { return CDataMediaAssetList::IsDVD(); }

Boolean CVideoDisc::IsEmpty() {
    KavorMediaAssetList* assets = GetAssets();
    return !assets || assets->GetNumberOfAssets() == 0;
}

long CVideoDisc::CalcDiscSize(bool, bool) {
    CDataMediaAssetList* list = PeekMediaAssetList();
    return list ? list->GetNumSectors() : 0;
}

void CVideoDisc::InsertAsset(KavorMediaAsset* asset, long position) {
    GetMediaAssetList().AssetList().InsertAsset(asset, position);
}

// The document's record of track 1 always holds the asset list.
void CVideoDisc::OpenTrack(CKavorSaver& saver, short) {
    if (GetNumTracks() == 0) AppendAssetTrack();
    NthTrack(1)->GetTrackData()->Open(saver, 1);
}

short CVideoDisc::CheckLimits(TCFString& param) {
    KavorMediaAssetList* assets = GetAssets();
    if (!assets) return 0;
    if (assets->GetNumberOfAssets() > kMostAssets) return kTooManyAssetsItem;
    long slides = 0;
    for (long i = 1; i <= assets->GetNumberOfAssets(); ++i) {
        KavorMediaAsset* asset = assets->GetNthAsset(i);
        if (!asset->IsSlideShowAsset()) continue;
        if (asset->GetNumberOfItems() > kMostSlides) {
            param = asset->GetAssetDescription(1);
            return kTooManySlidesItem;
        }
        slides += asset->GetNumberOfItems();
    }
    if (!IsDVD() && slides > kMostVCDSlides) return kTooManyVCDSlidesItem;
    return 0;
}

// Limits of the disc's players are told as notes and end the write
// silently; a disc within them cannot be encoded by this program yet.
void CVideoDisc::PrepareToWrite() {
    TCFString param;
    if (const short item = CheckLimits(param)) {
        UMessenger::ParamText(param, TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(CDataMediaAssetList::kMessages, item);
        LException::Throw(kSilentStop);
    }
    LException::Throw(paramErr, Note(kCannotWriteItem));
}

void CVideoDisc::ImportMedia(CProgressIndicator* indicator) {
    KavorMediaAssetList* assets = GetAssets();
    if (!assets) return;
    for (long i = 1; i <= assets->GetNumberOfAssets(); ++i) {
        auto* camera = dynamic_cast<KavorMediaAssetCamera*>(assets->GetNthAsset(i));
        if (!camera) continue;
        std::unique_ptr<KavorMediaAssetVideo> video = camera->ConvertToVideo(indicator, false);
        assets->DisposeAsset(i);
        if (video) {
            InsertAsset(video.release(), i);
        } else {
            --i;
        }
    }
}
