// All pictures of a Video CD menu: for each item its page with the item
// chosen, plain and highlighted, as segment item files.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/menus/UVideoStills.h"

#include <memory>
#include <vector>

class CPSFile;
class KavorMediaAssetList;

class CVideoMenuGenerator {
public:
    CVideoMenuGenerator(UVideoStills::EStillSettings setting, long placesPerPicture, const TCFString& title);
    virtual ~CVideoMenuGenerator();

    // The item files in menu order (item 1 plain, item 1 highlighted, ...);
    // 'nilP' without a theme.
    virtual std::vector<TFSSpec> GenerateMenuItems(KavorMediaAssetList& list, const TFSSpec& folder,
                                                   bool blackFiller);
    virtual TFSSpec GenerateAMenu(KavorMediaAssetList& list, long item, bool highlighted, bool blackFiller);
    virtual TFSSpec BuildPicture(KavorMediaAssetList& list, long selected, bool highlighted, long first, long last,
                                 bool hasPrevious, bool hasNext);

private:
    long fPlaces;
    UVideoStills::EStillSettings fSetting;
    TFSSpec fFolder;
    TCFString fTitle;
    UVideoStills::tVideoMenuMeasurements fMeasurements{};
    std::unique_ptr<CPSFile> fTheme;
};
