// Makes the asset that fits an analysed file.
#pragma once

#include <memory>

class CFileInfo;
class KavorMediaAsset;

class UKavorMediaAsset {
public:
    // A movie, an MPEG file, a picture or a folder of pictures; anything
    // else is named to the user and stops silently (code 1).
    static std::unique_ptr<KavorMediaAsset> CreateMediaAsset(CFileInfo& info);
};
