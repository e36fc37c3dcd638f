#include "appleevents/QuitSignals.h"

#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "carbon/processes/FrontProcess.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>

namespace {

const int kSignals[] = {SIGTERM, SIGINT};
guint sSources[2] = {0, 0};

// Queued to the program itself, not waited for: the event loop takes it at
// its next turn.
void SendQuitToSelf() {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    AEInitializeDesc(&target);
    if (AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target) != noErr) return;
    AppleEvent event, reply;
    AEInitializeDesc(&event);
    AEInitializeDesc(&reply);
    if (AECreateAppleEvent(kCoreEventClass, kAEQuitApplication, &target, kAutoGenerateReturnID, kAnyTransactionID,
                           &event) == noErr)
        AESend(&event, &reply, kAENoReply | kAENeverInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
               nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&target);
}

gboolean OnSignal(gpointer) {
    SendQuitToSelf();
    return G_SOURCE_CONTINUE;
}

} // namespace

void QuitSignals::Install() {
    for (size_t i = 0; i < 2; ++i)
        if (!sSources[i]) sSources[i] = g_unix_signal_add(kSignals[i], OnSignal, nullptr);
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
