// Plain menu pages without a theme: a dark background, one framed box per
// title, arrows for the previous and next pages, and the same shapes filled
// for the highlight.
#pragma once

#include "src/video/dvd/CDVDMenuPainter.h"

class CDVDPlainMenuPainter : public CDVDMenuPainter {
public:
    DVDMenuLayout GetLayout(bool pal) override;
    GWorldPtr DrawLayers(const DVDMenuPageSpec& page, const std::vector<std::string>& layers) override;

private:
    static void Fill(GWorldPtr world, const Rect& r, UInt32 argb);
    static void Frame(GWorldPtr world, const Rect& r, UInt32 argb, short width);
};
