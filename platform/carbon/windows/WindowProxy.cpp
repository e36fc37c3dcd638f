// The proxy icon of a document window. The model keeps the file's path; a
// presenter with a display hears of it as a change of the title area and
// shows the file's icon as the window's.
#include "base/MacErrors.h"
#include "carbon/windows/PresenterObserver.h"
#include "carbon/windows/WindowRecord.h"
#include "files/Files.h"

#include <climits>

namespace {

void TitleAreaChanged(WindowRef window) {
    if (PresenterObserver* o = carbon_internal::CurrentPresenterObserver()) o->WindowRetitled(window);
}

} // namespace

OSStatus SetWindowProxyFSSpec(WindowRef window, const FSSpec* inFile) {
    if (!window) return errInvalidWindowRef;
    if (!inFile) return paramErr;
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(inFile, &ref)) return err;
    UInt8 path[PATH_MAX];
    if (OSStatus err = FSRefMakePath(&ref, path, sizeof path)) return err;
    const std::string proxy(reinterpret_cast<const char*>(path));
    if (proxy == window->proxyPath) return noErr;
    window->proxyPath = proxy;
    TitleAreaChanged(window);
    return noErr;
}

OSStatus GetWindowProxyFSSpec(WindowRef window, FSSpec* outFile) {
    if (!window) return errInvalidWindowRef;
    if (!outFile) return paramErr;
    if (window->proxyPath.empty()) return errWindowDoesNotHaveProxy;
    FSRef ref;
    if (OSStatus err =
            FSPathMakeRef(reinterpret_cast<const UInt8*>(window->proxyPath.c_str()), &ref, nullptr))
        return err;
    return FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, outFile, nullptr);
}

OSStatus RemoveWindowProxy(WindowRef window) {
    if (!window) return errInvalidWindowRef;
    if (window->proxyPath.empty()) return noErr;
    window->proxyPath.clear();
    TitleAreaChanged(window);
    return noErr;
}
