/*
 * Turns the dialog's descriptor into a file reference and reverses the standard filter's answer,
 * since that filter names what to hide. It replaces the base ObjectFilter entirely, so
 * AcceptInvisibles and AcceptDirectories are not consulted.
 */
#include "src/framework/navigation/CNavFileFilterForStandard.h"

#include "src/foundation/files/TFSSpec.h"
#include "src/framework/navigation/CStandardFileFilter.h"

bool CNavFileFilterForStandard::ObjectFilter(AEDesc* item, void*, void*, short) {
    if (!item) return false;
    if (item->descriptorType != typeFSS && item->descriptorType != typeFSRef) return true;
    try {
        TFSSpec spec;
        if (item->descriptorType == typeFSRef) {
            FSRef ref;
            if (AEGetDescData(item, &ref, sizeof ref) != noErr) return false;
            spec = TFSSpec(ref);
        } else {
            FSSpec classic;
            if (AEGetDescData(item, &classic, sizeof classic) != noErr) return false;
            spec = TFSSpec(classic);
        }
        if (!spec.Exists()) return false;
        return !fStandard.FilterFile(spec);
    } catch (...) {
        // An exception refuses the item instead of passing through the dialog.
        return false;
    }
}
