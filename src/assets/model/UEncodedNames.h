// The names of an asset's encoded streams in the converted-items folder:
// the source's name, the encoding's settings and a hash of the source file,
// so that an encoding with the same settings is found again and all
// encodings of a source can be deleted together.
#pragma once

#include "src/assets/model/tAssetEncodingSettings.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/TCFString.h"

class KavorMediaAsset;

class UEncodedNames {
public:
    // 0 plain, 1 mixed picture sizes with subpictures, 2 with subpictures.
    enum Encoding { kPlain = 0, kMixedWithSubpictures = 1, kWithSubpictures = 2 };
    static constexpr long kBufferSize = 100;
    static constexpr long kLongestName = 255;

    // Empty for an unknown encoding.
    static TCFString GetEncodedVideoName(const TFSSpec& source, const tAssetEncodingSettings& settings, Encoding e);
    static TCFString GetEncodedAudioName(const TFSSpec& source, const tAssetEncodingSettings& settings);
    static long GetVideoNameBuffer(const TFSSpec& source, const tAssetEncodingSettings& settings, char* buffer,
                                   Encoding e);
    static long GetAudioNameBuffer(const TFSSpec& source, const tAssetEncodingSettings& settings, char* buffer);
    static TCFString AppendGeneratedName(const TCFString& name, const char* suffix, long suffixLength);
    // Shortened by at least excess characters, the cut marked by "_".
    static TCFString Truncate(const TCFString& text, long excess);
    static UInt16 HashFileID(const TFSSpec& file);
    static UInt32 GetFileID(const TFSSpec& file);
    static void DeleteEncodedFiles(const KavorMediaAsset& asset);
    static void DeleteEncodedFiles(const TCFString& videoBase, long videoHash, const TCFString& audioBase,
                                   long audioHash);
};
