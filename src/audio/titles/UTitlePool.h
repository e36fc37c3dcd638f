// The program's titles of audio CDs, one CTitles per disc identifier,
// through which every part reads and changes the names of a disc. Dropped
// when the CD Remote file changes, so that titles are read afresh.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CArray;
class CTOC;
class CTitles;

class UTitlePool {
public:
    // Never null: count matters only for a new entry (0 takes it from the id).
    static CTitles* GetTitles(unsigned long discID, short count);
    static CTitles* GetTitlesFromTOC(CTOC& toc);

    static TCFString GetTrackTitle(unsigned long discID, short track);
    static void SetTrackTitle(unsigned long discID, short track, const TCFString& text);
    static TCFString GetDiscTitle(unsigned long discID);
    static void SetDiscTitle(unsigned long discID, const TCFString& text);
    static TCFString GetTrackArtist(unsigned long discID, short track);
    static void SetTrackArtist(unsigned long discID, short track, const TCFString& text);
    static TCFString GetDiscArtist(unsigned long discID);
    static void SetDiscArtist(unsigned long discID, const TCFString& text);
    static bool HasCustomTitles(unsigned long discID);
    static TCFString GetTrackTitle(CTOC& toc, short track);
    static TCFString GetTrackArtist(CTOC& toc, short track);
    // The artist, " - " and the title, always.
    static TCFString GetDiscTitleAndArtist(unsigned long discID);

    // 0 when the look-up ran, 1 when tocList holds no table of the disc, -1
    // when the title database cannot be used, else a failure's code.
    static short GetTitlesFromCDDB(unsigned long discID, CArray* tocList);
    // Sends the disc's titles to the title database; what UCDDB::SubmitTitles
    // gives. Throws the silent code 1 when the disc is in no drive.
    static short SubmitTitlesToCDDB(unsigned long discID);

    static void Save();
    // Saves and drops every entry when the CD Remote file changed.
    static bool FlushIfNecessary();
    static long CountForTesting();
    // Drops every entry without saving.
    static void DisposeForTesting();

private:
    static unsigned long cRemoteModDate;
};

// Makes sure the disc whose tracks the user adds has titles: from a title
// file, else from CD-Text, else by asking the user (at most once for the
// same disc within 600 ticks).
class UAudioCDTitles {
public:
    static void CheckDiscTitle(unsigned long discID);
    static bool GetCDText(unsigned long discID);
    static void AskForDiscTitle(unsigned long discID);
    static void ResetForTesting();

private:
    static unsigned long cLastDiscID;
    static unsigned long cExpirationTicks;
};
