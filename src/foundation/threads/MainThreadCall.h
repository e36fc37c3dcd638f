// Runs a call on the main thread and waits for its result: at once on the
// main thread, otherwise at the main thread's next yield while the caller
// waits. A thread handling a failure first gives back the task level it
// holds. A failure of the call is raised again on the calling thread.
#pragma once

#include "base/MacTypes.h"

#include <functional>

SInt32 RunOnMainThread(std::function<SInt32()> call);
