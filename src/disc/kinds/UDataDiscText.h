// The texts the data disc types share: how a disc names its first track in
// the main window, and the items of their string list.
#pragma once

#include "src/foundation/text/TCFString.h"

class CDisc;

class UDataDiscText {
public:
    static constexpr short kStrings = 222;
    // Items of the string list.
    enum : short {
        kDataTracksItem = 6,
        kNoCDIDataItem = 8,
        kNoDataItem = 9,
        kCDITitleItem = 11,
        kMode1Item = 12,
        kMode2Item = 13,
        kHFSTitleItem = 14,
        kISOTitleItem = 16,
        kCDPlusItem = 17,
        kCopyTitleItem = 18,
        kFilesTitleItem = 20,
        kCDROMTitleItem = 21,
        kXATitleItem = 22,
        kHybridTitleItem = 30
    };

    // The track type the first track must have to describe the disc, or
    // kAnyData for any track that is not CD-DA.
    static constexpr short kAnyData = 0;

    // text = the first track's name when it is of the kind asked, else the
    // fallback item; title = the title item; then the audio tracks.
    static void Describe(CDisc& disc, short kind, short fallbackItem, short titleItem, TCFString& title,
                         TCFString& text);
    // Whether the disc's first track exists and is of the kind asked.
    static bool FirstTrackIs(CDisc& disc, short kind);
    // The first track is a data track of sectors over 2048 bytes: the disc
    // is written as CD-ROM XA.
    static bool FirstTrackIsXA(CDisc& disc);
    // The item, after one space.
    static TCFString Spaced(short item);
    // count formatted with "%d ", then the item.
    static TCFString Counted(long count, short item);
};
