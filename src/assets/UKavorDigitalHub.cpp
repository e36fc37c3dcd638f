/*
 * Registers the program's desktop file for one blank-disc content type, in all roles, and returns
 * that call's status.
 */
#include "src/assets/UKavorDigitalHub.h"

#include "files/DefaultHandlers.h"
#include "src/foundation/text/TCFString.h"

OSStatus UKavorDigitalHub::SetKavorAsDefaultHandler(bool dvd) {
    return LSSetDefaultRoleHandlerForContentType(TCFString(dvd ? kBlankDVD : kBlankCD).StringRef(),
                                                 kLSRolesAll, TCFString(kDesktopFile).StringRef());
}
