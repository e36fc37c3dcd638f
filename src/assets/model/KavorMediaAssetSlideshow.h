// A slide show made from the pictures of one folder: it owns its slides and
// shows the key slide's picture.
#pragma once

#include "src/assets/model/KavorMediaAsset.h"

#include <memory>
#include <vector>

class KavorMediaAssetList;

class KavorMediaAssetSlideshow : public KavorMediaAsset {
public:
    static constexpr long kDefaultSecondsBetweenSlides = 5;

    KavorMediaAssetSlideshow();
    explicit KavorMediaAssetSlideshow(CKavorStream& stream);
    ~KavorMediaAssetSlideshow() override;

    void InitializeWithFileInfo(CFileInfo& folder) override;
    void Save(CKavorStream& stream) override;
    SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) override;
    bool AssetSupportsThumbnailSlider() const override { return true; }
    bool IsMovieAsset() const override { return false; }
    long GetNumberOfItems() const override;
    void SetAssetDescriptionsToDefaults() override;
    TCFString GetAssetDescription(long index) const override;
    void UpdatePreview() override;
    // The slide-show editor, then the generated descriptions follow the slides.
    void DoEdit() override;

    void AddSlide(KavorMediaAsset* slide);
    KavorMediaAsset* GetNthSlide(long n) const;
    // The slides, an empty list made for a show that has none yet.
    KavorMediaAssetList& SlideList();
    long KeySlide() const { return long(GetPreviewTime()); }
    void SetKeySlide(long n);
    long GetSecondsBetweenSlides() const { return fSeconds; }
    // Also the seconds the next slide show starts with.
    void SetSecondsBetweenSlides(long seconds);
    void UpdateSlideshowDescriptionsIfApplicable();
    // A slide or the list changed: so did the show.
    void SlidesChanged() { AssetChanged(); }

    // Slides whose files had vanished when the show was read back.
    std::vector<TCFString> GetSlideMissingNotes() const;

    static bool ParseSlideshowDescription(const TCFString& text, long& n);
    static TCFString SlideCountText(long n);

private:
    TCFString RunningTimeText() const;
    void DisposeAssetList();

    std::unique_ptr<KavorMediaAssetList> fSlides;
    long fSeconds = kDefaultSecondsBetweenSlides;
};
