// A movie asset of type 1: a movie the media framework plays, re-encoded for the disc.
#pragma once

#include "src/assets/model/KavorMediaAssetMovie.h"

class KavorMediaAssetVideo : public KavorMediaAssetMovie {
public:
    KavorMediaAssetVideo() : KavorMediaAssetMovie(kVideo) {}
    explicit KavorMediaAssetVideo(CKavorStream& stream) : KavorMediaAssetMovie(kVideo) { ReadMovieRecord(stream); }

    void InitializeWithFileInfo(CFileInfo& info) override;
};
