#include "base/UserFolders.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string Home() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    struct passwd* pw = getpwuid(geteuid());
    return pw && pw->pw_dir ? pw->pw_dir : "/";
}

} // namespace

std::string KavorConfigFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base = config && config[0] == '/' ? std::string(config) : Home() + "/.config";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/Kavor";
}
