/*
 * Keeps the table of still encodings and finds the menu theme. A search takes the regular files of
 * the themes folder in name order, opens each in turn and stops at the first that has the needed
 * layers and readable text sizes, which are measured in the same step. The path of that file is
 * kept for the life of the process, so a later call opens and measures it again without a search.
 * Setting another folder drops the kept path.
 */
#include "src/video/menus/UVideoStills.h"

#include "corefoundation/CFBundle.h"
#include "base/MacErrors.h"
#include "src/foundation/core/LException.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

const char* const kVideoLayerBackground = "background";
const char* const kVideoLayerFrame1 = "frame 1";
const char* const kVideoLayerFrame2 = "frame 2";
const char* const kVideoLayerFrame3 = "frame 3";
const char* const kVideoLayerFrame1Selected = "frame 1 selected";
const char* const kVideoLayerFrame2Selected = "frame 2 selected";
const char* const kVideoLayerFrame3Selected = "frame 3 selected";
const char* const kVideoLayerImage1 = "image 1";
const char* const kVideoLayerImage2 = "image 2";
const char* const kVideoLayerImage3 = "image 3";
const char* const kVideoLayerTitle = "title";
const char* const kVideoLayerText11 = "text 11";
const char* const kVideoLayerText12 = "text 12";
const char* const kVideoLayerText13 = "text 13";
const char* const kVideoLayerText21 = "text 21";
const char* const kVideoLayerText22 = "text 22";
const char* const kVideoLayerText23 = "text 23";
const char* const kVideoLayerText31 = "text 31";
const char* const kVideoLayerText32 = "text 32";
const char* const kVideoLayerText33 = "text 33";
const char* const kVideoLayerIndexText1 = "indextext 1";
const char* const kVideoLayerIndexText2 = "indextext 2";
const char* const kVideoLayerIndexText3 = "indextext 3";
const char* const kVideoLayerBackward = "backward";
const char* const kVideoLayerForward = "forward";
const char* const kVideoLayerBackwardSelected = "backward selected";
const char* const kVideoLayerForwardSelected = "forward selected";

// These arrays repeat the names above. IsValidTheme checks the single names but measures through
// the arrays, so a renamed layer has to be changed in both.
const char* const kVideoLayerImage[3] = {"image 1", "image 2", "image 3"};
const char* const kVideoLayerFrame[3] = {"frame 1", "frame 2", "frame 3"};
const char* const kVideoLayerFrameSelected[3] = {"frame 1 selected", "frame 2 selected", "frame 3 selected"};
const char* const kVideoLayerIndexText[3] = {"indextext 1", "indextext 2", "indextext 3"};
const char* const kVideoLayerText[9] = {"text 11", "text 12", "text 13", "text 21", "text 22",
                                        "text 23", "text 31", "text 32", "text 33"};

namespace {

// The rows stand in the order of EStillSettings, because Settings uses the enum value as the
// index. kSVCDMenuPAL, value 7, gives MPEG-2, PAL, 704 x 576.
constexpr UVideoStills::tSettings kSettings[] = {
    {0, 2, 1, 704, 480, 229376, 0xE2, 1856000, 1},  {1, 2, 2, 704, 576, 229376, 0xE2, 1856000, 1},
    {2, 2, 1, 352, 240, 47104, 0xE1, 1856000, 1},   {3, 2, 2, 352, 288, 47104, 0xE1, 1856000, 1},
    {4, 2, 1, 704, 480, 229376, 0x00, 1856000, 1},  {5, 2, 2, 704, 576, 229376, 0x00, 1856000, 1},
    {6, 3, 1, 704, 480, 235520, 0xE1, 2600000, 0},  {7, 3, 2, 704, 576, 235520, 0xE1, 2600000, 0},
    {8, 3, 1, 480, 480, 47104, 0xE1, 2600000, 0},   {9, 3, 2, 480, 576, 47104, 0xE1, 2600000, 0},
    {10, 3, 1, 720, 480, 237568, 0xE2, 9800000, 1}, {11, 3, 2, 720, 576, 237568, 0xE2, 9800000, 1},
};

// Has to name kThemeLayerCount layers: a shorter list would still compile and leave null names at
// its end.
const char* const kAllLayers[UVideoStills::kThemeLayerCount] = {
    kVideoLayerBackground, kVideoLayerFrame1, kVideoLayerFrame2, kVideoLayerFrame3, kVideoLayerFrame1Selected,
    kVideoLayerFrame2Selected, kVideoLayerFrame3Selected, kVideoLayerImage1, kVideoLayerImage2, kVideoLayerImage3,
    kVideoLayerTitle, kVideoLayerText11, kVideoLayerText12, kVideoLayerText13, kVideoLayerText21, kVideoLayerText22,
    kVideoLayerText23, kVideoLayerText31, kVideoLayerText32, kVideoLayerText33, kVideoLayerIndexText1,
    kVideoLayerIndexText2, kVideoLayerIndexText3, kVideoLayerBackward, kVideoLayerForward,
    kVideoLayerBackwardSelected, kVideoLayerForwardSelected};

// The file of the theme last found valid; empty at start.
TFSSpec& ThemeSpec() {
    static TFSSpec spec;
    return spec;
}

TFSSpec& ThemesFolder() {
    static TFSSpec folder;
    return folder;
}

// A folder that was set goes before the bundle's. An empty string means that there is nowhere to
// search.
std::string BundleThemesPath() {
    if (ThemesFolder().IsValid()) return ThemesFolder().GetPosixPath();
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle) return std::string();
    CFURLRef url = CFBundleCopyResourcesDirectoryURL(bundle);
    if (!url) return std::string();
    TFSSpec resources(url);
    // The Copy function hands over ownership of the URL, which is needed only until the file
    // specification is made.
    CFRelease(url);
    return resources.GetPosixPath() + "/Themes";
}

// Returns null for another kind of file, for one that cannot be opened and for one that fails as a
// theme, so one damaged file does not end the search. The caller owns the theme returned.
CPSFile* OpenIfValid(const TFSSpec& file, UVideoStills::tVideoMenuMeasurements& m) {
    if (!CPSFile::IsPSFile(file)) return nullptr;
    std::unique_ptr<CPSFile> theme;
    try {
        theme = std::make_unique<CPSFile>(file);
    } catch (...) {
        return nullptr;
    }
    if (!UVideoStills::IsValidTheme(*theme, m)) return nullptr;
    return theme.release();
}

// Moves the right edge out by a 72nd of the whole picture's width, not of the rectangle's. The
// division drops the remainder: a theme 704 pixels wide adds 9 pixels, one of 720 adds 10.
Rect WidenedRight(Rect r, long width) {
    r.right = short(r.right + width / 72);
    return r;
}

} // namespace

const UVideoStills::tSettings& UVideoStills::Settings(EStillSettings setting) {
    if (setting < 0 || setting > 11) LException::Throw(paramErr);
    return kSettings[setting];
}

void UVideoStills::ForgetTheme() { ThemeSpec() = TFSSpec(); }

void UVideoStills::SetThemesFolder(const TFSSpec& folder) {
    ThemesFolder() = folder;
    // A remembered theme is opened before any folder is looked at, so it would otherwise outlive
    // the change.
    ForgetTheme();
}

CPSFile* UVideoStills::GetCurrentTheme(tVideoMenuMeasurements& m) {
    if (ThemeSpec().IsValid()) return OpenIfValid(ThemeSpec(), m);
    const std::string folder = BundleThemesPath();
    if (folder.empty()) return nullptr;
    std::error_code error;
    std::vector<std::string> names;
    // With the error code passed in, a folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.is_regular_file(error)) names.push_back(entry.path().filename().string());
    // The directory yields its entries in no fixed order; sorting makes the same theme win each
    // time.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const TFSSpec file((folder + "/" + name).c_str());
        if (CPSFile* theme = OpenIfValid(file, m)) {
            ThemeSpec() = file;
            return theme;
        }
    }
    return nullptr;
}

bool UVideoStills::IsValidTheme(CPSFile& file, tVideoMenuMeasurements& m) {
    short indices[kThemeLayerCount];
    // Nothing is measured unless all the layers are there, and m is left untouched when one is
    // missing.
    if (!file.LayerNameListToLayerList(kThemeLayerCount, const_cast<const char**>(kAllLayers), indices)) return false;
    m = tVideoMenuMeasurements();
    m.frameRect = file.GetImageRect();
    for (int p = 0; p < 3; ++p) {
        m.imageRects[p] = file.GetLayerRect(kVideoLayerImage[p]);
        m.frameRects[p] = file.GetLayerRect(kVideoLayerFrame[p]);
        m.buttonRects[p] = file.GetLayerAlphaRect(kVideoLayerFrameSelected[p], kButtonAlpha);
    }
    m.backwardRect = file.GetLayerRect(kVideoLayerBackward);
    m.forwardRect = file.GetLayerRect(kVideoLayerForward);
    m.previousButtonRect = WidenedRight(file.GetLayerRect(kVideoLayerBackwardSelected), file.GetWidth());
    m.nextButtonRect = WidenedRight(file.GetLayerRect(kVideoLayerForwardSelected), file.GetWidth());
    bool all = file.GetTextLayerInfo(kVideoLayerTitle, m.titleText);
    // The call stands before the && so that it runs even after an earlier layer has failed; the
    // other way round, the remaining texts would stay unmeasured.
    for (int p = 0; p < 3; ++p) all = file.GetTextLayerInfo(kVideoLayerIndexText[p], m.indexTexts[p]) && all;
    for (int t = 0; t < 9; ++t) all = file.GetTextLayerInfo(kVideoLayerText[t], m.itemTexts[t]) && all;
    return all;
}
