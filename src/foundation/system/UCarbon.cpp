/*
 * Wraps Gestalt and bundle lookups for the rest of the program. The two Gestalt questions are
 * asked on first use and their answers kept in file-level variables; bundle and resource lookups
 * start afresh on each call. Resource lookups report failure by result code, whereas the version
 * query by path raises it through Fail.
 */
#include "src/foundation/system/UCarbon.h"

#include "base/Gestalt.h"
#include "base/MacErrors.h"
#include "carbon/events/Events.h"
#include "files/CFURLFileRefs.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/text/TCFString.h"

#include <cstring>

namespace {

constexpr SInt32 kFirstXVersion = 0x1000;
constexpr SInt32 kAquaMenusBit = 1 << 1;

// -1 not asked yet, else 0 or 1.
int sRunningOnX = -1;
int sHasAquaMenus = -1;

bool GestaltAtLeast(OSType selector, SInt32 minimum) {
    SInt32 response = 0;
    return Gestalt(selector, &response) == noErr && response >= minimum;
}

bool GestaltBits(OSType selector, SInt32 bits) {
    SInt32 response = 0;
    // Every requested bit must be set, not just one of them; a Gestalt error counts as no.
    return Gestalt(selector, &response) == noErr && (response & bits) == bits;
}

} // namespace

bool UCarbon::RunningOnX() {
    if (sRunningOnX < 0) sRunningOnX = GestaltAtLeast('sysv', kFirstXVersion) ? 1 : 0;
    return sRunningOnX == 1;
}

bool UCarbon::HasAquaMenus() {
    if (sHasAquaMenus < 0) sHasAquaMenus = GestaltBits('menu', kAquaMenusBit) ? 1 : 0;
    return sHasAquaMenus == 1;
}

bool UCarbon::InitQDPatternOrigin() {
    return false;
}

void UCarbon::CallQDSetPatternOrigin(Point) {}

UInt32 UCarbon::GetApplicationVersion() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    return bundle ? CFBundleGetVersionNumber(bundle) : 0;
}

// The result covers only the FSRef step, so noErr can come with a null bundle when none could be
// made; callers must test both. A bundle returned is the caller's to release.
OSErr UCarbon::CreateBundleFromFSSpec(const FSSpec* spec, CFBundleRef* bundle) {
    *bundle = nullptr;
    FSRef ref;
    OSErr err = FSpMakeFSRef(spec, &ref);
    if (err != noErr) return err;
    if (CFURLRef url = CFURLCreateFromFSRef(nullptr, &ref)) {
        *bundle = CFBundleCreate(nullptr, url);
        CFRelease(url);
    }
    return err;
}

OSErr UCarbon::GetResourceFSRef(ConstStr255Param name, FSRef& ref) {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle || !name) return fnfErr;
    CFStringRef fileName = CFStringCreateWithPascalString(nullptr, name, TCFString::DefaultEncoding());
    if (!fileName) return fnfErr;
    // With no separate type or subfolder given, the name must carry its own extension.
    CFURLRef url = CFBundleCopyResourceURL(bundle, fileName, nullptr, nullptr);
    CFRelease(fileName);
    if (!url) return fnfErr;
    Boolean found = CFURLGetFSRef(url, &ref);
    CFRelease(url);
    return found ? noErr : fnfErr;
}

OSErr UCarbon::GetResourceFSSpec(ConstStr255Param name, FSSpec& spec) {
    FSRef ref;
    if (GetResourceFSRef(name, ref) != noErr) return fnfErr;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr) return fnfErr;
    return noErr;
}

OSStatus UCarbon::GetBundleVersion(const char* path, unsigned long* version) {
    CFURLRef url = path ? CFURLCreateFromFileSystemRepresentation(nullptr, reinterpret_cast<const UInt8*>(path),
                                                                  CFIndex(std::strlen(path)), true)
                        : nullptr;
    CFBundleRef bundle = url ? CFBundleCreate(nullptr, url) : nullptr;
    if (url) CFRelease(url);
    if (!bundle) Fail(kNilObjectErr);
    // The value found belongs to the bundle, so only whether it exists is kept past the release.
    bool hasVersion = CFBundleGetValueForInfoDictionaryKey(bundle, kCFBundleVersionKey) != nullptr;
    UInt32 number = hasVersion ? CFBundleGetVersionNumber(bundle) : 0;
    // Released before Fail can raise, which would otherwise leave the bundle held.
    CFRelease(bundle);
    if (!hasVersion) Fail(paramErr);
    *version = number;
    return noErr;
}

void UCarbon::UpdateNibWindow(WindowRef) {
    RunOnMainThread([] {
        EventRecord event;
        // A mask of 0 asks for no event type; the call is made only for the processing that goes
        // with it.
        EventAvail(0, &event);
        return SInt32(0);
    });
}
