// Hands an event that came over the socket to the installed handlers, on the
// main thread, and makes the reply message from what they answered.
#pragma once

#include "appleevents/MessageFormat.h"

#include <sys/types.h>

class TransportDispatch {
public:
    // Handles `event` from process `sender`. With `reply`, fills it with the
    // reply message: the handler's parameters, and 'errn' when it failed
    // without saying so itself. Without, the handler gets a null reply.
    // Main thread only.
    static void Handle(const tMessage& event, pid_t sender, tMessage* reply);
};
