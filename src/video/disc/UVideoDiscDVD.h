// The DVD-Video side of the video disc's write: the assets encoded into a
// VIDEO_TS folder, then laid out as a UDF bridge volume with VIDEO_TS,
// AUDIO_TS and, as the preferences ask, the slide shows' photos and the
// document's DVD data.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/disc/UKavorMediaAssetEncoderDVD.h"

class CISOBuilder;
class CProgressIndicator;
class CTrack;
class CVideoDisc;
class KavorMediaAssetList;

class UVideoDiscDVD {
public:
    // The built track (the caller owns it).
    static CTrack* EncodeAndBuild(CVideoDisc& disc, CProgressIndicator* indicator);
    // The movies' VOB files come from their title streams; the other files
    // from the folder.
    static CTrack* BuildDVD(CVideoDisc& disc, const TFSSpec& folder,
                            const UKavorMediaAssetEncoderDVD::TitleStreams& streams);
    static void AddSlideshowPhotos(KavorMediaAssetList& list, CISOBuilder* builder);
    // True when data of another disc was adopted.
    static bool AddDataContent(CVideoDisc& disc, CISOBuilder* builder);
    static TCFString CreateUniqueISOBuilderName(CISOBuilder* builder, unsigned long directory, const TCFString& name);
    static TCFString VTSName(long title);
    static TCFString VTSBUPName(long title);
    static TCFString VOBName(long title, long file);
    // The "DVD menu style" of a disc with its on-disc menu (0, which means
    // none chosen yet, becomes 1 and is kept); 0 without the menu.
    static int MenuStyle();
};
