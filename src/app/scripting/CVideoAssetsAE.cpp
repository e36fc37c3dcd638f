/*
 * Answers a script's request for a video disc's assets with an Apple event list holding one record
 * per asset. GetAssetsDesc walks the asset list in order, and MakeRecord fills each record with
 * descriptions first, then file facts and chapter marks where the asset has them. Each value
 * passes through a temporary descriptor that is copied into its container and disposed of at once,
 * so the caller is left owning just the finished list.
 */
#include "src/app/scripting/CVideoAssetsAE.h"

#include "base/MacErrors.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetMovie.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/framework/scripting/CAppleEventObject.h"

#include <cstdio>
#include <string>

namespace {

const char* KindText(const KavorMediaAsset& asset) {
    switch (asset.GetAssetType()) {
    case KavorMediaAsset::kVideo:
        return "video";
    case KavorMediaAsset::kMPEG:
        return "mpeg";
    case KavorMediaAsset::kPicture:
        return "picture";
    case KavorMediaAsset::kSlideShow:
        return "slide show";
    // Every type other than the four above is reported as a camcorder asset, so a newly added type
    // needs its own case.
    default:
        return "camcorder";
    }
}

void PutText(AERecord* record, AEKeyword key, const TCFString& text) {
    AEDesc value;
    CAppleEventObject::CreateUnicodeStringDesc(text, &value);
    AEPutKeyDesc(record, key, &value);
    AEDisposeDesc(&value);
}

void PutLong(AERecord* record, AEKeyword key, long number) {
    AEDesc value;
    CAppleEventObject::CreateLongDesc(typeSInt32, number, &value);
    AEPutKeyDesc(record, key, &value);
    AEDisposeDesc(&value);
}

void PutFileFacts(AERecord* record, const CFileInfo& info) {
    long width = 0, height = 0;
    info.GetResolution(&width, &height);
    PutText(record, 'Dura', TCFString::Int(Int64(info.GetDuration())));
    PutLong(record, 'Widt', width);
    PutLong(record, 'Heig', height);
    char rate[32];
    // The rate is a 16.16 fixed-point number: 1638400 / 65536.0 is 25 and goes out as "25.000".
    std::snprintf(rate, sizeof rate, "%.3f", info.GetFrameRate() / 65536.0);
    PutText(record, 'FRat', TCFString(rate));
    // Sent as text because PutLong writes a typeSInt32, which ends at 2,147,483,647 bytes.
    PutText(record, 'Size', TCFString::Int(Int64(UFSSpec::GetLength(info.GetFSSpec(), false).Value())));
    PutText(record, 'Path', TCFString(info.GetFSSpec().GetPosixPath().c_str(), kCFStringEncodingUTF8));
}

// The chapter marks of a movie, as 90 kHz times separated by commas; only
// where there are any.
void PutChapters(AERecord* record, KavorMediaAsset& asset) {
    auto* movie = dynamic_cast<KavorMediaAssetMovie*>(&asset);
    if (!movie || movie->GetSceneIndexCount() == 0) return;
    std::string times;
    // Scene indexes count from 0, and the comma goes before each time but the first: 0 and 900000
    // (ten seconds) give "0,900000".
    for (long i = 0; i < movie->GetSceneIndexCount(); ++i)
        times += (i ? "," : "") + std::to_string(movie->GetSceneIndexTime(i));
    PutText(record, 'Chap', TCFString(times.c_str()));
}

void MakeRecord(KavorMediaAsset& asset, AEDesc* record) {
    // Passing true makes a keyed record, which AEPutKeyDesc needs; GetAssetsDesc passes false for
    // a plain list.
    AECreateList(nullptr, 0, true, record);
    PutText(record, 'kind', TCFString(KindText(asset)));
    PutText(record, 'pnam', asset.GetAssetDescription(1));
    PutText(record, 'Dsc1', asset.GetAssetDescription(2));
    PutText(record, 'Dsc2', asset.GetAssetDescription(3));
    PutLong(record, 'Itms', asset.GetNumberOfItems());
    // Without file information the duration, size, rate and path keys are absent, not empty.
    if (const CFileInfo* info = asset.GetFileInfo()) PutFileFacts(record, *info);
    PutChapters(record, asset);
}

} // namespace

void CVideoAssetsAE::GetAssetsDesc(CDisc* disc, AEDesc* result) {
    auto* video = dynamic_cast<CVideoDisc*>(disc);
    KavorMediaAssetList* assets = video ? video->GetAssets() : nullptr;
    // Covers a null disc as well as one of another kind, and throws before the result list is
    // created.
    if (!assets) LException::Throw(paramErr);
    AECreateList(nullptr, 0, false, result);
    for (long i = 1; i <= assets->GetNumberOfAssets(); ++i) {
        AEDesc record;
        MakeRecord(*assets->GetNthAsset(i), &record);
        // Index 0 appends, which keeps the records in asset order. The list takes a copy, so the
        // record is disposed of right after.
        AEPutDesc(result, 0, &record);
        AEDisposeDesc(&record);
    }
}
