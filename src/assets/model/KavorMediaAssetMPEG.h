// A movie asset of type 2: an MPEG file, passed through where the disc allows.
#pragma once

#include "src/assets/model/KavorMediaAssetMovie.h"

class KavorMediaAssetMPEG : public KavorMediaAssetMovie {
public:
    KavorMediaAssetMPEG() : KavorMediaAssetMovie(kMPEG) {}
    explicit KavorMediaAssetMPEG(CKavorStream& stream) : KavorMediaAssetMovie(kMPEG) { ReadMovieRecord(stream); }

    void InitializeWithFileInfo(CFileInfo& info) override;
};
