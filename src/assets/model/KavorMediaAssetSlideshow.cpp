#include "src/assets/model/KavorMediaAssetSlideshow.h"

#include "src/app/CKavorPrefs.h"
#include "src/assets/editors/CSlideshowDialog.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSinglePicture.h"
#include "src/assets/model/UAssetRecord.h"
#include "src/assets/model/UTimeConversion.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/analysis/CKavorStream.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The generated detail lines: "^0 " and the rest, so that a line still in
// its generated form can be told from one the user wrote.
const char* const kOneSlide = "^0 slide";
const char* const kSlides = "^0 slides";
const char* const kUntitled = "Slide Show";

// Four bytes for each UTF-16 unit is more than UTF-8 needs, and the extra byte holds the
// terminator that the returned string relies on.
std::string UTF8(const TCFString& text) {
    std::vector<char> buffer(size_t(text.Length()) * 4 + 1);
    text.UTF8(long(buffer.size()), buffer.data());
    return buffer.data();
}

} // namespace

KavorMediaAssetSlideshow::KavorMediaAssetSlideshow() : KavorMediaAsset(kSlideShow) {
    // The second argument is a slide number here, not a time: slide 1 is the key slide at first.
    SetPreview(nullptr, 1);
    if (CKavorPrefs* prefs = CKavorPrefs::Current()) fSeconds = prefs->GetSecondsBetweenSlides();
}

KavorMediaAssetSlideshow::KavorMediaAssetSlideshow(CKavorStream& stream) : KavorMediaAsset(kSlideShow) {
    ReadRecord(stream);
    // Same order as Save: base record, seconds, a flag, and the list only if the flag is set.
    fSeconds = SInt32(stream.ReadUInt32());
    if (UAssetRecord::ReadFlag(stream)) {
        fSlides = std::make_unique<KavorMediaAssetList>(stream);
        fSlides->SetOwnerAsset(this);
        UpdateAssetDescriptionsToDefaults();
    }
}

KavorMediaAssetSlideshow::~KavorMediaAssetSlideshow() { DisposeAssetList(); }

void KavorMediaAssetSlideshow::DisposeAssetList() {
    if (!fSlides) return;
    // Going from the last slide down keeps the remaining one-based numbers valid while slides are
    // removed.
    for (long i = fSlides->GetNumberOfAssets(); i >= 1; --i) fSlides->DisposeAsset(i);
    fSlides.reset();
}

// The pictures directly inside the folder, in name order; anything else
// there is passed over.
void KavorMediaAssetSlideshow::InitializeWithFileInfo(CFileInfo& folder) {
    SetFileInfo(&folder);
    fSlides = std::make_unique<KavorMediaAssetList>();
    fSlides->SetOwnerAsset(this);
    std::vector<std::string> names;
    std::error_code error;
    // With the error code, a folder that cannot be opened gives no entries instead of an
    // exception, and the show stays empty.
    for (const auto& entry : std::filesystem::directory_iterator(folder.GetFSSpec().GetPosixPath(), error))
        if (entry.is_regular_file(error)) names.push_back(entry.path().string());
    // The directory's own order is unspecified. The comparison is by bytes, so "10.jpg" comes
    // before "2.jpg".
    std::sort(names.begin(), names.end());
    for (const std::string& path : names) {
        CFileInfo info{TFSSpec(path.c_str())};
        if (!info.HasPicture() || info.HasVideo()) continue;
        auto slide = std::make_unique<KavorMediaAssetSinglePicture>();
        slide->InitializeWithFileInfo(info);
        // Inserted directly instead of through AddSlide, so that the preview and the change notice
        // come once, after the whole folder. The list takes over the slide from the unique_ptr.
        fSlides->InsertAsset(slide.release(), KavorMediaAssetList::kAppend);
    }
    SetAssetDescriptionsToDefaults();
    UpdatePreview();
}

KavorMediaAssetList& KavorMediaAssetSlideshow::SlideList() {
    if (!fSlides) {
        fSlides = std::make_unique<KavorMediaAssetList>();
        fSlides->SetOwnerAsset(this);
    }
    return *fSlides;
}

void KavorMediaAssetSlideshow::AddSlide(KavorMediaAsset* slide) {
    SlideList().InsertAsset(slide, KavorMediaAssetList::kAppend);
    UpdatePreview();
    AssetChanged();
}

KavorMediaAsset* KavorMediaAssetSlideshow::GetNthSlide(long n) const {
    return fSlides ? fSlides->GetNthAsset(n) : nullptr;
}

long KavorMediaAssetSlideshow::GetNumberOfItems() const { return fSlides ? fSlides->GetNumberOfAssets() : 0; }

void KavorMediaAssetSlideshow::SetKeySlide(long n) {
    // Stores the new key number and clears the old picture; with a number outside the list
    // UpdatePreview returns early and the preview stays empty.
    SetPreview(nullptr, n);
    UpdatePreview();
    AssetChanged();
}

void KavorMediaAssetSlideshow::SetSecondsBetweenSlides(long seconds) {
    if (seconds == fSeconds) return;
    fSeconds = seconds;
    AssetChanged();
    if (CKavorPrefs* prefs = CKavorPrefs::Current()) prefs->SetSecondsBetweenSlides(seconds);
}

void KavorMediaAssetSlideshow::DoEdit() {
    CSlideshowDialog::DoSlideshowDialog(*this);
    UpdateSlideshowDescriptionsIfApplicable();
}

void KavorMediaAssetSlideshow::UpdatePreview() {
    const long key = KeySlide();
    if (key < 1 || key > GetNumberOfItems()) return;
    KavorMediaAsset* slide = GetNthSlide(key);
    slide->UpdatePreview();
    CGImageRef picture = slide->GetPreview();
    // The key goes back in with the picture, since SetPreview replaces both and KeySlide reads the
    // number from there.
    SetPreview(picture, key);
    if (picture) CGImageRelease(picture);
}

TCFString KavorMediaAssetSlideshow::SlideCountText(long n) {
    // Zero takes the singular form too, "0 slide"; ParseSlideshowDescription applies the same n <=
    // 1 rule and must change with this one.
    return TCFString(n <= 1 ? kOneSlide : kSlides, kCFStringEncodingUTF8).PlugParams(TCFString::Int(n));
}

TCFString KavorMediaAssetSlideshow::RunningTimeText() const {
    const long total = GetNumberOfItems() * fSeconds;
    if (total < 0) return TCFString();
    HMSF time;
    // 90 slides of 5 seconds make 450, which splits into 0 hours, 7 minutes and 30 seconds.
    time.hours = UInt8(total / 3600), time.minutes = UInt8(total / 60 % 60), time.seconds = UInt8(total % 60);
    return UTimeConversion::HMSFToString(time, true, false);
}

void KavorMediaAssetSlideshow::SetAssetDescriptionsToDefaults() {
    SetDefaultQuietly(1, GetFileInfo() ? GetFileInfo()->GetFSSpec().GetDisplayName()
                                       : TCFString(kUntitled, kCFStringEncodingUTF8));
    SetDefaultQuietly(2, SlideCountText(GetNumberOfItems()));
    SetDefaultQuietly(3, RunningTimeText());
    AssetChanged();
}

TCFString KavorMediaAssetSlideshow::GetAssetDescription(long index) const {
    auto* self = const_cast<KavorMediaAssetSlideshow*>(this);
    if (index == 2) self->SetDefaultQuietly(2, SlideCountText(GetNumberOfItems()));
    if (index == 3) self->SetDefaultQuietly(3, RunningTimeText());
    return KavorMediaAsset::GetAssetDescription(index);
}

// True for "<digits> " followed by exactly the rest of the generated line
// for that number.
bool KavorMediaAssetSlideshow::ParseSlideshowDescription(const TCFString& text, long& n) {
    const std::string s = UTF8(text);
    size_t digits = 0;
    while (digits < s.size() && std::isdigit(static_cast<unsigned char>(s[digits]))) ++digits;
    n = 0;
    // At most nine digits are converted, which keeps n within 32 bits; longer runs are still
    // skipped as digits.
    for (size_t i = 0; i < digits && i < 9; ++i) n = n * 10 + (s[i] - '0');
    if (digits == 0 || digits >= s.size() || s[digits] != ' ') return false;
    const std::string message = n <= 1 ? kOneSlide : kSlides;
    if (message.size() <= 2 || message.compare(0, 3, "^0 ") != 0) return false;
    // For "12 slides", digits is 2 and n is 12, so "slides" is compared with the text after "^0 ".
    // "1 slides" fails, because 1 calls for "slide".
    return s.substr(digits + 1) == message.substr(3);
}

void KavorMediaAssetSlideshow::UpdateSlideshowDescriptionsIfApplicable() {
    long n = 0;
    if (ParseSlideshowDescription(GetAssetDescription(2), n)) {
        SetDefaultQuietly(2, SlideCountText(GetNumberOfItems()));
        SetDescriptionQuietly(2, SlideCountText(GetNumberOfItems()));
    }
    HMSF time;
    const TCFString third = GetAssetDescription(3);
    // An empty line or anything that reads as a time counts as generated and is replaced; other
    // text is the user's and stays.
    if (third.IsEmpty() || UTimeConversion::StringToHMSF(third, time)) {
        SetDefaultQuietly(3, RunningTimeText());
        SetDescriptionQuietly(3, RunningTimeText());
    }
}

SInt64 KavorMediaAssetSlideshow::GetEstimatedSize(const tAssetSystemEstimate& system) {
    return fSlides ? fSlides->GetEstimatedSize(system) : 0;
}

void KavorMediaAssetSlideshow::Save(CKavorStream& stream) {
    KavorMediaAsset::Save(stream);
    stream.WriteUInt32(UInt32(SInt32(fSeconds)));
    UAssetRecord::WriteFlag(stream, fSlides != nullptr);
    if (fSlides) fSlides->Save(stream);
}

std::vector<TCFString> KavorMediaAssetSlideshow::GetSlideMissingNotes() const {
    return fSlides ? fSlides->GetMissingNotes() : std::vector<TCFString>();
}
