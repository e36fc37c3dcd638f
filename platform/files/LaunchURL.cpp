// Opening a web address with the desktop's default handler for its scheme,
// as GIO finds it (the x-scheme-handler types of mimeapps.list). Only web
// pages are opened this way: other schemes could start any program that
// claims them.
#include "files/LaunchServices.h"

#include "base/MacErrors.h"
#include "corefoundation/CFString.h"

#include <gio/gio.h>

#include <string>
#include <strings.h>
#include <vector>

namespace {

std::string UTF8Of(CFStringRef text) {
    std::vector<char> buffer(size_t(CFStringGetLength(text)) * 4 + 1);
    if (!CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

bool IsWebAddress(const std::string& url) {
    for (const char* scheme : {"http://", "https://"})
        if (strncasecmp(url.c_str(), scheme, std::char_traits<char>::length(scheme)) == 0) return true;
    return false;
}

} // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
    if (!inURL || outLaunchedURL) return paramErr;
    std::string url = UTF8Of(CFURLGetString(inURL));
    if (!IsWebAddress(url)) return paramErr;
    GError* error = nullptr;
    gboolean launched = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
    if (error) g_error_free(error);
    return launched ? noErr : kLSApplicationNotFoundErr;
}
