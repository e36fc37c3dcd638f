// Movies of a video disc written out as DV stream files: the DV settings a
// movie takes, the room its file needs, the names of the files, and the
// conversion of one asset, of which nothing stays behind when it fails.
#pragma once

#include "src/foundation/core/Int64.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/media/streams/TMediaSettingsSystem.h"

class CProgressIndicator;
class KavorMediaAsset;

class UVideoExtractor {
public:
    // Items of the extraction's string list.
    static constexpr short kStrings = 8118;
    enum : short { kTitleItem = 1, kSavePromptItem = 2, kFolderPromptItem = 3, kNoRoomItem = 4, kCommandItem = 5,
                   kProgressItem = 7, kUnreadableItem = 8 };
    // The data of one second of DV (3.6 MiB), more than either standard
    // writes.
    static constexpr SInt64 kBytesPerSecond = 3774873;

    // 29.97 frames a second give NTSC and 25 PAL, whatever the preferred
    // standard; other rates keep it. The sound keeps 32 or 44.1 kHz, any
    // other rate becomes 48 kHz.
    static void GetMediaSettingsDV(const KavorMediaAsset* asset, MediaSettingsVideoStandard& standard,
                                   long& sampleRate);
    // The rate the DV file is written at: the movie's when the DV stream of
    // this platform carries it, else 48 kHz.
    static long GetWrittenSampleRate(const KavorMediaAsset* asset);
    // The kept range of the movie, in 90 kHz ticks.
    static SInt64 GetKeptDuration(const KavorMediaAsset* asset);
    static Int64 MeasureAssetBytesNeeded(const KavorMediaAsset* asset);
    // Tells the user and stops silently when the volume lacks the room;
    // a target that exists will be replaced, so its size counts as free.
    static void CheckVolumeFreeSpace(Int64 bytes, const TFSSpec* target, short volume);
    // The file name beside the target, numbered when it is taken.
    static void MakeUniqueTargetFSSpec(TFSSpec& target, const TCFString& name);
    // The movie's file name without its extension, with ".dv".
    static TCFString ExtractedAssetName(const KavorMediaAsset* asset);
    // Throws the conversion's failure, or the cancel's code; nothing new is
    // left at the target then, and a file that was there stays.
    static void ExtractAsset(const KavorMediaAsset* asset, const TFSSpec& target, CProgressIndicator* progress);

private:
    static Int64 FreeBytes(short volume);
};
