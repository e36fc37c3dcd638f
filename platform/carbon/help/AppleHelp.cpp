/*
 * Keeps a table of help book folders by name and opens their pages. AHRegisterHelpBook reads name
 * and folder from a bundle's Info.plist and stores them if the folder exists; AHGotoPage looks the
 * name up, checks the page and passes its file URI to the desktop's default handler. A book must
 * be registered before its pages can be opened.
 */
#include "carbon/help/AppleHelp.h"

#include "base/MacErrors.h"
#include "carbon/windows/PresenterObserver.h"
#include "corefoundation/CFBundle.h"
#include "corefoundation/CFURL.h"
#include "files/CFURLFileRefs.h"
#include "files/LaunchServices.h"

#include <gio/gio.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::string UTF8Of(CFStringRef text) {
    if (!text) return {};
    // UTF-8 needs at most three bytes for each UTF-16 unit, so four and the terminating zero leave
    // room enough.
    std::vector<char> buffer(size_t(CFStringGetLength(text)) * 4 + 1);
    if (!CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

std::string PathOf(CFURLRef url) {
    UInt8 buffer[4096];
    if (!url || !CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return {};
    return reinterpret_cast<const char*>(buffer);
}

// Guards the map that Books returns; callers hold it for as long as they use the map or an
// iterator into it.
std::mutex sLock;
// Registered books by name: their folders.
std::map<std::string, std::filesystem::path>& Books() {
    static std::map<std::string, std::filesystem::path> books;
    return books;
}

// A page inside the book: relative, with no step up out of it.
bool StaysInside(const std::filesystem::path& page) {
    // An absolute page is refused because joining it to the book's folder would discard the
    // folder.
    if (page.empty() || page.is_absolute()) return false;
    for (const auto& part : page)
        if (part == "..") return false;
    return true;
}

OSStatus Launch(const std::string& uri) {
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return launched ? noErr : kLSApplicationNotFoundErr;
}

} // namespace

OSStatus AHRegisterHelpBook(const FSRef* appBundleRef) {
    if (!appBundleRef) return paramErr;
    CFURLRef url = CFURLCreateFromFSRef(nullptr, appBundleRef);
    if (!url) return fnfErr;
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    if (!bundle) return fnfErr;
    auto name = static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookName")));
    auto folder =
        static_cast<CFStringRef>(CFBundleGetValueForInfoDictionaryKey(bundle, CFSTR("CFBundleHelpBookFolder")));
    OSStatus status = fnfErr;
    // A property list may hold other types under these keys, so the casts above count only once
    // the type IDs match.
    if (name && folder && CFGetTypeID(name) == CFStringGetTypeID() && CFGetTypeID(folder) == CFStringGetTypeID()) {
        CFURLRef resources = CFBundleCopyResourcesDirectoryURL(bundle);
        std::filesystem::path book = std::filesystem::path(PathOf(resources)) / UTF8Of(folder);
        if (resources) CFRelease(resources);
        std::error_code ignored;
        if (std::filesystem::is_directory(book, ignored)) {
            std::lock_guard<std::mutex> lock(sLock);
            // Registering a name again replaces its folder.
            Books()[UTF8Of(name)] = book;
            status = noErr;
        }
    }
    // The name and folder strings belong to the bundle, so it is released only after their last
    // use.
    CFRelease(bundle);
    return status;
}

OSStatus AHGotoPage(CFStringRef bookName, CFStringRef path, CFStringRef anchor) {
    if (!bookName) return paramErr;
    std::filesystem::path book;
    {
        std::lock_guard<std::mutex> lock(sLock);
        auto found = Books().find(UTF8Of(bookName));
        if (found == Books().end()) return kAHInternalErrBookNotRegistered;
        // Copied out so that the lock is free during the file checks and the launch.
        book = found->second;
    }
    std::filesystem::path page = path ? std::filesystem::path(UTF8Of(path)) : "index.html";
    if (!StaysInside(page)) return paramErr;
    std::filesystem::path file = book / page;
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(file, ignored)) return kAHInternalErr;
    if (!carbon_internal::CurrentPresenterObserver()) {
        std::fprintf(stderr, "Help: %s\n", file.c_str());
        return noErr;
    }
    gchar* uri = g_filename_to_uri(file.c_str(), nullptr, nullptr);
    if (!uri) return kAHInternalErr;
    std::string address = uri;
    g_free(uri);
    std::string mark = UTF8Of(anchor);
    // Added after the conversion, which would have escaped the '#' as part of the file name.
    if (!mark.empty()) address += "#" + mark;
    return Launch(address);
}
