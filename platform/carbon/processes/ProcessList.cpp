/*
 * Finds the running copies of this program by scanning /proc. A process counts as a copy when it
 * has the same user, the same executable file and the same settings folder, the last worked out
 * from its environment. GetNextProcess scans afresh on each call and keeps no cursor beyond the
 * caller's process number.
 */
#include "carbon/processes/ProcessList.h"

#include "base/MacErrors.h"
#include "base/UserFolders.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace {

constexpr OSErr kProcNotFound = -600;

std::string ProcPath(pid_t pid, const char* entry) {
    return "/proc/" + std::to_string(pid) + "/" + entry;
}

// Device and inode identify the file, so differing paths to one file still match; a failed stat
// counts as different.
bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool OwnedByMe(pid_t pid) {
    struct stat st {};
    return stat(ProcPath(pid, "").c_str(), &st) == 0 && st.st_uid == geteuid();
}

// NAME=value entries, NUL-separated; null for a name that is not there.
const char* FindVariable(const std::string& environment, const std::string& name) {
    const std::string prefix = name + "=";
    // Compares only at the start of an entry, so HOME does not match inside another name. In
    // "A=1\0HOME=/u" the second entry starts at 4 and the value at 9. The result points into
    // environment and must not outlive it.
    for (size_t at = 0; at < environment.size();) {
        const size_t end = environment.find('\0', at);
        if (environment.compare(at, prefix.size(), prefix) == 0)
            return environment.c_str() + at + prefix.size();
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return nullptr;
}

// The set keeps pids in ascending order, which GetNextProcess relies on.
std::set<pid_t> Processes() {
    std::set<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (!proc) return pids;
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        // Names such as "self" leave end on a letter and are skipped.
        if (end && *end == '\0' && pid > 0) pids.insert(pid_t(pid));
    }
    closedir(proc);
    return pids;
}

} // namespace

namespace carbon_internal {

std::string ConfigFolderOf(pid_t pid) {
    std::ifstream in(ProcPath(pid, "environ"), std::ios::binary);
    if (!in) return std::string();
    const std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (environment.empty()) return std::string();
    const char* config = FindVariable(environment, "XDG_CONFIG_HOME");
    const char* home = FindVariable(environment, "HOME");
    std::string base;
    // A relative XDG_CONFIG_HOME is passed over in favour of HOME: with HOME=/home/u the answer is
    // /home/u/.config/Kavor.
    if (config && config[0] == '/')
        base = config;
    else if (home && home[0] == '/')
        base = std::string(home) + "/.config";
    else
        return std::string();
    // Trailing slashes go, so that two spellings of one folder compare equal as strings.
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + "/Kavor";
}

bool IsCopyOfThisProgram(pid_t pid) {
    if (pid == getpid()) return true;
    if (!OwnedByMe(pid) || !SameFile(ProcPath(pid, "exe"), "/proc/self/exe")) return false;
    return ConfigFolderOf(pid) == KavorConfigFolder();
}

} // namespace carbon_internal

OSErr GetNextProcess(ProcessSerialNumber* PSN) {
    if (!PSN) return paramErr;
    const pid_t after = PSN->lowLongOfPSN == kNoProcess ? 0 : pid_t(PSN->lowLongOfPSN);
    // With copies 120 and 450, the calls give 120, then 450, then -600 with PSN left at 450. Going
    // by number lets the walk continue even if process 120 has ended meanwhile.
    for (pid_t pid : Processes()) {
        if (pid <= after || !carbon_internal::IsCopyOfThisProgram(pid)) continue;
        *PSN = ProcessSerialNumber{0, UInt32(pid)};
        return noErr;
    }
    return kProcNotFound;
}
