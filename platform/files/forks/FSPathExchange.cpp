/*
 * Swaps two paths and reports failure as an errno value. Exchange tries the single kernel call
 * first and falls back to plain renames only when that call is unsupported, so a real error such
 * as a missing path is returned without touching either file.
 */
#include "files/forks/FSPathExchange.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>

std::atomic<bool> FSPathExchange::sForceFallback{false};

namespace {

// A name in a's folder that nothing has, claimed by renaming a to it.
int RenameToFreeName(const std::string& a, std::string& parked) {
    std::random_device random;
    size_t slash = a.rfind('/');
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%08x", unsigned(random()));
        // Staying in a's own folder keeps the rename within one file system. Without a slash, npos
        // + 1 wraps to 0 and the name is relative, as a is.
        parked = a.substr(0, slash + 1) + ".kavor-exchange-" + suffix;
        if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, parked.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
        struct stat st;
        // Plain rename replaces an existing target, so where RENAME_NOREPLACE is unsupported the
        // name is looked up first.
        if (lstat(parked.c_str(), &st) == 0) continue;
        return rename(a.c_str(), parked.c_str()) == 0 ? 0 : errno;
    }
    return EEXIST;
}

} // namespace

int FSPathExchange::Exchange(const std::string& a, const std::string& b) {
    if (!sForceFallback) {
        if (renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    }
    return ExchangeByRenames(a, b);
}

int FSPathExchange::ExchangeByRenames(const std::string& a, const std::string& b) {
    std::string parked;
    if (int err = RenameToFreeName(a, parked)) return err;
    if (rename(b.c_str(), a.c_str()) != 0) {
        // Saved first, because the rename that puts a back may overwrite errno.
        int err = errno;
        rename(parked.c_str(), a.c_str());
        return err;
    }
    if (rename(parked.c_str(), b.c_str()) != 0) {
        int err = errno;
        // At this point a holds b's file and b names nothing. b must get its file back first, or
        // the parked file would replace it at a.
        rename(a.c_str(), b.c_str());
        rename(parked.c_str(), a.c_str());
        return err;
    }
    return 0;
}
