/*
 * Keeps at most one content callback per window in a map and runs a help tag's exchange with it.
 * HMCopyWindowTag looks the callback up and asks it to supply content; HMDisposeWindowTag later
 * looks it up afresh, so the dispose request goes to whichever callback is installed by then.
 */
#include "carbon/windows/HelpTags.h"

#include "base/MacErrors.h"

#include <map>

namespace {

std::map<WindowRef, HMWindowContentUPP>& Callbacks() {
    static std::map<WindowRef, HMWindowContentUPP> callbacks;
    return callbacks;
}

} // namespace

OSStatus HMInstallWindowContentCallback(WindowRef window, HMWindowContentUPP callback) {
    if (!IsValidWindowPtr(window)) return errInvalidWindowRef;
    if (callback) Callbacks()[window] = callback;
    else Callbacks().erase(window);
    return noErr;
}

OSStatus HMGetWindowContentCallback(WindowRef window, HMWindowContentUPP* callback) {
    if (!IsValidWindowPtr(window) || !callback) return errInvalidWindowRef;
    // Searching with find leaves the map unchanged, where indexing would add a null entry for a
    // window without a callback.
    auto found = Callbacks().find(window);
    *callback = found == Callbacks().end() ? nullptr : found->second;
    return noErr;
}

HMContentProvidedType HMCopyWindowTag(WindowRef window, Point globalMouse, HMHelpContentRec* content) {
    HMWindowContentUPP callback = nullptr;
    if (!content || HMGetWindowContentCallback(window, &callback) != noErr || !callback)
        return kHMContentNotProvided;
    *content = HMHelpContentRec{};
    // Stays the answer if the callback returns noErr without setting it.
    HMContentProvidedType provided = kHMContentNotProvided;
    if (callback(window, globalMouse, kHMSupplyContent, &provided, content) != noErr) return kHMContentNotProvided;
    return provided;
}

void HMDisposeWindowTag(WindowRef window, Point globalMouse, HMHelpContentRec* content) {
    HMWindowContentUPP callback = nullptr;
    if (!content || HMGetWindowContentCallback(window, &callback) != noErr || !callback) return;
    HMContentProvidedType provided = kHMContentNotProvided;
    callback(window, globalMouse, kHMDisposeContent, &provided, content);
}
