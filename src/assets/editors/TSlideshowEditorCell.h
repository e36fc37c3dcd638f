// A slide's row in the slide-show editor: its number, its picture and its
// file's name. Slides are not edited one by one: a double click does
// nothing, and there is no edit button.
#pragma once

#include "src/ui/video/TMediaAssetCell.h"

class TSlideshowEditorCell : public TMediaAssetCell {
public:
    static constexpr const char* kClassID = "com.melvo.kavor.TSlideshowEditorCell";
    static constexpr OSType kKindSignature = 'Melv';
    static constexpr OSType kKindCode = 'TSEc';
    static constexpr const char* kNib = "Slideshow";
    static constexpr const char* kCellWindow = "SlideshowEditorCell";

    explicit TSlideshowEditorCell(HIViewRef view) : TMediaAssetCell(view) {}

    // A cell for a row of a slide-show table.
    static CHIView Create();
};
