// The messenger behind UMessenger: shows alerts and notes as the platform's
// standard alerts, filters their events, has them answer themselves when
// nobody can answer, and asks for the user's attention when the program is
// not in front. The application installs a subclass that passes alert
// events to the framework.
#pragma once

#include "base/MacTypes.h"
#include "carbon/dialogs/AppleEventInteraction.h"
#include "carbon/dialogs/Dialogs.h"
#include "carbon/events/Events.h"
#include "carbon/windows/WindowRefs.h"

#include <atomic>

class CMessenger {
public:
    // Becomes the default messenger.
    CMessenger(short id, short iconFamilyID);
    virtual ~CMessenger();
    CMessenger(const CMessenger&) = delete;
    CMessenger& operator=(const CMessenger&) = delete;

    // PostMessageInternal on the main thread; the caller waits.
    virtual short PostMessage(short listID, short index);
    virtual short PostMessageInternal(short listID, short index);
    virtual short PresentStopAlert(short alertID, short cancelItem);
    // The 'DITL' item number of the button chosen.
    virtual short PresentAlert(short alertID, short cancelItem);
    virtual void BringToFront();
    virtual void SetupAlert();
    virtual void DoUpdateEvent(EventRecord* event);
    virtual void DoIdleEvent(EventRecord* event);
    virtual bool InBackground();
    virtual bool RequestInteraction(unsigned char bringToFront, long timeout);
    virtual bool HandlingAppleEvent();
    // 1 default, 2 other, 3 cancel button.
    virtual short PresentSheetAlert(short alertID, short cancelItem, WindowRef parent);

    static bool UsingSheets();
    void PlugDAStrings(Str255) {}

    // The event filter of every alert.
    static Boolean AlertFilter(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit);

    static ModalFilterUPP cAlertFilterUPP;
    // Tick after which the alert shown answers itself with its default
    // button; 0 never.
    static std::atomic<UInt32> cAlertTimeout;

protected:
    short fID;
    // The small icons shown by background notifications; null when absent.
    Handle fIconSuite = nullptr;
    AEIdleUPP fIdleProc = nullptr;
};
