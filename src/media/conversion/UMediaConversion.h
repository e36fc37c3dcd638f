// The short road through a conversion: the preset of a target for a source,
// and one source converted into a stream file (Video CD, Super Video CD, DVD
// or DV) with all its passes. The stream is written under a temporary name
// beside the output and takes the output's name only when complete; a failure
// or a cancel leaves nothing under the output's name.
#pragma once

#include "src/foundation/files/TFSSpec.h"
#include "src/media/streams/TMediaSettingsSystem.h"

class CProgressIndicator;

class UMediaConversion {
public:
    // The preset of the system for the source, adapted to it as the video
    // disc does. DVD sound is AC-3, or LPCM where the AC-3 codec is not
    // available.
    static TMediaSettingsSystem MakePreset(MediaSettingsSystemType system, MediaSettingsVideoStandard standard,
                                           const TFSSpec& source);
    // Converts the source's pictures and sound. The elementary files of the
    // first pass go to workFolder (beside the output when it is not valid)
    // and are removed at the end. start and end (90 kHz, 0 for the movie's
    // own) take a part of a movie; an MPEG source is taken whole.
    static void ConvertFile(const TFSSpec& source, const TMediaSettingsSystem& settings, const TFSSpec& output,
                            CProgressIndicator* progress, const TFSSpec& workFolder = TFSSpec(),
                            SInt64 start90000 = 0, SInt64 end90000 = 0);
};
