// The one process-wide cache of the bundle's PNG images: a control asks for
// an image by file name and gets the decoded, pre-rendered image that every
// other control asking for that name shares. Main thread only.
#pragma once

#include "src/foundation/text/TCFString.h"
#include "src/hiview/skin/TCGImageRef.h"

class UCGImagePool {
public:
    // name is a file name with its extension; folder a subfolder of the
    // bundle's resources, empty for the resources folder itself. A name may
    // carry its own subfolder ("folder/file.png"). Null when there is no such
    // PNG, it cannot be decoded, or the name leaves the bundle's resources.
    static TCGImageRef GetImage(const TCFString& name, const TCFString& folder = TCFString());
    // Forgets every image; views keep what they hold.
    static void Flush();
};
