/*
 * Forwards theme state calls to the system after a feature check.
 */
#include "src/foundation/graphics/UAppearance.h"

#include "src/foundation/system/UEnvironment.h"

OSStatus UAppearance::GetThemeDrawingState(ThemeDrawingState* state) {
    *state = nullptr;
    if (!UEnvironment::HasFeature(kEnvAppearance110)) return kAppearanceMissing;
    // The leading :: reaches the system's function; without it the method would call itself.
    return ::GetThemeDrawingState(state);
}

OSStatus UAppearance::SetThemeDrawingState(ThemeDrawingState state, bool disposeNow) {
    if (!UEnvironment::HasFeature(kEnvAppearance110)) return kAppearanceMissing;
    return ::SetThemeDrawingState(state, disposeNow);
}
