// A small program that serves the Apple-event socket for the Python client's
// test: it answers 'core' 'getd' with the class 'capp', quits on 'aevt'
// 'quit' or when its standard input closes, and prints "ready" once it
// listens. Usage: transport_test_server [FOLDER]; without a folder, the
// user's default one.
#include "appleevents/AppleEvents.h"
#include "appleevents/TransportServer.h"
#include "carbon/events/EventQueue.h"
#include "carbon/events/Events.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <unistd.h>

namespace {

bool sQuit = false;

OSErr AnswerClass(const AppleEvent*, AppleEvent* reply, SRefCon) {
    OSType capp = 'capp';
    return AEPutParamPtr(reply, keyDirectObject, typeType, &capp, sizeof capp);
}

OSErr Quit(const AppleEvent*, AppleEvent*, SRefCon) {
    sQuit = true;
    return noErr;
}

gboolean InputClosed(gint fd, GIOCondition, gpointer) {
    char buffer[64];
    if (read(fd, buffer, sizeof buffer) > 0) return G_SOURCE_CONTINUE;
    sQuit = true;
    carbon_internal::EndEventLoopWait();
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv) {
    AEInstallEventHandler(kAECoreSuite, kAEGetData, AnswerClass, 0, false);
    AEInstallEventHandler(kCoreEventClass, kAEQuitApplication, Quit, 0, false);
    TransportServer server;
    OSErr err = argc > 1 ? server.Start(argv[1]) : server.StartDefault();
    if (err) {
        std::fprintf(stderr, "transport_test_server: %d %s\n", err, server.ErrorText().c_str());
        return 1;
    }
    g_unix_fd_add(STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), InputClosed, nullptr);
    std::printf("ready\n");
    std::fflush(stdout);
    while (!sQuit) {
        EventRecord event;
        WaitNextEvent(everyEvent, &event, 60, nullptr);
    }
    return 0;
}
