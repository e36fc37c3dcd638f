// The recorder settings sheet: the recorder to write with and the settings of
// the next write (speed, copies, what follows the write, closing, verifying,
// test writing, underrun protection, disc or track at once, optimum write
// speed control, whether the sheet comes before every write). While open it
// looks at the drive once a second, tells what medium it holds and offers
// eject or close-tray.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/views/CHIView.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/ui/recordersettings/CRecorderMediaInfo.h"
#include "src/ui/recordersettings/CRecorderSettings.h"

#include <functional>

class CDisc;
class CRecorderMenu;
struct OpaqueMenuRef;

class CRecorderSettingsDialog : public CNibDialogDirector, public LPeriodical {
public:
    // The texts of the sheet.
    static constexpr short kStringsID = 8101;
    enum : short { kMaximumSpeedItem = 46 };

    // Whether the last speed the user picked was a CD speed; outlives the
    // sheet, so the next one opens on the same kind.
    static bool cLastSelectedSpeedIsCD;

    CRecorderSettingsDialog() = default;
    ~CRecorderSettingsDialog() override;

    // Shows the sheet over the front window, filled from the preferences for
    // the disc (which may be null), and saves what the user confirmed. True
    // on OK. With interaction refused the sheet is skipped, nothing changes,
    // and the answer is true: confirming settings asks nothing of the world.
    static bool RunRecorderSettingsDialog(CDisc* disc, bool forWriting);
    // Called once the sheet made another recorder current; the application
    // tells its windows.
    static void SetRecorderChangedHandler(std::function<void()> handler) { sRecorderChanged = std::move(handler); }

    void IRecorderSettingsDialog(bool forWriting);
    void SetRecorderSettings(const CRecorderSettings& settings);
    CRecorderSettings GetRecorderSettings();
    // Scans the buses when forced or when no device is known, then lists the
    // recorders again and shows the current one.
    void DoRescan(bool force);

    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void SpendTime(const EventRecord& event) override;

    // What the speed pop-up offers; exposed for the tests.
    UInt64 GetCDSpeedMap() const { return fCDSpeedMap; }
    UInt64 GetDVDSpeedMap() const { return fDVDSpeedMap; }
    UInt64 GetMediumSpeedMap() const { return fMediumSpeedMap; }

private:
    void RecorderPopupChanged();
    void BuildRecorderMenu();
    void RecorderChanged();
    void CheckDriveState();
    void CheckMedia();
    void AdjustEjectButton();
    void DoUpdateBurnProof();
    void DoUpdateSimulationMode();
    void DoSetBurnProof(bool on);
    void CalculateSpeedMap();
    void BuildWriteSpeedMenu();
    void DoSpeedMenuSelection();
    void AppendSpeeds(UInt64 map, const char* format);
    CHIView View(OSType signature) const;
    // The menu behind a pop-up; 'asrt' when it has none.
    OpaqueMenuRef* PopupMenu(const CHIView& popup) const;

    static std::function<void()> sRecorderChanged;

    bool fMediumAbsent = false;
    bool fRecorderPresent = true;
    CHIView fSpeedPopup;
    OpaqueMenuRef* fSpeedMenu = nullptr;
    UInt64 fCDSpeedMap = 0;
    UInt64 fDVDSpeedMap = 0;
    UInt64 fMediumSpeedMap = 0;
    SInt32 fSpeedCD = CRecorderSettings::kMaximumSpeed;
    SInt32 fSpeedDVD = CRecorderSettings::kMaximumSpeed;
    SInt32 fLastTestUnitReady = -1;
    bool fMediumCheckPending = false;
    bool fSpeedMenuRebuildPending = false;
    CRecorderMediaInfo fMediaInfo;
    CHIView fBusy, fMediumText, fBurnProofBox, fSimulationBox, fOWSCBox;
    bool fSimulationAvailable = false;
    CRecorderMenu* fRecorderMenu = nullptr;
    SInt32 fLastPopupItem = 0;
    UInt32 fNextCheck = 0;
};
