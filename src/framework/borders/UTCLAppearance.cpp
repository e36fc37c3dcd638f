#include "src/framework/borders/UTCLAppearance.h"

#include "base/Gestalt.h"

namespace {

// Bit 0 of the Gestalt answer.
constexpr SInt32 kAppearanceExists = 1;

} // namespace

bool UTCLAppearance::HasAppearance() {
    SInt32 response = 0;
    return Gestalt(gestaltAppearanceAttr, &response) == noErr && (response & kAppearanceExists) != 0;
}
