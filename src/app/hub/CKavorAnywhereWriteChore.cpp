/*
 * Starts the document's write in server mode and shows an alert when it fails.
 */
#include "src/app/hub/CKavorAnywhereWriteChore.h"

#include "src/app/document/CRiduDORURDoc.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/network/server/CSizzlevoireHub.h"

// A write that cannot start at all still lets the waiting session go.
void CKavorAnywhereWriteChore::Perform(long*) {
    if (!gDoc) {
        CSizzlevoireHub::Get().ForcedDoWriteReset();
        return;
    }
    try {
        if (OSStatus status = gDoc->DoWrite(nullptr, true, fUserInformation); status != noErr) {
            TCFString none;
            ErrorAlert(status, &none);
        }
    } catch (const LException& e) {
        // Comes before the alert, so that the session is let go without waiting for someone to
        // answer it.
        CSizzlevoireHub::Get().ForcedDoWriteReset();
        ErrorAlert(e);
    }
}
