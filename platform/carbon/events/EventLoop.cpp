// The event loop over the default GLib main context. One source of our own
// carries the event-loop timers and the end of the present wait, both read
// from the clock seam; GLib's own wake-up (g_main_context_wakeup) ends a
// blocking iteration when a worker posts an event or asks for the loop.
#include "carbon/events/CarbonEvents.h"
#include "carbon/events/EventDispatcher.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"
#include "carbon/menus/MenuBar.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/WindowOrder.h"
#include "carbon/drawing/QuickDraw.h"
#include "carbon/hiview/ViewRecord.h"

#include "base/Clock.h"
#include "base/MacErrors.h"

#include <glib.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>
#include <vector>

struct OpaqueEventLoopRef {};

struct OpaqueEventLoopTimerRef {
    EventLoopTimerUPP proc;
    void* userData;
    std::int64_t due; // monotonic nanos; -1 while stopped
    std::int64_t interval;
};

namespace {

constexpr std::int64_t kStopped = -1;

OpaqueEventLoopRef sMainLoop;
std::vector<OpaqueEventLoopTimerRef*> sTimers;
std::atomic<bool> sWoken{false};
// The end of the present wait in monotonic nanos; the source dispatches when
// it has passed so that a blocking iteration returns.
std::int64_t sWaitEnd = LLONG_MAX;
// The thread that runs the loop: the only one that may pass the display's
// input on.
std::atomic<std::thread::id> sLoopThread{};

std::int64_t Now() { return CurrentClock().MonotonicNanos(); }

bool OnSystemClock() { return &CurrentClock() == &SystemClock(); }

std::int64_t Nanos(EventTimerInterval seconds) { return std::int64_t(seconds * 1e9); }

std::int64_t NextTimerDue() {
    std::int64_t next = LLONG_MAX;
    for (const OpaqueEventLoopTimerRef* t : sTimers)
        if (t->due != kStopped) next = std::min(next, t->due);
    return next;
}

// Fires every timer whose time has come, each at most once a call; a routine
// may install or remove timers, its own included.
void FireDueTimers() {
    std::int64_t now = Now();
    std::vector<OpaqueEventLoopTimerRef*> due;
    for (OpaqueEventLoopTimerRef* t : sTimers)
        if (t->due != kStopped && t->due <= now) due.push_back(t);
    for (OpaqueEventLoopTimerRef* t : due) {
        if (std::find(sTimers.begin(), sTimers.end(), t) == sTimers.end()) continue;
        t->due = t->interval > 0 ? now + t->interval : kStopped;
        t->proc(t, t->userData);
    }
}

gboolean Prepare(GSource*, gint* timeout) {
    std::int64_t next = std::min(NextTimerDue(), sWaitEnd);
    std::int64_t now = Now();
    if (next <= now) {
        *timeout = 0;
        return TRUE;
    }
    if (!OnSystemClock()) {
        *timeout = 0;
    } else if (next == LLONG_MAX) {
        *timeout = -1; // nothing of ours is due: only the other sources end the pass
    } else {
        std::int64_t left = next - now;
        std::int64_t millis = left / 1000000 + (left % 1000000 != 0);
        *timeout = gint(std::min<std::int64_t>(millis, G_MAXINT));
    }
    return FALSE;
}

gboolean Check(GSource*) { return std::min(NextTimerDue(), sWaitEnd) <= Now(); }

gboolean Dispatch(GSource*, GSourceFunc, gpointer) {
    FireDueTimers();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs sFuncs = {Prepare, Check, Dispatch, nullptr, nullptr, nullptr};

void AttachSource() {
    sLoopThread.store(std::this_thread::get_id());
    static GSource* source = [] {
        GSource* s = g_source_new(&sFuncs, sizeof(GSource));
        g_source_set_name(s, "event loop timers");
        g_source_attach(s, nullptr);
        return s;
    }();
    (void)source;
}

bool MouseOutside(MacRegion* mouseRgn) {
    if (!mouseRgn || EmptyRgn(mouseRgn)) return false;
    Point mouse;
    GetGlobalMouse(&mouse);
    return !PtInRgn(mouse, mouseRgn);
}

bool TakeEvent(EventMask mask, EventRecord* theEvent, MacRegion* mouseRgn) {
    EventRecord scratch;
    EventRecord* out = theEvent ? theEvent : &scratch;
    while (GetNextEvent(mask, out))
        if (carbon_internal::PassWindowEvent(*out) && carbon_internal::PassDispatcherEvent(*out) &&
            carbon_internal::PassViewEvent(*out))
            return true;
    if ((mask & osMask) && MouseOutside(mouseRgn)) {
        out->what = osEvt;
        out->message = mouseMovedMessage << 24;
        return true;
    }
    return false;
}

// One pass of the main context. A blocking pass on the system clock sleeps
// until a source is ready, the wait ends or the loop is woken; on another
// clock it moves the clock on instead.
void Iterate(std::int64_t waitEnd, bool block) {
    if (!block) {
        g_main_context_iteration(nullptr, FALSE);
    } else if (OnSystemClock()) {
        // The end of the wait is a time-out of the pass only while blocking:
        // a source that is always ready would keep lower priorities out.
        sWaitEnd = waitEnd;
        g_main_context_iteration(nullptr, TRUE);
        sWaitEnd = LLONG_MAX;
    } else if (!g_main_context_iteration(nullptr, FALSE)) {
        // Nothing was ready: the clock moves on to the next timer or the end
        // of the wait, and what that made due runs.
        std::int64_t next = std::min(NextTimerDue(), waitEnd);
        if (next > Now() && !sWoken.load()) CurrentClock().Sleep(next - Now());
        g_main_context_iteration(nullptr, FALSE);
    }
}

} // namespace

namespace carbon_internal {

void WakeEventLoop() { g_main_context_wakeup(nullptr); }

void LetDisplayIn() {
    if (!CurrentPresenterObserver() || std::this_thread::get_id() != sLoopThread.load()) return;
    g_main_context_iteration(nullptr, FALSE);
}

void ShowDrawingNow() {
    PresenterObserver* observer = CurrentPresenterObserver();
    if (!observer || std::this_thread::get_id() != sLoopThread.load()) return;
    RunViewPass();
    observer->LoopPassing();
    g_main_context_iteration(nullptr, FALSE);
}

void EndEventLoopWait() {
    sWoken.store(true);
    g_main_context_wakeup(nullptr);
}

} // namespace carbon_internal

Boolean WaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep, MacRegion* mouseRgn) {
    AttachSource();
    carbon_internal::DrawMenuBarIfInvalid();
    carbon_internal::RunViewPass();
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->LoopPassing();
    // Ticks are converted whole so that a wait of 60 ticks is one second exactly.
    std::int64_t waitEnd = Now() + std::int64_t(sleep) * 1000000000LL / 60;
    // A wake-up asked for before this wait began still ends it: the request
    // behind it may have come after the loop last looked for requests.
    // Even a wait of no ticks gives the sources one pass.
    while (true) {
        if (TakeEvent(eventMask, theEvent, mouseRgn)) return true;
        if (sWoken.exchange(false)) break;
        bool timeIsUp = Now() >= waitEnd;
        Iterate(waitEnd, !timeIsUp);
        if (timeIsUp) break;
    }
    return TakeEvent(eventMask, theEvent, mouseRgn);
}

EventLoopRef GetMainEventLoop() { return &sMainLoop; }

EventLoopRef GetCurrentEventLoop() { return &sMainLoop; }

EventLoopTimerUPP NewEventLoopTimerUPP(EventLoopTimerProcPtr proc) { return proc; }

void DisposeEventLoopTimerUPP(EventLoopTimerUPP) {}

OSStatus InstallEventLoopTimer(EventLoopRef inEventLoop, EventTimerInterval inFireDelay,
                               EventTimerInterval inInterval, EventLoopTimerUPP inTimerProc, void* inTimerData,
                               EventLoopTimerRef* outTimer) {
    if (!inEventLoop || !inTimerProc) return paramErr;
    auto* timer = new OpaqueEventLoopTimerRef{inTimerProc, inTimerData, Now() + Nanos(std::max(0.0, inFireDelay)),
                                              inInterval > 0 ? Nanos(inInterval) : 0};
    sTimers.push_back(timer);
    if (outTimer) *outTimer = timer;
    return noErr;
}

OSStatus RemoveEventLoopTimer(EventLoopTimerRef inTimer) {
    auto it = std::find(sTimers.begin(), sTimers.end(), inTimer);
    if (it == sTimers.end()) return paramErr;
    sTimers.erase(it);
    delete inTimer;
    return noErr;
}

OSStatus SetEventLoopTimerNextFireTime(EventLoopTimerRef inTimer, EventTimerInterval inNextFire) {
    if (std::find(sTimers.begin(), sTimers.end(), inTimer) == sTimers.end()) return paramErr;
    inTimer->due = inNextFire < 0 ? kStopped : Now() + Nanos(inNextFire);
    return noErr;
}
