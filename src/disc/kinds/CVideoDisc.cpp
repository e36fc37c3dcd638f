/*
 * Turns the user's list of media assets into the tracks of a DVD, SVCD or Video CD, and puts the
 * list back after the write. While the user edits, track 1 holds the list. PrepareToWrite checks
 * the limits, EncodeAndBuild encodes the assets and swaps the built tracks in, and DoneWriting
 * undoes the swap. In between, fSavedAssetTrack owns the list's track, and its being set marks the
 * disc as built. The video format is kept in the preferences, not in the disc, so a change there
 * alters the kind of disc at once.
 */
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
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/video/disc/UVideoDiscDVD.h"
#include "src/contents/vcd/CDataMPEG.h"
#include "src/disc/tracks/CTrack.h"
#include "src/video/disc/UEncodedItems.h"
#include "src/video/disc/UKavorMediaAssetEncoder.h"
#include "src/video/disc/VirtualAssetFileContents.h"
#include "src/video/disc/VirtualBigFile.h"
#include "src/video/vcd/CDataVCDWithMenu.h"
#include "src/video/menus/CVideoMenuPicture.h"
#include "src/assets/UKavorConvertedItems.h"
#include "src/assets/model/UKavorMediaAsset.h"
#include "src/media/analysis/CFileInfo.h"

#include <cstdio>
#include <memory>

namespace {

constexpr SInt32 kSilentStop = 1;
constexpr short kDiscNames = 215;
constexpr short kUntitledDVDItem = 21;
constexpr short kTooManyAssetsItem = 3;
constexpr short kTooManySlidesItem = 4;
constexpr short kTooManyVCDSlidesItem = 5;
constexpr short kEmptySlideshowItem = 15;
constexpr short kBlackItem = 7;
constexpr float kBlackSeconds = 5.0f;

short VideoFormat() {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    // Without preferences format 1 counts, which makes GetDiscSubtype answer 10.
    return prefs ? prefs->GetVideoFormat() : 1;
}

} // namespace

// The default name has the " DVD" that the subtype turns into " CD".
CVideoDisc::CVideoDisc() : CDisc(3, kVideoDiscType, true) {
    // The name has to be there before SetDiscSubtype, which exchanges the ending in it. The
    // changed flag is cleared last, so that this set-up does not make a new disc look edited.
    SetDiscName(TCFString(kDiscNames, kUntitledDVDItem));
    SetDiscSubtype(GetDiscSubtype());
    AppendAssetTrack();
    SetChanged(false);
}

CVideoDisc::~CVideoDisc() { delete fSavedAssetTrack; }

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
    // Subtypes 10 to 12 stand for formats 1 to 3: 12 is stored as 3, and GetDiscSubtype turns 3
    // back into 12. The value goes to the shared preferences, so it is not limited to this disc.
    if (CKavorPrefs* prefs = CKavorPrefs::Current()) prefs->SetVideoFormat(short(subtype - 9));
    // The ending to look for is the one that does not fit the new kind. Subtype 11 turns "Trip
    // DVD" into "Trip CD"; a name without the searched ending stays as it is.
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
    // After the build track 1 holds encoded content, so the list is reached through the saved
    // track. That keeps GetAssets and IsEmpty working during a write.
    if (fSavedAssetTrack) return dynamic_cast<CDataMediaAssetList*>(fSavedAssetTrack->GetTrackData());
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

long CVideoDisc::CalcDiscSize(bool withGaps, bool forNewSession) {
    // Once built, the disc has real tracks that the base class can add up. Before that there is
    // only the list's estimate, which takes no account of gaps or sessions.
    if (fSavedAssetTrack) return CDisc::CalcDiscSize(withGaps, forNewSession);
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
        // The first show that fails ends the check, and its name goes into param for the message.
        // The other limits concern the whole disc and leave param empty.
        if (asset->GetNumberOfItems() > kMostSlides || asset->GetNumberOfItems() == 0) {
            // A show without slides has nothing for a player to show.
            param = asset->GetAssetDescription(1);
            return asset->GetNumberOfItems() == 0 ? kEmptySlideshowItem : kTooManySlidesItem;
        }
        slides += asset->GetNumberOfItems();
    }
    // This limit is for the sum over all shows, so shows that each pass can still fail together; a
    // DVD has no such sum.
    if (!IsDVD() && slides > kMostVCDSlides) return kTooManyVCDSlidesItem;
    return 0;
}

// Limits of the disc's players are told as notes and end the write
// silently.
void CVideoDisc::PrepareToWrite() {
    TCFString param;
    if (const short item = CheckLimits(param)) {
        UMessenger::ParamText(param, TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(CDataMediaAssetList::kMessages, item);
        LException::Throw(kSilentStop);
    }
    CDisc::PrepareToWrite();
}

// Once per write: the copies of one write share the build.
void CVideoDisc::EncodeAndBuild(CProgressIndicator* indicator) {
    if (fSavedAssetTrack) return;
    if (IsDVD())
        EncodeAndBuildDVD(indicator);
    else
        EncodeAndBuildVCD(indicator);
    // These are the built tracks now, not the asset list, so it is their contents that get
    // prepared and described.
    for (short i = 1; i <= GetNumTracks(); ++i) {
        CTrackData* content = NthTrack(i)->GetTrackData();
        content->PrepareToWrite(indicator);
        content->CacheDescription();
    }
}

long CVideoDisc::TestEncoding() {
    KavorMediaAssetList& list = GetMediaAssetList().AssetList();
    // The encoder is given the list with the disc's present name, just as in a real build.
    list.SetName(GetDiscName());
    try {
        UKavorMediaAssetEncoder::EncodeAssets(list, true);
    } catch (...) {
        // Cleared on failure too, so that records of a broken test do not reach the next write.
        UEncodedItems::Clear();
        throw;
    }
    // Only a write's build reads what the encoder recorded for the items.
    UEncodedItems::Clear();
    return 0;
}

void CVideoDisc::EncodeAndBuildDVD(CProgressIndicator* indicator) {
    // The build comes before the swap. If it throws, the list is still in track 1 and
    // fSavedAssetTrack is still null, so the disc does not count as built.
    CTrack* built = UVideoDiscDVD::EncodeAndBuild(*this, indicator);
    fSavedAssetTrack = RemoveTrack(1);
    AddTrack(built, 32000);
}

void CVideoDisc::EncodeAndBuildVCD(CProgressIndicator* indicator) {
    KavorMediaAssetList& list = GetMediaAssetList().AssetList();
    list.SetName(GetDiscName());
    // The filler must be in the list before the encoder runs, because BuildVCD looks up an encoded
    // movie for each movie asset and throws when one is absent.
    AddFakeVideoTrack();
    const long total = UKavorMediaAssetEncoder::PrepareAndGetMaxProgress(list, false);
    if (indicator) {
        indicator->SetProgress(0);
        indicator->SetTotalToDo(total);
    }
    UKavorMediaAssetEncoder::EncodeAssets(list, indicator, nullptr, false);
    std::vector<CTrack*> built;
    BuildVCD(indicator, built);
    // As with the DVD, the list leaves the disc only after the whole build succeeded. The built
    // tracks then go on in the order in which BuildVCD made them.
    fSavedAssetTrack = RemoveTrack(1);
    for (CTrack* track : built) AddTrack(track, 32000);
    // BuildVCD puts the menu content first, so it is found in track 1. It is finalized last
    // because it is handed the disc, which by now holds all the movie tracks.
    auto* first = dynamic_cast<CDataVCD*>(NthTrack(1)->GetTrackData());
    if (!first) LException::Throw('nilP');
    first->FinalizeVCD(this);
}

void CVideoDisc::BuildVCD(CProgressIndicator*, std::vector<CTrack*>& tracks) {
    try {
        auto* content = new CDataVCDWithMenu(VideoFormat() == 2, fBlackFillerAdded);
        tracks.push_back(new CXATrack(content));
        content->SetDiscName(GetDiscName());
        KavorMediaAssetList& list = GetMediaAssetList().AssetList();
        for (long a = 1; a <= list.GetNumberOfAssets(); ++a) {
            KavorMediaAsset* asset = list.GetNthAsset(a);
            // Movies alone get tracks of their own, after the menu track and in list order. A list
            // of movie, slide show, movie gives three tracks: the menu, then the two movies.
            if (!asset->IsMovieAsset()) continue;
            const tEncodedMovie* movie = UEncodedItems::GetMovie(asset);
            if (!movie) LException::Throw('nilP');
            auto* mpeg = new CDataMPEG;
            tracks.push_back(new CXATrack(mpeg));
            // A movie with a converter is read through the asset itself; one without is read from
            // its encoded file. In both cases the recorded byte count gives the stream's length.
            VirtualFileContents* stream = movie->converter
                                              ? static_cast<VirtualFileContents*>(
                                                    new VirtualAssetFileContents(asset, Int64(movie->bytes), true, true))
                                              : new VirtualBigFile(movie->file);
            mpeg->UseVirtualFile(stream, asset->GetAssetDescription(1), Int64(movie->bytes),
                                 movie->pal);
        }
    } catch (...) {
        // The tracks are not on the disc yet, so they are freed here. The emptied vector leaves
        // the caller with no pointers to freed tracks.
        for (CTrack* track : tracks) delete track;
        tracks.clear();
        throw;
    }
}

void CVideoDisc::AddFakeVideoTrack() {
    KavorMediaAssetList* assets = GetAssets();
    if (!assets || assets->GetNumberOfMovieItems() > 0) return;
    MakeFakeVideoAsset(*assets);
    // Set only after the movie was inserted. If making it throws, the flag stays false and
    // RemoveFakeVideoTrack does not take away the user's own last asset.
    fBlackFillerAdded = true;
}

// The black movie is made once, in the converted-items folder, and used
// again while it is there.
void CVideoDisc::MakeFakeVideoAsset(KavorMediaAssetList& list) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    const bool pal = prefs && prefs->GetTVFormat() == 2, svcd = VideoFormat() == 2;
    char name[40];
    // The name carries both settings, so each combination has its own file: PAL with format 2
    // gives "BlackMovie.PAL.SVCD.mpg". The longest name has 24 characters and fits the buffer.
    std::snprintf(name, sizeof name, "BlackMovie.%s.%s.mpg", pal ? "PAL" : "NTSC", svcd ? "SVCD" : "VCD");
    const TFSSpec file = UKavorConvertedItems::GetItemSpec(TCFString(name), 0);
    if (!file.Exists()) {
        const auto setting = svcd ? (pal ? UVideoStills::kSVCDSlidePAL : UVideoStills::kSVCDSlideNTSC)
                                  : (pal ? UVideoStills::kVCDNormalPAL : UVideoStills::kVCDNormalNTSC);
        CVideoBlackTrackPicture picture(setting, kBlackSeconds);
        picture.DumpToFileAsMPEG(file, kBlackSeconds);
    }
    CFileInfo info(file);
    std::unique_ptr<KavorMediaAsset> asset = UKavorMediaAsset::CreateMediaAsset(info);
    asset->SetAssetDescription(1, TCFString(CDataMediaAssetList::kMessages, kBlackItem));
    asset->SetAssetDescription(2, TCFString());
    asset->SetAssetDescription(3, TCFString());
    // It has to go to the end, because RemoveFakeVideoTrack finds the filler only by its being the
    // last asset.
    list.InsertAsset(asset.release(), KavorMediaAssetList::kAppend);
}

void CVideoDisc::RemoveFakeVideoTrack() {
    if (!fBlackFillerAdded) return;
    fBlackFillerAdded = false;
    KavorMediaAssetList* assets = GetAssets();
    if (assets && assets->GetNumberOfAssets() > 0) assets->DisposeAsset(assets->GetNumberOfAssets());
}

void CVideoDisc::DoneWriting() {
    CDisc::DoneWriting();
    // This works whether or not the build finished: GetAssets finds the list in the saved track,
    // or in track 1 when encoding failed before the swap.
    RemoveFakeVideoTrack();
    if (fSavedAssetTrack) {
        // Going from the last track down keeps the numbers of the remaining ones valid while
        // tracks are removed.
        for (short i = GetNumTracks(); i >= 1; --i) DisposeTrack(i);
        AddTrack(fSavedAssetTrack, 32000);
        // The disc owns the track again. A pointer left here would make the destructor delete it a
        // second time and the next EncodeAndBuild return without building.
        fSavedAssetTrack = nullptr;
    }
    UEncodedItems::RemoveConverted();
    UEncodedItems::Clear();
}

void CVideoDisc::ImportMedia(CProgressIndicator* indicator) {
    KavorMediaAssetList* assets = GetAssets();
    if (!assets) return;
    for (long i = 1; i <= assets->GetNumberOfAssets(); ++i) {
        auto* camera = dynamic_cast<KavorMediaAssetCamera*>(assets->GetNthAsset(i));
        if (!camera) continue;
        // The camera asset must live until its conversion is over, so it is disposed of only
        // afterwards. The video then takes the same place in the list.
        std::unique_ptr<KavorMediaAssetVideo> video = camera->ConvertToVideo(indicator, false);
        assets->DisposeAsset(i);
        if (video) {
            InsertAsset(video.release(), i);
        } else {
            // With no video the following asset has moved into place i. Stepping back lets the
            // loop look at it: a camera dropped at 1 sets i to 0, and the next round starts at 1
            // again.
            --i;
        }
    }
}
