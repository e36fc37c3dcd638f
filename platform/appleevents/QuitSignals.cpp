#include "appleevents/QuitSignals.h"
#include "appleevents/SelfEvents.h"

#include "appleevents/AppleEvents.h"

#include <glib-unix.h>
#include <glib.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

const int kSignals[] = {SIGTERM, SIGINT};
guint sSources[2] = {0, 0};
std::atomic<QuitSignals::Handler> sHandler{nullptr};
std::atomic<int> sReceived{0};

[[noreturn]] void EndNow(const char* why) {
    static const char kPrefix[] = "kavor: ";
    ssize_t ignored = write(STDERR_FILENO, kPrefix, sizeof kPrefix - 1);
    ignored = write(STDERR_FILENO, why, std::strlen(why));
    (void)ignored;
    _exit(1);
}

// A clean end may be stuck behind work that does not look at its cancel
// flag: the process does not outlive the grace period. Taking the handler
// away stops the clock. Its state is never destroyed, so that a clock still
// waiting when the process ends finds it intact.
struct GraceClock {
    std::mutex mutex;
    std::condition_variable stopped;
    unsigned generation = 0;
};

GraceClock& Clock() {
    static auto* clock = new GraceClock;
    return *clock;
}

void StartGraceClock() {
    unsigned generation;
    {
        std::lock_guard<std::mutex> lock(Clock().mutex);
        generation = Clock().generation;
    }
    std::thread([generation] {
        GraceClock& clock = Clock();
        std::unique_lock<std::mutex> lock(clock.mutex);
        if (clock.stopped.wait_for(lock, std::chrono::seconds(QuitSignals::kGraceSeconds),
                                   [&] { return clock.generation != generation; }))
            return;
        EndNow("did not end within the grace period after a signal; ending now\n");
    }).detach();
}

void StopGraceClock() {
    {
        std::lock_guard<std::mutex> lock(Clock().mutex);
        ++Clock().generation;
    }
    Clock().stopped.notify_all();
}

gboolean OnSignal(gpointer data) {
    int signal = GPOINTER_TO_INT(data);
    QuitSignals::Handler handler = sHandler.load();
    if (!handler) {
        // Queued, not waited for: the event loop takes it at its next turn.
        appleevents::SendCoreEventToSelf(kAEQuitApplication, kAENeverInteract);
        return G_SOURCE_CONTINUE;
    }
    if (sReceived.fetch_add(1) > 0) EndNow("a second signal; ending now\n");
    StartGraceClock();
    handler(signal);
    return G_SOURCE_CONTINUE;
}

} // namespace

void QuitSignals::Install() {
    for (size_t i = 0; i < 2; ++i)
        if (!sSources[i])
            sSources[i] = g_unix_signal_add(kSignals[i], OnSignal, GINT_TO_POINTER(kSignals[i]));
}

void QuitSignals::Remove() {
    for (size_t i = 0; i < 2; ++i) {
        if (!sSources[i]) continue;
        g_source_remove(sSources[i]);
        sSources[i] = 0;
        std::signal(kSignals[i], SIG_DFL);
    }
}

bool QuitSignals::IsInstalled() {
    return sSources[0] != 0;
}

void QuitSignals::SetHandler(Handler handler) {
    sHandler.store(handler);
    if (!handler) {
        StopGraceClock();
        sReceived.store(0);
    }
}

bool QuitSignals::Ending() {
    return sReceived.load() > 0;
}
