// The file chooser's filter for sound files that can become audio tracks:
// AIFF, AIFF-C, Sound Designer II, CD audio track files and MP3 files.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CAudioFileFilter : public CNavigationFilter {
public:
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
};
