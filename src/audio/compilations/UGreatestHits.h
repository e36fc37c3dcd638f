// Compilations of tracks from several audio CDs that need not all be in a
// drive when the disc is written: the list of the CDs that are in no drive,
// the check that a drive other than the recorder can read them, the request
// for each missing CD while writing, and the drive test of the preferences.
#pragma once

#include "src/foundation/text/TCFString.h"

class CArray;
class CDisc;
class CStaticTextControl;
class TDriver;

class UGreatestHits {
public:
    static constexpr short kMessages = 247;
    enum : short {
        kNoAudioItem = 14,
        kReadsAudioItem = 15,
        kReadFailedItem = 16,
        kNoDriveItem = 17,
        kOnlyRecorderItem = 18,
    };

    // Shows the CDs the disc needs that are in no drive, if any; raises the
    // silent code when the user does not go on.
    static void ReportOfflineItems(CDisc* disc);
    static void RunOfflineItemsDLOG(CArray& ids);
    // Raises the silent code after a message when no drive can read the
    // CDs while the recorder writes.
    static void FailIfNotEnoughDAEHardware();
    // Asks for the CD id until it is in a drive and mounted; raises the
    // silent code when the user stops.
    static void AskForDisc(unsigned long id, const TCFString& prompt);
    // Tells whether the pool's drive index reads audio.
    static void TestDriver(short index);
    // Whether the drive holds a CD that a track of the disc still reads.
    static bool DiscDataNeedsDriver(CDisc* disc, TDriver& drive);
};

// One beep, which never stops the caller.
void PlayBONG();
// A disc is being written for real: a recorder with a drive, the document
// writing, and no simulation.
bool ReallyWriting();
// The control's text is the template: ^0 the CD's title and artist, ^1 prompt.
void UpdatePrompt(CStaticTextControl* control, unsigned long id, const TCFString& prompt);
