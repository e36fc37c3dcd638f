/*
 * Turns a nib name into a file path, the path into a parsed description held by a reference, and a
 * window name within that description into a live window. CreateNibReference goes through the
 * bundle version, which asks NibCache for the description; CreateWindowFromNib then finds the
 * window in it and hands both to NibWindowBuilder. These calls finish through Succeed or Fail,
 * which keep the shared error text in step with the returned status.
 */
#include "carbon/nib/IBCarbonRuntime.h"

#include "base/MacErrors.h"
#include "carbon/nib/NibCache.h"
#include "carbon/nib/NibWindowBuilder.h"
#include "corefoundation/CFURL.h"

#include <cstdio>
#include <memory>
#include <vector>

struct OpaqueIBNibRef {
    // Shared with NibCache, so disposing of a reference drops one owner and leaves the cached
    // description in place.
    std::shared_ptr<const carbon_internal::NibDescription> description;
};

namespace {

std::string sErrorText;

OSStatus Succeed() {
    sErrorText.clear();
    return noErr;
}

OSStatus Fail(OSStatus status, const std::string& text) {
    sErrorText = text;
    std::fprintf(stderr, "kavor: window description %s\n", text.c_str());
    return status;
}

std::string UTF8(CFStringRef string) {
    if (!string) return {};
    CFIndex length = CFStringGetLength(string);
    // A UTF-16 unit needs at most three bytes in UTF-8 and a surrogate pair four, so four per unit
    // plus the terminator is enough: 10 units get 41 bytes.
    std::vector<char> buffer(static_cast<size_t>(length) * 4 + 1);
    if (!CFStringGetCString(string, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        return {};
    return buffer.data();
}

// Resources/windows/NAME.xml of the bundle; empty when the bundle has no
// resources folder.
std::string DescriptionPath(CFBundleRef bundle, const std::string& name) {
    CFURLRef resources = bundle ? CFBundleCopyResourcesDirectoryURL(bundle) : nullptr;
    if (!resources) return {};
    UInt8 folder[4096];
    Boolean ok = CFURLGetFileSystemRepresentation(resources, true, folder, sizeof folder);
    CFRelease(resources);
    if (!ok) return {};
    return std::string(reinterpret_cast<const char*>(folder)) + "/windows/" + name + ".xml";
}

}  // namespace

OSStatus CreateNibReference(CFStringRef inNibName, IBNibRef* outNibRef) {
    return CreateNibReferenceWithCFBundle(CFBundleGetMainBundle(), inNibName, outNibRef);
}

OSStatus CreateNibReferenceWithCFBundle(CFBundleRef inBundle, CFStringRef inNibName, IBNibRef* outNibRef) {
    // Cleared before the arguments are checked, so a caller that ignores the status finds null and
    // not an old reference.
    if (outNibRef) *outNibRef = nullptr;
    if (!inNibName || !outNibRef) return Fail(paramErr, "asked for without a name or a place for the reference");
    std::string name = UTF8(inNibName);
    std::string path = DescriptionPath(inBundle, name);
    if (path.empty()) return Fail(kIBCarbonRuntimeCantFindNibFile, "\"" + name + "\": the bundle has no resources");
    std::string message;
    auto description = carbon_internal::NibCache::Shared().Get(path, message);
    if (!description) return Fail(kIBCarbonRuntimeCantFindNibFile, message);
    *outNibRef = new OpaqueIBNibRef{std::move(description)};
    return Succeed();
}

void DisposeNibReference(IBNibRef inNibRef) { delete inNibRef; }

OSStatus CreateWindowFromNib(IBNibRef inNibRef, CFStringRef inName, WindowRef* outWindow) {
    if (outWindow) *outWindow = nullptr;
    if (!inNibRef || !inName || !outWindow)
        return Fail(paramErr, "window asked for without a reference, a name or a place for the window");
    // Borrowed from the reference, which must stay undisposed until Build returns.
    const carbon_internal::NibDescription& description = *inNibRef->description;
    std::string name = UTF8(inName);
    const carbon_internal::NibWindow* window = description.FindWindow(name);
    if (!window) return Fail(kIBCarbonRuntimeCantFindObject, description.path + ": no window \"" + name + "\"");
    std::string message;
    OSStatus status = carbon_internal::NibWindowBuilder(description, *window).Build(outWindow, message);
    if (status != noErr) return Fail(status, message);
    return Succeed();
}

std::string GetNibErrorText() { return sErrorText; }
