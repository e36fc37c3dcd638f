// The DVD path of the asset encoder: every movie of the list becomes the
// stream of its own title set (chapters from its marks, a navigation pack in
// every VOBU), measured now and made again while the disc is written, with
// its title information; the title-set builder then writes the menu and the
// information files. The result is the folder that holds the VIDEO_TS files.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/dvd/CDVDTitleInfo.h"

#include <memory>
#include <vector>

class CDVDTitleStream;
class CMediaInformation;
class CProgressIndicator;
class KavorMediaAsset;
class KavorMediaAssetList;
class KavorMediaAssetMovie;

class UKavorMediaAssetEncoderDVD {
public:
    static constexpr int kMostChapters = 98;
    static constexpr SInt64 kTicksPerMinute = 5400000;
    // A VOB file of the volume ends at the first VOBU past this many sectors.
    static constexpr SInt64 kMostPieceSectors = 516096;
    // One per title: the movie's stream made during the write, or none for
    // a title of stills, whose VOB is a file in the folder.
    using TitleStreams = std::vector<std::shared_ptr<CDVDTitleStream>>;

    // menuStyle: 0 blank (no on-disc menu), 1 sub-highlight, 2 main-highlight.
    static TFSSpec EncodeDVD(KavorMediaAssetList& list, CProgressIndicator* indicator, int menuStyle,
                             TitleStreams& streams);
    static TFSSpec GetVobSpec(TFSSpec folder, int i);
    // The one door through which a movie becomes a title: a source that
    // holds DVD-Video streams of the disc's TV format is taken as it is; any
    // other movie or MPEG file, or a trimmed one, is converted first. Its
    // streams and navigation packs wait in the converted-items folder; info
    // gets one record per VOBU, numbered into the movie's chapters.
    static std::shared_ptr<CDVDTitleStream> EncodeTitle(KavorMediaAsset& asset, int title, CMediaInformation& info,
                                                        bool pal, CProgressIndicator* indicator);
    // The asset's movie (its trimmed part) as a DVD program stream in the
    // converted-items folder; the caller removes it.
    static TFSSpec ConvertForDVD(KavorMediaAsset& asset, bool pal, CProgressIndicator* indicator);
    // A slide show, or a single picture, as a title of still cells shown for
    // the seconds between slides each.
    static void EncodeStillTitle(KavorMediaAsset& asset, const TFSSpec& vob, unsigned char pal, CDVDTitleInfo& title,
                                 CProgressIndicator* indicator);
    // Numbers the VOBUs' cells so that each chapter of the movie starts one.
    static void MarkChapters(const KavorMediaAssetMovie& movie, CMediaInformation& info);
    // Writes the navigation packs of the records into a file, one a VOBU.
    static void WriteNavPacks(const TFSSpec& file, CMediaInformation& info);
    // The sectors at which the VOB's files start, then its length.
    static std::vector<SInt64> VOBPieces(CMediaInformation& info, SInt64 sectors);

private:
    static void DoPass1DVD(KavorMediaAssetList& list, CProgressIndicator* indicator, const TFSSpec& folder, bool pal,
                           std::vector<CDVDTitleInfo>& titles, TitleStreams& streams);
    static bool SourceIsPAL(KavorMediaAssetList& list);
    static bool IsStillAsset(const KavorMediaAsset& asset);
    static bool IsTrimmed(const KavorMediaAsset& asset);
};
