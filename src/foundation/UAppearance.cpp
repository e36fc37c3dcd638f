#include "src/foundation/UAppearance.h"

#include "src/foundation/UEnvironment.h"

OSStatus UAppearance::GetThemeDrawingState(ThemeDrawingState* state) {
    *state = nullptr;
    if (!UEnvironment::HasFeature(kEnvAppearance110)) return kAppearanceMissing;
    return ::GetThemeDrawingState(state);
}

OSStatus UAppearance::SetThemeDrawingState(ThemeDrawingState state, bool disposeNow) {
    if (!UEnvironment::HasFeature(kEnvAppearance110)) return kAppearanceMissing;
    return ::SetThemeDrawingState(state, disposeNow);
}
