// Opening a URL: the handler is a child process that nobody waits for, so a
// thread of its own collects it when it ends.
#include "files/LaunchServices.h"

#include "base/MacErrors.h"
#include "corefoundation/CFString.h"

#include <cctype>
#include <cerrno>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kOpener = "xdg-open";

std::string UTF8Of(CFStringRef text) {
    std::vector<char> buffer(size_t(CFStringGetLength(text)) * 4 + 1);
    if (!CFStringGetCString(text, buffer.data(), CFIndex(buffer.size()), kCFStringEncodingUTF8)) return {};
    return buffer.data();
}

// A scheme first, so the opener never reads the URL as one of its options.
bool HasScheme(const std::string& url) {
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        char c = url[i];
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

} // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
    if (!inURL || outLaunchedURL) return paramErr;
    std::string url = UTF8Of(CFURLGetString(inURL));
    if (!HasScheme(url)) return paramErr;
    std::string opener = kOpener;
    char* argv[] = {opener.data(), url.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, kOpener, nullptr, nullptr, argv, environ) != 0) return kLSApplicationNotFoundErr;
    std::thread([child] {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return noErr;
}
