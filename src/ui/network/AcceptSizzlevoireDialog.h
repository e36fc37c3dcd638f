// Tells the user of the serving machine that another machine wants to write
// a disc with one of its recorders. It counts the seconds of the preference
// "KavorAnywhere acceptance timeout" down and accepts by itself when they are
// up, unless the user refuses first or the client goes away.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class CWindow;

class AcceptSizzlevoireDialog : public CNibDialogDirector, public LPeriodical {
public:
    using ConnectionDeadProc = bool (*)(void*);
    static constexpr long kDefaultTimeout = 10;

    // True when the request is accepted. Modal.
    static bool RunAcceptSizzlevoireDialog(CWindow* parent, const TCFString& userName, const TCFString& hostName,
                                           const TCFString& discName, const TCFString& recorderName,
                                           ConnectionDeadProc connectionDead, void* deadArgument);
    // The seconds the dialog waits for the user; 0 waits for ever.
    static long GetTimeout();

    ~AcceptSizzlevoireDialog() override;

    void SpendTime(const EventRecord& event) override;
    void UpdateDisplay(long secondsLeft);

private:
    AcceptSizzlevoireDialog() = default;
    void Press(OSType button, long command);

    ConnectionDeadProc fConnectionDead = nullptr;
    void* fDeadArgument = nullptr;
    TCFString fUserName, fHostName, fDiscName, fRecorderName;
    TCFString fMessage, fCountdown;
    UInt32 fDeadline = 0;
    UInt32 fLastCheck = 0;
    SInt32 fSecondsShown = 0;
    CHIView fText;
};
