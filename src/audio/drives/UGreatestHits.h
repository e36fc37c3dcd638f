// Asking the user for an audio CD that a track being written reads from:
// a dialog that waits until the disc is in a drive, or until the user
// gives up.
#pragma once

#include "src/foundation/text/TCFString.h"

class UGreatestHits {
public:
    static constexpr short kDiscDialogID = 1052;
    enum : long { kNoteItem = 1, kPromptItem = 2 };
    static constexpr long kCancelCommand = 101;

    // On the main thread. Returns when the disc is online; throws the silent
    // code when the user gives up. prompt is the track's title.
    static void AskForDisc(unsigned long disc, const TCFString& prompt);
};
