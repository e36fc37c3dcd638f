// The settings of one write: what the recorder settings sheet shows and the
// write command reads. They travel as an item list ("SpeedCD=63", ...) when a
// job is handed to another machine, so the record also encodes and decodes
// itself in that form.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/text/TCFString.h"

class CDisc;

class CRecorderSettings {
public:
    // A speed that stands for the recorder's fastest.
    static constexpr SInt32 kMaximumSpeed = 63;

    // All fields zero, or, with fromPrefs, the preferences' values, the
    // disc's copy count (1 without a disc, never less) and the current
    // recorder's simulation mode.
    CRecorderSettings(bool fromPrefs, CDisc* disc);
    // Decodes an item list; a missing or unreadable item takes the
    // preferences' value, 1 copy, simulation off.
    explicit CRecorderSettings(const TCFString& encoded);

    // The ten items in their fixed order.
    TCFString Serialize() const;
    // Everything but the simulation mode back into the preferences, and the
    // copy count (at least 1) into the disc when one is given.
    void SaveToPrefs(CDisc* disc) const;

    SInt32 SpeedCD = 0;
    SInt32 SpeedDVD = 0;
    SInt32 NumCopies = 0;
    SInt32 MountEjectOption = 0;
    Boolean CloseDisc = false;
    Boolean VerifyData = false;
    Boolean SimulationMode = false;
    Boolean BurnProof = false;
    Boolean WriteDAO = false;
    Boolean DisplaySettings = false;
};
