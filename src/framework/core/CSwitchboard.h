// The event dispatcher. Each pass of the application's loop calls
// ProcessEvent once: it waits for one event with the current sleep time, lets
// the repeating periodicals run, and hands the event to the desktop (mouse
// downs), the view that took the last click (mouse ups), the menu bar and the
// gopher (keys), the window it names (updates, activation), the application
// (suspend, resume, idle time) or the Apple Event Manager (high-level
// events). The application owns the one switchboard. Main thread only.
#pragma once

#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "base/MacTypes.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/events/Events.h"

class CSwitchboard {
public:
    // Makes the mouse region; without memory for it, raises -108.
    CSwitchboard();
    virtual ~CSwitchboard();
    CSwitchboard(const CSwitchboard&) = delete;
    CSwitchboard& operator=(const CSwitchboard&) = delete;

    // Only where the system has Apple events: lets events of any process
    // interact, then installs the object model's handlers, accessors and
    // callbacks. A refused installation is raised.
    virtual void InitAppleEvents();
    // Each suite event to the generic handler that finds its object.
    virtual void InstallEventHandlers();
    // One accessor for every class in every container.
    virtual void InstallObjectAccessors();
    virtual void InstallCallbacks();
    // None: the platform's own coercions suffice.
    virtual void InstallCoercionHandlers() {}
    // Other suites use these to add their own events and accessors.
    virtual void InstallEventHandler(AEEventClass eventClass, AEEventID eventID, AEEventHandlerUPP handler);
    virtual void InstallObjectAccessor(DescType desiredClass, DescType containerClass, OSLAccessorUPP accessor);

    virtual void DoMouseDown(EventRecord* event);
    virtual void DoMouseUp(EventRecord* event);
    // A Command-'=' key-down is rewritten to Command-'+' in the event itself,
    // so that every later reader sees the '+'.
    virtual void DoKeyEvent(EventRecord* event);
    virtual void DoDiskEvent(EventRecord* event);
    virtual void DoUpdate(EventRecord* event);
    virtual void DoActivate(EventRecord* event);
    virtual void DoDeactivate(EventRecord* event);
    virtual void DoSuspend(EventRecord* event);
    virtual void DoResume(EventRecord* event);
    virtual void DoOtherEvent(EventRecord* event);
    // The idle periodicals, then the application's idle time.
    virtual void DoIdle(EventRecord* event);
    // One pass of the event loop.
    virtual void ProcessEvent();
    // Whether the wait brought an event.
    virtual bool GetAnEvent(EventRecord* event);
    virtual void DispatchEvent(EventRecord* event);
    // The Apple event the record stands for, handled at once.
    virtual void DoHighLevelEvent(EventRecord* event);

    // The idle time of a wait for the user inside an Apple event: handles
    // the event (idle time for a null one), gives back the sleep time and the
    // mouse region to wait with, and answers whether the user cancelled
    // (Command-period or Escape queued; the queued key-downs are then
    // dropped).
    bool AppleEventIdle(EventRecord* event, long* sleep, RgnHandle* mouseRgn);

    // Whether the movies want time after every event wait: a pane that
    // plays a movie raises it while the movie plays.
    void SetMoviesActive(bool active) { fMoviesActive = active; }
    bool MoviesActive() const { return fMoviesActive; }

    // The area within which the cursor keeps its shape.
    RgnHandle GetMouseRgn() const { return fMouseRgn; }

private:
    RgnHandle fMouseRgn;
    bool fMoviesActive = false;
};

// The Apple-event idle procedure: the application's switchboard's
// AppleEventIdle.
Boolean sAppleEventIdleProc(EventRecord* event, long* sleep, RgnHandle* mouseRgn);

// The last mouse-down and mouse-up the switchboard dispatched.
extern EventRecord gLastMouseDown;
extern EventRecord gLastMouseUp;
