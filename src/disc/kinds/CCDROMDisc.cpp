/*
 * Turns a disc image file into tracks. ChooseData opens the image and routes it by kind: audio
 * images go to the application, video CD images to OpenVCDImage, the rest to OpenSingleTrackImage.
 * Both of those own the file from the call on, and they share fVideoCD, which tells the next image
 * whether the present tracks came from a video CD.
 */
#include "src/disc/kinds/CCDROMDisc.h"

#include "base/MacErrors.h"
#include "src/contents/image/CDataImage.h"
#include "src/contents/vcd/CDataVCDImage.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/disc/kinds/UDataDiscText.h"
#include "src/disc/images/UDiscImage.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/system/UEvents.h"
#include "src/framework/core/CApplication.h"

#include <memory>
#include <vector>

CCDROMDisc::CCDROMDisc() : CDisc(1, 4, true) {}

CCDROMDisc::~CCDROMDisc() = default;

bool CCDROMDisc::IsXA() { return UDataDiscText::FirstTrackIsXA(*this); }

short CCDROMDisc::GetTocType() { return IsXA() ? 3 : 1; }

OSErr CCDROMDisc::ChooseData(const TFSSpec* file, void*) {
    tDiscImageDescription description;
    std::unique_ptr<CBigFile> image(file ? UDiscImage::OpenDiscImage(*file, description)
                                         : UDiscImage::SelectDiscImage(description, false));
    const OSType kind = description.imageKind;
    if (kind == tDiscImageDescription::kAudioImage && !UEvents::OptionKeyIsDown()) {
        // The location is copied out first because the reset destroys the file object, and it does
        // so before the application opens the same file as a document.
        TFSSpec spec = image->GetFSSpec();
        image.reset();
        if (gApplication) gApplication->OpenDocument(spec);
        LException::Throw(kSilentErr);
    }
    // The number of MPEG tracks OpenVCDImage answers is no error.
    if (kind == tDiscImageDescription::kVideoCDImage || kind == tDiscImageDescription::kSuperVideoCDImage) {
        OpenVCDImage(image.release());
        return noErr;
    }
    OpenSingleTrackImage(image.release(), description);
    return noErr;
}

long CCDROMDisc::OpenVCDImage(CBigFile* file) {
    std::unique_ptr<CBigFile> owned(file);
    DisposeTracks();
    fVideoCD = false;
    long tracks = 0;
    try {
        auto* content = new CDataVCDImage;
        AddTrack(new CXATrack(content), 1);
        content->UseFile(owned.release());
        std::unique_ptr<CVoidPtrArray> list(content->GetAVTracks());
        std::vector<std::unique_ptr<CDataVCDImage>> parts;
        // All parts get an owner before the first is added, so a failing AddTrack frees those not
        // yet handed over.
        for (long i = 1; i <= list->GetNumItems(); ++i)
            parts.emplace_back(static_cast<CDataVCDImage*>(list->NthItem(i)));
        for (auto& part : parts)
            AddTrack(new CXATrack(part.release()), short(++tracks + 1));
    } catch (...) {
        DisposeTracks();
        throw;
    }
    // Set only once every track is in; after a failure the disc is empty and the flag stays false.
    fVideoCD = true;
    return tracks;
}

void CCDROMDisc::OpenSingleTrackImage(CBigFile* file, const tDiscImageDescription& description) {
    std::unique_ptr<CBigFile> owned(file);
    if (fVideoCD) {
        DisposeTracks();
        fVideoCD = false;
    }
    auto* content = new CDataImage;
    std::unique_ptr<CTrack> track(new CXATrack(content));
    content->UseImageFile(owned.release(), description);
    // The new track is complete by now, so an image that fails to load has not cost the disc these
    // tracks. With data, audio, audio, only the first goes and the new track takes its place.
    while (GetNumTracks() >= 1 && NthTrack(1)->GetTrackType() != CTrack::kCDDA)
        DisposeTrack(1);
    AddTrack(track.release(), 1);
}

CTrack* CCDROMDisc::CreateNewDataTrack() { return new CXATrack(new CDataImage); }

Boolean CCDROMDisc::CanVerify() {
    if (GetNumTracks() < 1 || NthTrack(1)->GetTrackType() == CTrack::kCDDA) return true;
    return NthTrack(1)->GetSectorSize() != 2352;
}

void CCDROMDisc::GetDescription(TCFString& title, TCFString& text) {
    UDataDiscText::Describe(*this, CTrack::kCDROM, UDataDiscText::kNoDataItem, UDataDiscText::kCDROMTitleItem, title,
                            text);
}

OSType CCDROMDisc::GetImageFileType() { return 'GImg'; }
