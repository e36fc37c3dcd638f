/*
 * Holds the media assets of a video disc as track content, estimates the sectors they need and
 * stores them in a versioned record. Files arrive through UseFSSpec or AddFiles, which turn them
 * into assets at the end of fAssets or, for pictures, into one slideshow. GetNumSectors
 * recalculates only when the assets or the preferences have changed since the last estimate. Two
 * counters of fAssets are used: the change count drives that estimate, the content change count
 * tells whether the document needs saving.
 */
#include "src/disc/kinds/CDataMediaAssetList.h"

#include "base/MacErrors.h"
#include "src/app/CKavorPrefs.h"
#include "src/assets/model/CIDVDProject.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/UAssetRecord.h"
#include "src/assets/model/UKavorMediaAsset.h"
#include "src/disc/CKavorSaver.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CMemoryStream.h"

#include <memory>

namespace {

constexpr SInt32 kSilentStop = 1;
// The DVD video bit rates tried, the highest first, until the disc fits.
constexpr long kDVDRates[] = {8000000, 7000000, 6000000, 5500000, 5000000};

CKavorPrefs* Prefs() { return CKavorPrefs::Current(); }

} // namespace

CDataMediaAssetList::CDataMediaAssetList() { fSavedChanges = fAssets.GetContentChangeCount(); }

CDataMediaAssetList::~CDataMediaAssetList() {
    // Disposing from the end keeps the indexes of the remaining assets valid.
    for (long i = fAssets.GetNumberOfAssets(); i >= 1; --i) fAssets.DisposeAsset(i);
}

bool CDataMediaAssetList::IsDVD() {
    // Without preferences the format counts as 1; a number outside 1 to 3 is an error, not a CD.
    switch (Prefs() ? Prefs()->GetVideoFormat() : 1) {
    case 3:
        return true;
    case 1:
    case 2:
        return false;
    default:
        LException::Throw(paramErr);
    }
}

short CDataMediaAssetList::GetSectorSize() { return IsDVD() ? 2048 : 2352; }

tAssetSystemEstimate CDataMediaAssetList::GetCurrentSettings() {
    // Format 1 changes nothing below but addPhotos, so it relies on the structure's own defaults
    // for the rates and sizes.
    tAssetSystemEstimate s;
    CKavorPrefs* prefs = Prefs();
    const short video = prefs ? prefs->GetVideoFormat() : 1;
    s.addPhotos = prefs && prefs->GetAddPhotos();
    if (video == 2) {
        s.systemType = 2, s.videoBitRate = 2500000, s.audioBitRate = 224000, s.muxRate = 2788800;
        s.payloadBytes = 2324, s.stdBufferSize = 235520;
    } else if (video == 3) {
        const bool ac3 = prefs && prefs->GetAudioFormat() == 2;
        // Without AC-3 the audio is reckoned as 48000 * 2 * 16, that is 1536000 bits a second.
        s.systemType = 3, s.videoBitRate = 8000000, s.audioBitRate = ac3 ? 224000 : 48000 * 2 * 16;
        s.muxRate = 10080000, s.payloadBytes = 2048, s.stdBufferSize = 237568;
    }
    return s;
}

long CDataMediaAssetList::Capacity() const {
    CKavorPrefs* prefs = Prefs();
    if (!prefs) return 0;
    switch (prefs->GetFillIndicatorType()) {
    case 1:
        return prefs->GetFillIndicatorCDSectors();
    case 2:
        return prefs->GetFillIndicatorDVDSectors();
    default:
        return 0;
    }
}

long CDataMediaAssetList::GetNumSectors() {
    CKavorPrefs* prefs = Prefs();
    const long video = prefs ? prefs->GetVideoFormat() : 1;
    const long audio = prefs ? prefs->GetAudioFormat() : 1;
    const bool photos = prefs && prefs->GetAddPhotos();
    const long capacity = Capacity();
    if (fRememberedChanges != fAssets.GetChangeCount() || fVideoFormat != video || fAudioFormat != audio ||
        fAddPhotos != photos || fCapacity != capacity) {
        // The new values are stored before the calculation because CalculateNumSectors compares
        // its estimate with fCapacity.
        fRememberedChanges = fAssets.GetChangeCount();
        fVideoFormat = video, fAudioFormat = audio, fAddPhotos = photos, fCapacity = capacity;
        CalculateNumSectors();
    }
    return fSectors;
}

// A DVD takes the highest video bit rate at which its assets fit; a lower
// rate the user chose wins.
void CDataMediaAssetList::CalculateNumSectors() {
    fSectors = 0;
    tAssetSystemEstimate settings = GetCurrentSettings();
    long chosen = settings.videoBitRate;
    // The division drops a started sector: 10000000 bytes at 2048 a sector count as 4882.
    auto estimate = [&] { fSectors = long(UInt32(fAssets.GetEstimatedSize(settings) / settings.payloadBytes)); };
    if (settings.systemType == 3) {
        // If no rate fits, the loop ends with the lowest rate and its estimate, which then exceeds
        // the capacity. A capacity of 0, which Capacity answers without preferences or for other
        // indicator types, leads there for any list that needs sectors.
        for (long rate : kDVDRates) {
            chosen = rate;
            settings.videoBitRate = SInt32(rate);
            estimate();
            if (fSectors <= fCapacity) break;
        }
    } else {
        estimate();
    }
    fAssets.SetMaxVideoBitRate(chosen);
}

// A file that is no media is named in the refusal; the disc keeps what it
// held.
OSErr CDataMediaAssetList::UseFSSpec(const TFSSpec* spec, void*) {
    if (!spec) LException::Throw(paramErr);
    // Only a valid iDVD project is taken apart into its members; any other folder goes on to
    // AddFile like a file.
    if (spec->IsFolder() && CIDVDProject::IsValidIDVDProject(*spec)) AddProject(*spec);
    else AddFile(*spec);
    return noErr;
}

void CDataMediaAssetList::AddFiles(const std::vector<TFSSpec>& files) {
    std::unique_ptr<KavorMediaAssetSlideshow> pictures;
    long picturesAt = 0;
    // Gathers all still pictures of one call in a single slideshow, placed where the first picture
    // would have gone. Adding film A, picture 1, film B, picture 2 to an empty list notes position
    // 2 at picture 1; the insertion at the end pushes B to 3, giving A, slideshow, B.
    auto insertPictures = [&] {
        if (!pictures) return;
        pictures->SetAssetDescriptionsToDefaults();
        fAssets.InsertAsset(pictures.release(), picturesAt);
    };
    try {
        for (const TFSSpec& file : files) {
            if (file.IsFolder()) {
                UseFSSpec(&file, nullptr);
                continue;
            }
            CFileInfo info(file);
            // A file with both a picture and video is treated as video and becomes an asset of its
            // own.
            if (!info.HasPicture() || info.HasVideo()) {
                UseFSSpec(&file, nullptr);
                continue;
            }
            if (!pictures) {
                pictures = std::make_unique<KavorMediaAssetSlideshow>();
                picturesAt = fAssets.GetNumberOfAssets() + 1;
            }
            auto slide = std::make_unique<KavorMediaAssetSinglePicture>();
            slide->InitializeWithFileInfo(info);
            pictures->AddSlide(slide.release());
        }
    } catch (...) {
        // The pictures collected before the failing file are kept, like the other files already
        // added, and the error then goes on to the caller.
        insertPictures();
        throw;
    }
    insertPictures();
}

void CDataMediaAssetList::AddFile(const TFSSpec& file) {
    CFileInfo info(file);
    std::unique_ptr<KavorMediaAsset> asset;
    try {
        asset = UKavorMediaAsset::CreateMediaAsset(info);
    } catch (const LException& e) {
        // Code 1 stands for a file that gave no asset. It is turned into paramErr with a message
        // naming the file, the pair by which AddMember recognises a refusal.
        if (e.GetErrorCode() != kSilentStop) throw;
        LException::Throw(paramErr, TCFString(kMessages, kNotMediaItem).PlugParams(file.GetDisplayName()));
    }
    // Done while the asset still has its owner here, so a failing preview frees it and leaves the
    // list as it was.
    asset->UpdatePreview();
    fAssets.InsertAsset(asset.release(), KavorMediaAssetList::kAppend);
}

void CDataMediaAssetList::AddMember(const TFSSpec& member, std::vector<TCFString>& refused) {
    try {
        AddFile(member);
    } catch (const LException& e) {
        // Only a refusal that carries a message is collected; any other error ends the import of
        // the whole project.
        if (e.GetErrorCode() != paramErr || e.GetMessage().IsEmpty()) throw;
        refused.push_back(e.GetMessage());
    }
}

// The project's list ends at its first index without a file name; members
// that are folders are passed over.
void CDataMediaAssetList::AddProject(const TFSSpec& bundle) {
    CIDVDProject project(bundle);
    std::vector<TCFString> missing, refused;
    std::string path;
    for (long n = 1; n <= project.NumAssets() && project.GetNthAssetPath(n, path); ++n) {
        TFSSpec member;
        // A missing member is noted by the part of its path after the last slash. Without a slash,
        // npos + 1 wraps to 0 and the whole path is used.
        if (!project.GetNthAssetLocation(n, member) || !member.Exists())
            missing.push_back(TCFString(path.substr(path.find_last_of('/') + 1).c_str(), kCFStringEncodingUTF8));
        else if (!member.IsFolder())
            AddMember(member, refused);
    }
    // Messages wait until all members have been tried, so one bad member does not hold up the
    // rest.
    for (const TCFString& note : refused) {
        UMessenger::ParamText(note, TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kMissingItem);
    }
    for (const TCFString& name : missing) {
        UMessenger::ParamText(name, bundle.GetDisplayName(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kMissingMemberItem);
    }
}

Boolean CDataMediaAssetList::RequiresFSSpec(const TFSSpec& spec) {
    for (long i = 1; i <= fAssets.GetNumberOfAssets(); ++i) {
        CFileInfo* info = fAssets.GetNthAsset(i)->GetFileInfo();
        if (info && info->GetFSSpec() == spec) return true;
    }
    return false;
}

void CDataMediaAssetList::GetDescription(TCFString& name, TCFString& info, TCFString* extra) {
    name = fDescription;
    info = TCFString();
    if (extra) *extra = TCFString();
}

void CDataMediaAssetList::ReadChunk(CChunk*) { LException::Throw(paramErr); }

std::vector<UInt8> CDataMediaAssetList::SaveRecord() {
    CMemoryStream stream;
    stream.WriteUInt32(kRecordVersion);
    long saved = 0;
    // Camcorder assets are not saved. This test must match the one in the writing loop below,
    // because OpenRecord reads exactly as many assets as the count says.
    for (long i = 1; i <= fAssets.GetNumberOfAssets(); ++i) saved += fAssets.GetNthAsset(i)->IsCamcorderAsset() ? 0 : 1;
    stream.WriteUInt32(UInt32(saved));
    for (long i = 1; i <= fAssets.GetNumberOfAssets(); ++i)
        if (!fAssets.GetNthAsset(i)->IsCamcorderAsset()) fAssets.GetNthAsset(i)->Save(stream);
    UAssetRecord::WriteString(stream, fDescription);
    // OpenRecord reads these fields in the same order; passing through SInt32 on both sides
    // preserves negative values.
    stream.WriteUInt32(UInt32(SInt32(fSectors)));
    stream.WriteUInt32(UInt32(SInt32(fCapacity)));
    stream.WriteUInt32(UInt32(SInt32(fVideoFormat)));
    stream.WriteUInt32(UInt32(SInt32(fAudioFormat)));
    return stream.Bytes();
}

void CDataMediaAssetList::Save(CKavorSaver& saver, short track) {
    const std::vector<UInt8> bytes = SaveRecord();
    saver.SaveTrackConfiguration(track, bytes.data(), long(bytes.size()));
    // Comes after the saver has taken the record, so a save that throws leaves the document marked
    // as changed.
    RestoreChangedFlag(false);
}

std::vector<TCFString> CDataMediaAssetList::OpenRecord(const std::vector<UInt8>& bytes) {
    CMemoryStream stream(bytes);
    // The version leads the record so that the stream knows it before ReadAsset runs.
    stream.SetVersion(stream.ReadUInt32());
    const UInt32 count = stream.ReadUInt32();
    if (count > 100000) LException::Throw(paramErr);
    // Assets are read into a list of their own, so a damaged record that throws midway adds none
    // to fAssets.
    KavorMediaAssetList read;
    for (UInt32 i = 0; i < count; ++i) read.ReadAsset(stream);
    fDescription = UAssetRecord::ReadString(stream);
    fSectors = SInt32(stream.ReadUInt32());
    fCapacity = SInt32(stream.ReadUInt32());
    fVideoFormat = SInt32(stream.ReadUInt32());
    fAudioFormat = SInt32(stream.ReadUInt32());
    // Taking the first asset each time and appending it keeps the saved order.
    while (read.GetNumberOfAssets() > 0) {
        KavorMediaAsset* asset = read.RemoveAsset(1);
        asset->UpdatePreview();
        fAssets.InsertAsset(asset, KavorMediaAssetList::kAppend);
    }
    // A change count of -1 marks the saved estimate as stale, so the next GetNumSectors works it
    // out again from the opened assets.
    fRememberedChanges = -1;
    // Taken after the insertions, which would otherwise make a freshly opened document look
    // changed.
    fSavedChanges = fAssets.GetContentChangeCount();
    return read.GetMissingNotes();
}

// Items whose files vanished are named, one note each; the rest opens.
Boolean CDataMediaAssetList::Open(CKavorSaver& saver, short track) {
    std::vector<UInt8> bytes(size_t(saver.GetTrackConfigurationSize(track)));
    if (!bytes.empty()) saver.GetTrackConfiguration(track, bytes.data(), long(bytes.size()));
    for (const TCFString& note : OpenRecord(bytes)) {
        UMessenger::ParamText(note, TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessages, kMissingItem);
    }
    return true;
}

Boolean CDataMediaAssetList::WasChanged() { return fSavedChanges != fAssets.GetContentChangeCount(); }

void CDataMediaAssetList::RestoreChangedFlag(unsigned char changed) {
    // The -1 serves as a count the list is not expected to have, so WasChanged answers true until
    // the next save or open.
    fSavedChanges = changed ? -1 : fAssets.GetContentChangeCount();
}
