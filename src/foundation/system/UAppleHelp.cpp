/*
 * Connects the program to Apple Help through its main bundle: the folder is registered first, so
 * that a later page request can find the book by its Info.plist name.
 */
#include "src/foundation/system/UAppleHelp.h"

#include "base/MacErrors.h"
#include "carbon/help/AppleHelp.h"
#include "corefoundation/CFBundle.h"
#include "files/CFURLFileRefs.h"

OSStatus MTPRegisterApplicationHelp() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle) return fnfErr;
    CFURLRef url = CFBundleCopyBundleURL(bundle);
    if (!url) return fnfErr;
    FSRef folder{};
    Boolean found = CFURLGetFSRef(url, &folder);
    // The copied URL is owned here and released before the result is tested, so both outcomes free
    // it.
    CFRelease(url);
    if (!found) return fnfErr;
    return AHRegisterHelpBook(&folder);
}

OSStatus GoToMyHelpPage(CFStringRef page, CFStringRef anchor) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle) return fnfErr;
    CFTypeRef name = CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName"));
    if (!name) return fnfErr;
    if (CFGetTypeID(name) != CFStringGetTypeID()) return paramErr;
    return AHGotoPage(static_cast<CFStringRef>(name), page, anchor);
}
