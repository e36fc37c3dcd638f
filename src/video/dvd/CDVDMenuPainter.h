// What the DVD menu builder asks of whoever draws menu pages: where the
// buttons lie, and a page drawn from named layers (the page picture, or the
// highlight picture whose opaque pixels become the subpicture). The theme
// files draw real pages; CDVDPlainMenuPainter draws plain ones.
#pragma once

#include "carbon/drawing/QuickDraw.h"
#include "src/foundation/text/TCFString.h"
#include "src/video/dvd/UDVDMenu.h"

#include <string>
#include <vector>

struct DVDMenuPageSpec {
    TCFString pageTitle;
    int itemCount = 0;
    TCFString itemTexts[3][3];
    bool isPAL = false;
};

class CDVDMenuPainter {
public:
    virtual ~CDVDMenuPainter() = default;
    virtual DVDMenuLayout GetLayout(bool pal) = 0;
    // A new 32-bit world of the DVD frame the caller disposes of; the layers
    // composited in order. null when it cannot be made.
    virtual GWorldPtr DrawLayers(const DVDMenuPageSpec& page, const std::vector<std::string>& layers) = 0;
};
