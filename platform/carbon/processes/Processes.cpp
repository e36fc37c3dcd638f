/*
 * Flushes stdio and ends the process through std::exit, so atexit handlers still run.
 */
#include "carbon/processes/Processes.h"

#include <cstdio>
#include <cstdlib>

void ExitToShell() {
    std::fflush(nullptr);
    std::exit(EXIT_FAILURE);
}
