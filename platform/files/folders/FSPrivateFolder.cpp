/*
 * Makes and checks folders that belong to the user alone. Ensure applies the same checks whether
 * it made the folder or found it there, while MakeUnique leaves name and mode to mkdtemp.
 */
#include "files/folders/FSPrivateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int MakeParents(const std::string& path) {
    // The search starts after the leading slash: "/a/b/c" makes "/a" and "/a/b" and leaves "c" to
    // Ensure.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        if (mkdir(path.substr(0, slash).c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    return 0;
}

} // namespace

int FSPrivateFolder::Ensure(const std::string& path, bool create) {
    if (create) {
        if (int err = MakeParents(path)) return err;
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    }
    struct stat st;
    // lstat looks at a link itself, which then fails the folder test.
    if (lstat(path.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return EEXIST;
    // Mode 0755 gives 055 here and is tightened; 0700 gives 0 and is left alone.
    if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return errno;
    return 0;
}

std::string FSPrivateFolder::MakeUnique(const std::string& parent, const std::string& prefix) {
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return std::string();
    return pattern;
}
