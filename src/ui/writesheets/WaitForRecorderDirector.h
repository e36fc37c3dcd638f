// The sheet that waits for a usable medium before a write. It names the
// recorder, shows the caller's message and a status line, offers eject or
// close-tray, and checks the recorder once a second until a usable medium is
// in it (the sheet then closes by itself) or the user cancels. Unusable media
// are ejected. Nobody may be at the screen: the sheet then simply goes on
// waiting, its status line also written on stderr.
#pragma once

#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/nib/CNibDialogDirector.h"
#include "src/recording/tRecorderInfo.h"

class WaitForRecorderDirector : public CNibDialogDirector, public LPeriodical {
public:
    enum Kind : long {
        // An ordinary wait.
        kOrdinary = 0,
        // The network service's wait: no eject, no close-tray, unusable media
        // stay in; the network hub decides when it ends.
        kNetwork = 1,
        // An ordinary wait that the network service may also end.
        kOrdinaryNetworkEnds = 2,
    };

    // The status texts, items of this list.
    static constexpr short kStatusStrings = 8200;
    enum : short {
        kBusyItem = 1,
        kTapeBusyItem = 2,
        kNoMediumItem = 3,
        kTapeNoMediumItem = 4,
        kNoBlankMediumItem = 5,
    };
    static constexpr long kEjectCommand = 25036;
    static constexpr long kCloseTrayCommand = 25071;
    // How long a drive may report an error before it counts as one.
    static constexpr UInt32 kErrorGraceTicks = 120;
    static constexpr UInt32 kCheckTicks = 60;

    // Asks the network hub whether a wait of kind 1 or 2 is to end; true
    // ends it. Set by whoever runs the network service; none by default.
    using NetworkEndsWaitProc = bool (*)(bool networkKind);
    static void SetNetworkEndsWait(NetworkEndsWaitProc proc);

    // Runs the sheet over the document's window until a usable medium is in
    // the current recorder: 0 then (-503 when the recorder went away at the
    // very end). Otherwise throws the silent code 1.
    static long RunWaitForRecorderDialog(bool needsBlank, Kind kind, const TCFString& message);

    WaitForRecorderDirector() = default;
    ~WaitForRecorderDirector() override;

    // Empty nib and window names give "KavorMain" and "WaitForRecorder".
    void IWaitForRecorderDirector(bool tape, bool needsBlank, Kind kind, const TCFString& nibName,
                                  const TCFString& windowName, const TCFString& message,
                                  const TCFString& recorderName);

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    // One check of the recorder's status; true when the wait is over.
    virtual bool UpdateStatus(long status);
    void SpendTime(const EventRecord& event) override;
    void Dawdle(long* maxSleep) override;

    bool IsDone() const { return fDone; }
    bool IsTrayOpen() const { return fTrayOpen; }

protected:
    void CheckTray();
    void AdjustEjectButton();
    // The status line, also on stderr when it changes.
    void ShowStatus(short item);
    // Closes the sheet; IsDone tells a usable disc from the other ends.
    void EndWait();

private:
    long fLastStatus = -1;
    // The medium last judged while the recorder was ready.
    tMediaInfo fLastMedium;
    UInt32 fErrorSince = 0;
    bool fErrorTiming = false;
    UInt32 fErrorGrace = kErrorGraceTicks;
    bool fTape = false;
    bool fNeedsBlank = false;
    bool fTrayOpen = false;
    bool fRecorderPresent = true;
    bool fEjectControlsOff = false;
    bool fDone = false;
    Kind fKind = kOrdinary;
    UInt32 fNextCheck = 0;
    short fShownItem = 0;
    TCFString fRecorderName;
    CHIView fStatus, fEject, fCloseTray;
};
