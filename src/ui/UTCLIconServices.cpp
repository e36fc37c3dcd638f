/*
 * Wraps Icon Services so that callers get a reference or null instead of a status. The generic
 * icons all go through GetSystemIcon, which swallows errors; GetFileIcon leaves that choice to its
 * caller. These getters do not check HasIconServices themselves.
 */
#include "src/ui/UTCLIconServices.h"

#include "base/Gestalt.h"
#include "src/foundation/core/Fail.h"

SInt16 UTCLIconServices::sHasIconServices = -1;

namespace {

// The system version is binary-coded decimal: 0x0850 is 8.5, and 9.2.2 would be 0x0922.
constexpr SInt32 kFirstSystemWithIconServices = 0x0850;

} // namespace

bool UTCLIconServices::HasIconServices() {
    if (sHasIconServices < 0) {
        SInt32 version = 0;
        // A failed Gestalt call counts as absent, and that answer is kept too.
        bool present = Gestalt(gestaltSystemVersion, &version) == noErr && version >= kFirstSystemWithIconServices;
        sHasIconServices = present ? 1 : 0;
    }
    return sHasIconServices == 1;
}

IconRef UTCLIconServices::GetSystemIcon(OSType type) {
    IconRef icon = nullptr;
    if (GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon) != noErr) return nullptr;
    return icon;
}

IconRef UTCLIconServices::GetDefaultFolderIconRef() { return GetSystemIcon(kGenericFolderIcon); }

IconRef UTCLIconServices::GetDefaultApplicationIconRef() { return GetSystemIcon(kGenericApplicationIcon); }

IconRef UTCLIconServices::GetDefaultDocumentIconRef() { return GetSystemIcon(kGenericDocumentIcon); }

IconRef UTCLIconServices::GetDefaultCDIconRef() { return GetSystemIcon(kGenericCDROMIcon); }

IconRef UTCLIconServices::GetFileIcon(const FSSpec& file, SInt16* label, bool throwOnError) {
    IconRef icon = nullptr;
    OSErr err = GetIconRefFromFile(&file, &icon, label);
    if (err == noErr) return icon;
    if (throwOnError) Fail(err);
    return nullptr;
}
