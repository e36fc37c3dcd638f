// The video disc's assets as scripts read them: one record an asset with its
// kind, its three descriptions and what the analysis of its file found.
#pragma once

#include "appleevents/AEDataModel.h"

class CDisc;

class CVideoAssetsAE {
public:
    // -50 for a disc that is no video disc.
    static void GetAssetsDesc(CDisc* disc, AEDesc* result);
};
