// One named region of a Sound Designer II file read as a sound of its own:
// its data start and length are the region's.
#pragma once

#include "src/audio/soundfiles/CSD2File.h"

class CSD2Region : public CSD2File {
public:
    explicit CSD2Region(long region);

    // The region's name; the kind names the file that holds it.
    void GetDescription(TCFString& name, TCFString& kind) override;
};
