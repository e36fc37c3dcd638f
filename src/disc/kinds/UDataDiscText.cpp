/*
 * Builds the texts that describe a data disc from the type of its track 1 and a shared string
 * list. The test of track 1 decides whether that track may name the disc, and it also guards the
 * XA check.
 */
#include "src/disc/kinds/UDataDiscText.h"

#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"

bool UDataDiscText::FirstTrackIs(CDisc& disc, short kind) {
    if (disc.GetNumTracks() < 1) return false;
    short type = disc.NthTrack(1)->GetTrackType();
    return kind == kAnyData ? type != CTrack::kCDDA : type == kind;
}

bool UDataDiscText::FirstTrackIsXA(CDisc& disc) {
    // The type is tested first because an audio track's 2352-byte sectors would pass the size test
    // alone.
    return FirstTrackIs(disc, kAnyData) && disc.NthTrack(1)->GetSectorSize() > 2048;
}

// The track describes itself as (name, info); the main window shows its name.
void UDataDiscText::Describe(CDisc& disc, short kind, short fallbackItem, short titleItem, TCFString& title,
                             TCFString& text) {
    if (FirstTrackIs(disc, kind))
        disc.NthTrack(1)->GetDescription(text, title, nullptr);
    else
        text = TCFString(kStrings, fallbackItem);
    // Set last, because the track's own description above uses title to hold its info text.
    title = TCFString(kStrings, titleItem);
    text += disc.GetAudioTrackDescription();
}

TCFString UDataDiscText::Spaced(short item) { return TCFString(" ") + TCFString(kStrings, item); }

TCFString UDataDiscText::Counted(long count, short item) {
    return TCFString::CFPrintf(TCFString("%d "), int(count)) + TCFString(kStrings, item);
}
