// The file dialog's filter of MPEG tracks: folders, and files of MPEG,
// MPG or text type (movies when asked) whose length is a whole number of
// payloads or raw sectors.
#pragma once

#include "src/framework/navigation/CNavigationFilter.h"

class CMPEGFilter : public CNavigationFilter {
public:
    bool FileAccepted(const TFSSpec& spec, const FInfo& finderInfo) override;
    void SetAcceptMovies(bool accept) { fAcceptMovies = accept; }

private:
    bool fAcceptMovies = false;
};
