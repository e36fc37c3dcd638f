// What the two movie kinds share: chapter marks, a preview one second into
// the source and a size estimate from the trimmed duration.
#pragma once

#include "src/assets/model/KavorMediaAsset.h"

#include <vector>

class KavorMediaAssetMovie : public KavorMediaAsset {
public:
    void Save(CKavorStream& stream) override;
    SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) override;
    bool AssetSupportsThumbnailSlider() const override { return true; }
    void UpdatePreview() override;
    // A video movie opens the movie editor; the encoded streams go when the
    // kept range changed.
    void DoEdit() override;

    long GetSceneIndexCount() const { return long(fSceneTimes.size()); }
    SInt64 GetSceneIndexTime(long i) const { return fSceneTimes.at(size_t(i)); }
    void AddSceneIndexTime(SInt64 t) { fSceneTimes.push_back(t); }
    void DeleteSceneIndex(long i);
    void DeleteAllSceneIndexes() { fSceneTimes.clear(); }
    long GetChapterMinutes() const { return fChapterMinutes; }
    void SetChapterMinutes(long minutes) { fChapterMinutes = minutes; }
    // The trimmed duration in 90 kHz ticks: the whole source when the range
    // is not set.
    SInt64 GetPlayDuration() const;

protected:
    explicit KavorMediaAssetMovie(SInt32 type);
    void ReadMovieRecord(CKavorStream& stream);

private:
    std::vector<SInt64> fSceneTimes;
    long fChapterMinutes = 0;
};
