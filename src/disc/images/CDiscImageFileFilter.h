// The file chooser's filter for disc images: it hides files that cannot be
// images (too short, applications, video and music) and files whose length
// fits no sector size.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

// True for a file the chooser hides; folders are always shown.
bool FilterImageFiles(CInfoPBRec* info);

class CDiscImageFileFilter : public CNavigationFilter {
public:
    // A file whose catalog information cannot be read is refused.
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
};
