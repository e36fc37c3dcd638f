#include "carbon/Sound.h"

#include "carbon/InteractionPolicy.h"

#include <unistd.h>

void SysBeep(short /*duration*/) {
    if (isatty(STDERR_FILENO)) {
        static const char kBell = '\a';
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, &kBell, 1);
    }
    if (InteractionObserver* observer = CurrentInteractionObserver()) observer->Beeped();
}
