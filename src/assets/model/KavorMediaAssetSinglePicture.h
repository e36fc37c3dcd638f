// A still picture shown on the disc as one menu or still item.
#pragma once

#include "src/assets/model/KavorMediaAsset.h"

class KavorMediaAssetSinglePicture : public KavorMediaAsset {
public:
    KavorMediaAssetSinglePicture() : KavorMediaAsset(kPicture) {}
    explicit KavorMediaAssetSinglePicture(CKavorStream& stream) : KavorMediaAsset(kPicture) { ReadRecord(stream); }

    void InitializeWithFileInfo(CFileInfo& info) override;
    void UpdatePreview() override;
    SInt64 GetEstimatedSize(const tAssetSystemEstimate& system) override;
};
