// Makes every asset of a video disc into what the disc kind carries before
// the disc is laid out. For a Video CD or Super Video CD: each movie's
// program stream (with its index for the search table) and each slide's
// segment item. The video disc calls it on the write's encoding step.
#pragma once

#include "src/foundation/files/TFSSpec.h"

class CFileInfo;
class CProgressIndicator;
class KavorMediaAsset;
class KavorMediaAssetList;
class KavorMediaAssetSlideshow;

class UKavorMediaAssetEncoder {
public:
    static constexpr long kSlideProgress = 100, kMovieProgress = 100;
    // The notes of the video disc messages.
    static constexpr short kNeedsConversionItem = 9, kMixedStandardsItem = 10, kStandardSwitchedItem = 11,
                           kEncodingItem = 12;

    static constexpr short kProgressDialogID = 7209;

    // The encoding of the list for the disc kind of the "video format"
    // preference; folder: for a DVD, the folder of its files. test: the
    // elementary streams of each conversion stay in the converted-items
    // folder under their temporary names.
    static void EncodeAssets(KavorMediaAssetList& list, CProgressIndicator* indicator, TFSSpec* folder, bool test);
    // The same under a progress dialog of its own.
    static void EncodeAssets(KavorMediaAssetList& list, bool test);
    static long PrepareAndGetMaxProgress(KavorMediaAssetList& list, bool test);
    static void EncodeVCD(KavorMediaAssetList& list, CProgressIndicator* indicator, bool test, bool unused);
    static void DoPass1VCD(KavorMediaAssetList& list, CProgressIndicator* indicator, long& progress, bool test);
    static void EncodeSlideshowForVCD(KavorMediaAssetSlideshow* show, CProgressIndicator* indicator, long& progress);
    // The one road of a movie into the disc's MPEG form. A source already in
    // that form (and not trimmed) is taken as it is; any other is converted
    // into the converted-items folder, its progress counted from progress on
    // within the movie's span. A source that cannot be converted is refused
    // with a note naming it; a cancel ends the conversion with nothing kept.
    static void EncodeMovieForDisc(KavorMediaAsset* movie, bool svcd, bool pal, CProgressIndicator* indicator = nullptr,
                                   long progress = 0, bool test = false);
    // The source's frames a second in thousandths: 25000, 29970.
    static SInt32 FrameRateMilli(const CFileInfo* info);
    // Whether the movie's source can go onto the disc kind as it is.
    static bool IsCompliant(KavorMediaAsset* movie, bool svcd, bool pal);
};
