// The DVD path of the asset encoder: every movie of the list becomes the VOB
// of its own title set (chapters from its marks, a navigation pack in every
// VOBU) with its title information; the title-set builder then writes the
// menu and the information files. The result is the folder that holds the
// VIDEO_TS files.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/dvd/CDVDTitleInfo.h"

#include <vector>

class CMediaInformation;
class CProgressIndicator;
class KavorMediaAsset;
class KavorMediaAssetList;
class KavorMediaAssetMovie;

class UKavorMediaAssetEncoderDVD {
public:
    static constexpr int kMostChapters = 98;
    static constexpr SInt64 kTicksPerMinute = 5400000;

    // menuStyle: 0 blank (no on-disc menu), 1 sub-highlight, 2 main-highlight.
    static TFSSpec EncodeDVD(KavorMediaAssetList& list, CProgressIndicator* indicator, int menuStyle);
    static TFSSpec GetVobSpec(TFSSpec folder, int i);
    // The one door through which a movie becomes a title VOB: a source that
    // holds DVD-Video streams of the disc's TV format is taken as it is; any
    // other movie or MPEG file, or a trimmed one, is converted first.
    static void EncodeTitle(KavorMediaAsset& asset, const TFSSpec& vob, CMediaInformation& info, bool pal,
                            CProgressIndicator* indicator);
    // The asset's movie (its trimmed part) as a DVD program stream in the
    // converted-items folder; the caller removes it.
    static TFSSpec ConvertForDVD(KavorMediaAsset& asset, bool pal, CProgressIndicator* indicator);
    // A slide show, or a single picture, as a title of still cells shown for
    // the seconds between slides each.
    static void EncodeStillTitle(KavorMediaAsset& asset, const TFSSpec& vob, unsigned char pal, CDVDTitleInfo& title,
                                 CProgressIndicator* indicator);
    // Numbers the VOBUs' cells so that each chapter of the movie starts one.
    static void MarkChapters(const KavorMediaAssetMovie& movie, CMediaInformation& info);
    // Writes the navigation packs into the VOB's reserved sectors.
    static void WriteNavPacks(const TFSSpec& vob, CMediaInformation& info);

private:
    static void DoPass1DVD(KavorMediaAssetList& list, CProgressIndicator* indicator, const TFSSpec& folder, bool pal,
                           std::vector<CDVDTitleInfo>& titles);
    static bool SourceIsPAL(KavorMediaAssetList& list);
    static bool IsStillAsset(const KavorMediaAsset& asset);
    static bool IsTrimmed(const KavorMediaAsset& asset);
};
