/*
 * Builds media assets from two sources. A newly analysed file has its properties tested in a fixed
 * order, and the chosen asset is made empty and then initialised from the file info. A document
 * stream gives a type word first, and the matching constructor goes on reading from there. Both
 * ways hand the caller sole ownership.
 */
#include "src/assets/model/UKavorMediaAsset.h"

#include "base/MacErrors.h"
#include "src/assets/model/KavorMediaAssetMPEG.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/assets/model/KavorMediaAssetVideo.h"
#include "src/foundation/core/LException.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CKavorStream.h"

namespace {
const char* const kNotMediaText = "“^0” cannot be put on a video disc: it is no movie, picture or folder of pictures.";
constexpr SInt32 kSilentStop = 1;
} // namespace

std::unique_ptr<KavorMediaAsset> UKavorMediaAsset::CreateMediaAsset(CFileInfo& info) {
    std::unique_ptr<KavorMediaAsset> asset;
    // The order decides for a file with more than one property: one that has video as well as a
    // picture becomes a movie, and the MPEG question is put only to files with video.
    if (info.HasVideo()) {
        if (info.IsMPEG()) asset = std::make_unique<KavorMediaAssetMPEG>();
        else asset = std::make_unique<KavorMediaAssetVideo>();
    } else if (info.HasPicture()) {
        asset = std::make_unique<KavorMediaAssetSinglePicture>();
    } else if (info.GetFSSpec().IsFolder()) {
        asset = std::make_unique<KavorMediaAssetSlideshow>();
    } else {
        const TCFString note = TCFString(kNotMediaText, kCFStringEncodingUTF8).PlugParams(info.GetFSSpec().GetDisplayName());
        // Throw has to leave the function: asset is still null here, and the initialisation below
        // would dereference it.
        LException::Throw(kSilentStop, note);
    }
    asset->InitializeWithFileInfo(info);
    return asset;
}

// The type word chooses the kind; the kind reads the rest. Camcorder
// records are never written into a document, so they are refused here too.
std::unique_ptr<KavorMediaAsset> KavorMediaAsset::CreateFromStream(CKavorStream& stream) {
    switch (SInt32(stream.ReadUInt32())) {
    case kVideo:
        return std::make_unique<KavorMediaAssetVideo>(stream);
    case kMPEG:
        return std::make_unique<KavorMediaAssetMPEG>(stream);
    case kPicture:
        return std::make_unique<KavorMediaAssetSinglePicture>(stream);
    case kSlideShow:
        return std::make_unique<KavorMediaAssetSlideshow>(stream);
    default:
        LException::Throw(paramErr);
    }
}
