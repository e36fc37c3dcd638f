// The controller of the disc copy: it watches the drives of the source
// pool, offers them in its pane's pop-up, keeps the copy disc pointed at the
// chosen drive and its disc, and shows that disc in the pane. The drive list
// outlives the pane, so that coming back to the copy compares the drives
// with those seen last.
#pragma once

#include "src/app/controllers/CZ5UIController.h"
#include "src/foundation/text/TCFString.h"
#include "src/recording/devices/TDriver.h"

#include <vector>

class CCopyDisc;
class CStdPopupControl;
class CZ5CopyPane;

struct tDriveStatus {
    TDriver drive;
    // The one mounted volume of the disc, 0 for none or several.
    short volume = 0;
    UInt8 busType = 0;
    UInt8 unused = 0;
    unsigned long discID = 0;
    TCFString description;
    TCFString discText;
};

class CZ5UIControllerCopy : public CZ5UIController {
public:
    using DriveList = std::vector<tDriveStatus>;

    static constexpr long kLookUpTitlesCommand = 25085, kEjectCommand = 25090;
    static constexpr long kClearCommand = 21, kSaveCommand = 5, kSaveAsCommand = 6;
    // The drives are looked at again after this many ticks.
    static constexpr unsigned long kPollTicks = 60;

    explicit CZ5UIControllerCopy(CRiduDORURDoc* document);
    ~CZ5UIControllerCopy() override;

    CBureaucrat* SwapIn() override;
    void RefreshContentsPane() override;
    void UpdateFormatsDrawer() override;
    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void Dawdle(long* maxSleep) override;
    void DoCommand(long command) override;
    void UpdateMenus() override;
    void DoKeyDown(char theChar, Byte keyCode, EventRecord* event) override;
    void ProviderChanged(CCollaborator* provider, ChangeReason reason, void* info) override;

    virtual bool CheckDriveList();
    virtual void CheckDisc();
    virtual void BuildDriveMenu();
    virtual void DrivePopupChanged(short item);
    virtual void UpdateDiscInfo();
    virtual void UpdateDriveDescription();
    virtual void DoEjectSourceDrive();

    CZ5CopyPane* GetCopyPane() const;
    CStdPopupControl* GetDrivePopup() const;
    static long BuildDriveList(DriveList& list);
    static bool DriveListsAreEqual(const DriveList& a, const DriveList& b);
    static void GetDriveStatus(const DriveList& list, long index, tDriveStatus& out);
    static long FindNewSelection(const DriveList& oldList, const DriveList& newList, long chosen);
    // The names of the drive's mounted volumes joined by ", "; volume gets
    // the one volume, or 0.
    static TCFString GetDriverVolumes(const TDriver& drive, short& volume);
    void DoAddCDText(bool automatic);
    void DoCDDB();

    const DriveList& GetDriveList() const { return fDrives; }
    long GetChosenDrive() const { return fChosen; }
    // The last poll's time is one for the whole program: a test starts afresh.
    static void ForgetLastPoll() {
        sLastPoll = 0;
        sPolled = false;
    }

private:
    CCopyDisc* GetCopyDisc() const;
    bool IsReady();
    void ChooseNeighbour(int step);

    DriveList fDrives;
    long fChosen = 0;
    bool fReady = false;
    bool fDiscShown = false;
    unsigned long fLastLookUp = 0;

    static unsigned long sLastPoll;
    static bool sPolled;
};
