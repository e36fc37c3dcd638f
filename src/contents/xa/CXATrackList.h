// The tracks of an XA disc as the track dialog lists them: the row number,
// the image's name, its playing time with the track's lead-in and its
// sector size. The list shows a CVoidPtrArray of CTrack pointers.
#pragma once

#include "src/ui/CTrackList.h"

class CTrack;

class CXATrackList : public CTrackList {
public:
    // Where the texts stand in a cell: the number ends at kNumberRight from
    // the left, the name starts at kNameLeft; the time and the size start
    // that far from the right edge. The name leaves the time and size their
    // kRightColumns pixels.
    static constexpr short kNumberRight = 16;
    static constexpr short kNameLeft = 25;
    static constexpr short kRightColumns = 126;
    static constexpr short kTimeFromRight = 96;
    static constexpr short kSizeFromRight = 35;
    static constexpr short kBaseline = 11;
    // The text for a track whose sector size is not known.
    static constexpr short kMessages = 8101, kUnknownSizeItem = 44;
    // Tracks start after the 2-second lead-in the time includes.
    static constexpr long kLeadInSectors = 150;

    void DrawCell(Point cell, Rect* frame) override;

    // The track of a row (from 0); null outside the list.
    CTrack* TrackAt(short row) const;

    // The texts of a track's columns, as drawn.
    static TCFString DurationText(CTrack* track);
    static TCFString SizeText(CTrack* track);
};
