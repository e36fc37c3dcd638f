// The question after a disc has been written: verify it, mount it, or
// nothing. It plays the completion sound and, when nobody answers, decides by
// itself: verification starts itself 10 seconds after the first periodical
// pass when it is offered, and the answer comes at once when the user cannot
// be reached or interaction is refused (a script's run).
#pragma once

#include "carbon/icons/IconServices.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/text/TCFString.h"
#include "src/hiview/nib/CNibDialogDirector.h"

class CDiscWrittenDLOG : public CNibDialogDirector, public LPeriodical {
public:
    enum : long { kAnswerVerify = 1, kAnswerMount = 2, kAnswerDone = 3 };
    // kind: 1 answers mount without a dialog, 3 always shows it.
    enum : long { kKindMount = 1, kKindAlwaysAsk = 3 };
    // The window "DoneWriting" lives among the write sheets' windows.
    static constexpr const char* kNibName = "Kavor";
    static constexpr UInt32 kVerifyCommand = 'dVer';
    static constexpr UInt32 kMountCommand = 'dMnt';
    // Ticks after the first pass before verification starts itself.
    static constexpr UInt32 kVerifyDelayTicks = 600;
    // Ticks the user's attention is waited for when verification is offered.
    static constexpr long kAttentionTicks = 300;

    // The answer: kAnswerVerify, kAnswerMount or kAnswerDone. Main thread.
    static long RunDialog(long kind, const TCFString& text, bool offerVerify);
    // The completion sound: the system beep, as this build plays no sound
    // resources.
    static void PlayBING();

    CDiscWrittenDLOG() = default;
    ~CDiscWrittenDLOG() override;

    void IDiscWrittenDLOG(const TCFString& text, bool offerVerify, bool playSoundLater);

    OSStatus ProcessHICommand(HICommand& command, EventHandlerCallRef callRef, EventRef event) override;
    void SpendTime(const EventRecord& event) override;
    // The loop wakes for every periodical pass.
    void Dawdle(long* maxSleep) override;

    UInt32 GetVerifyDeadline() const { return fVerifyDeadline; }

private:
    bool fPlaySoundLater = false;
    bool fFirstPass = true;
    UInt32 fVerifyDeadline = 0;
    UInt32 fNextPass = 0;
    CHIView fVerify, fMount;
    IconRef fIconRef = nullptr;
};
