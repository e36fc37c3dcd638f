/*
 * Holds the one installed observer as a plain pointer that is never deleted here; null means none.
 */
#include "carbon/windows/PresenterObserver.h"

namespace {
PresenterObserver* gObserver = nullptr;
} // namespace

namespace carbon_internal {

void SetPresenterObserver(PresenterObserver* observer) { gObserver = observer; }

PresenterObserver* CurrentPresenterObserver() { return gObserver; }

} // namespace carbon_internal
