/*
 * Counts a beep, rings the terminal, then tells whichever observers are set. The count rises
 * first, so an observer reading BeepsSoFar from Beeped already sees this beep included.
 */
#include "carbon/processes/Sound.h"

#include "base/MacTypes.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/windows/PresenterObserver.h"

#include <atomic>
#include <unistd.h>

namespace {

std::atomic<UInt32> sBeeps{0};

} // namespace

namespace carbon_internal {

UInt32 BeepsSoFar() { return sBeeps.load(); }

} // namespace carbon_internal

void SysBeep(short /*duration*/) {
    ++sBeeps;
    // Keeps the bell character out of stderr redirected to a file or pipe.
    if (isatty(STDERR_FILENO)) {
        static const char kBell = '\a';
        [[maybe_unused]] ssize_t written = write(STDERR_FILENO, &kBell, 1);
    }
    if (InteractionObserver* observer = CurrentInteractionObserver()) observer->Beeped();
    if (PresenterObserver* presenter = carbon_internal::CurrentPresenterObserver()) presenter->Beeped();
}
