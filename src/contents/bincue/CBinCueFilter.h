// Lists the files a bin/cue disc can take: cue sheets with their image and
// images with their cue sheet.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CBinCueFilter : public CNavigationFilter {
public:
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;

    // The user's choice of such a file under the chooser's prompt; a cancel
    // fails with the silent failure.
    static TFSSpec ChooseFile();
};
