/*
 * Produces the still pictures of a paged menu, two for each item: one with it selected and one
 * with it also highlighted. GenerateMenuItems loads the theme, GenerateAMenu works out which items
 * share the page, and BuildPicture draws and writes it. The theme exists only during
 * GenerateMenuItems, so the other two methods depend on being called from there.
 */
#include "src/video/menus/CVideoMenuGenerator.h"

#include "src/assets/model/KavorMediaAssetList.h"
#include "src/foundation/core/LException.h"
#include "src/video/menus/CPSFile.h"
#include "src/video/menus/CVideoMenuPicture.h"

#include <algorithm>

namespace {
constexpr SInt32 kNoObject = 'nilP';
}

CVideoMenuGenerator::CVideoMenuGenerator(UVideoStills::EStillSettings setting, long placesPerPicture,
                                         const TCFString& title)
    : fPlaces(placesPerPicture), fSetting(setting), fTitle(title) {}

CVideoMenuGenerator::~CVideoMenuGenerator() = default;

std::vector<TFSSpec> CVideoMenuGenerator::GenerateMenuItems(KavorMediaAssetList& list, const TFSSpec& folder,
                                                            bool blackFiller) {
    fFolder = folder;
    fTheme.reset(UVideoStills::GetCurrentTheme(fMeasurements));
    if (!fTheme) LException::Throw(kNoObject);
    std::vector<TFSSpec> items;
    try {
        // With a black filler the last asset in the list gets no menu entry.
        const long n = list.GetNumberOfAssets() - (blackFiller ? 1 : 0);
        for (long i = 1; i <= n; ++i) {
            items.push_back(GenerateAMenu(list, i, false, blackFiller));
            items.push_back(GenerateAMenu(list, i, true, blackFiller));
        }
    } catch (...) {
        // The theme is dropped on failure too, so it never outlives the run.
        fTheme.reset();
        throw;
    }
    fTheme.reset();
    return items;
}

TFSSpec CVideoMenuGenerator::GenerateAMenu(KavorMediaAssetList& list, long i, bool highlighted, bool blackFiller) {
    const long c = fPlaces;
    const long n = list.GetNumberOfAssets() - (blackFiller ? 1 : 0);
    // Rounds down to the first item of the page. With 3 places and item 5 of 5, (5 + 2) / 3 - 1 =
    // 1 gives first 4 and last 5, with a left arrow and no right one.
    const long first = c * ((i + c - 1) / c - 1) + 1;
    const long last = std::min(first + c - 1, n);
    return BuildPicture(list, i, highlighted, first, last, i > c, last < n);
}

TFSSpec CVideoMenuGenerator::BuildPicture(KavorMediaAssetList& list, long selected, bool highlighted, long first,
                                          long last, bool hasPrevious, bool hasNext) {
    CVideoMenuPicture picture(fSetting, fPlaces);
    picture.StartPicture(&fMeasurements, fTheme.get());
    for (long b = first; b <= last; ++b) picture.AddAsset(b, list.GetNthAsset(b), b == selected, highlighted);
    if (hasPrevious) picture.AddLeftArrow();
    if (hasNext) picture.AddRightArrow();
    picture.DrawPictureTitle(fTitle);
    picture.StopPicture();
    return picture.DumpToFolder(fFolder);
}
