/*
 * Carries the settings of one write between the preferences and the disc, an item list, and the
 * record's own fields. Loading and SaveToPrefs mirror each other except for the simulation mode,
 * which is read from the recorder and left out when saving. Serialize and the decoding constructor
 * meet only in the item names, so a name must be spelled alike in both.
 */
#include "src/ui/recordersettings/CRecorderSettings.h"

#include "src/disc/CDisc.h"
#include "src/foundation/system/CPreferences.h"
#include "src/recording/CRecorder.h"
#include "src/ui/recordersettings/RecorderItemList.h"

#include <algorithm>

using RecorderItemList::ExtractInt;

CRecorderSettings::CRecorderSettings(bool fromPrefs, CDisc* disc) {
    if (!fromPrefs)
        return;
    SpeedCD = gPrefs->GetCDWriteSpeed();
    SpeedDVD = gPrefs->GetDVDWriteSpeed();
    NumCopies = disc ? SInt32(std::max(disc->GetNumCopies(), 1L)) : 1;
    MountEjectOption = gPrefs->GetAfterWriteOption();
    CloseDisc = gPrefs->GetCloseDisc();
    VerifyData = gPrefs->GetVerifyData();
    // Without a current recorder this is off, whatever mode CRecorder still holds.
    SimulationMode = gRecorder && CRecorder::GetSimulationMode();
    BurnProof = gPrefs->GetEnableBurnProof();
    WriteDAO = gPrefs->GetPreferDAO();
    DisplaySettings = gPrefs->GetDisplayRecorderSettings();
}

CRecorderSettings::CRecorderSettings(const TCFString& encoded) {
    // Any number but 0 counts as on: "VerifyData=2" gives true, while "VerifyData=" has no number
    // and falls back to the preference.
    auto flag = [&](const char* name, bool preference) {
        return ExtractInt(encoded, name, preference ? 1 : 0) != 0;
    };
    SpeedCD = SInt32(ExtractInt(encoded, "SpeedCD", gPrefs->GetCDWriteSpeed()));
    SpeedDVD = SInt32(ExtractInt(encoded, "SpeedDVD", gPrefs->GetDVDWriteSpeed()));
    NumCopies = SInt32(ExtractInt(encoded, "NumCopies", 1));
    MountEjectOption = SInt32(ExtractInt(encoded, "MountEjectOption", gPrefs->GetAfterWriteOption()));
    CloseDisc = flag("CloseDisc", gPrefs->GetCloseDisc());
    VerifyData = flag("VerifyData", gPrefs->GetVerifyData());
    SimulationMode = flag("SimulationMode", false);
    BurnProof = flag("BurnProof", gPrefs->GetEnableBurnProof());
    WriteDAO = flag("WriteDAO", gPrefs->GetPreferDAO());
    DisplaySettings = flag("DisplaySettings", gPrefs->GetDisplayRecorderSettings());
}

TCFString CRecorderSettings::Serialize() const {
    RecorderItemList::Writer list;
    list.Append("SpeedCD", long(SpeedCD));
    list.Append("SpeedDVD", long(SpeedDVD));
    list.Append("NumCopies", long(NumCopies));
    list.Append("MountEjectOption", long(MountEjectOption));
    list.Append("CloseDisc", long(CloseDisc ? 1 : 0));
    list.Append("VerifyData", long(VerifyData ? 1 : 0));
    list.Append("SimulationMode", long(SimulationMode ? 1 : 0));
    list.Append("BurnProof", long(BurnProof ? 1 : 0));
    list.Append("WriteDAO", long(WriteDAO ? 1 : 0));
    list.Append("DisplaySettings", long(DisplaySettings ? 1 : 0));
    return list.Text();
}

void CRecorderSettings::SaveToPrefs(CDisc* disc) const {
    // The preferences hold these three as short, so the 32-bit values must fit in one;
    // kMaximumSpeed does.
    gPrefs->SetCDWriteSpeed(short(SpeedCD));
    gPrefs->SetDVDWriteSpeed(short(SpeedDVD));
    gPrefs->SetAfterWriteOption(short(MountEjectOption));
    gPrefs->SetCloseDisc(CloseDisc);
    gPrefs->SetVerifyData(VerifyData);
    gPrefs->SetEnableBurnProof(BurnProof);
    gPrefs->SetPreferDAO(WriteDAO);
    gPrefs->SetDisplayRecorderSettings(DisplaySettings);
    if (disc)
        disc->SetNumCopies(std::max(SInt32(1), NumCopies));
}
