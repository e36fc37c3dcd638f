#include "security/PrivilegedHelper.h"

#include "security/Authorization.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

std::mutex PrivilegedHelper::sLock;
std::string PrivilegedHelper::sHelper = kPrivilegedHelperPath;
std::string PrivilegedHelper::sLauncher = kPolkitExecPath;

namespace {

// pkexec's own statuses: the user dismissed the dialog or was not authorised.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;
constexpr int kLaunchFailed = 128;
// The kernel keeps this much of a program's name as the process's name.
constexpr size_t kProcessNameLength = 15;

bool OnlyRootMayChange(const struct stat& info) {
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::vector<char*> Argv(const std::string& launcher, const std::string& helper, char* const* arguments) {
    std::vector<char*> argv{const_cast<char*>(launcher.c_str()), const_cast<char*>(helper.c_str())};
    for (char* const* a = arguments; a && *a; ++a)
        argv.push_back(*a);
    argv.push_back(nullptr);
    return argv;
}

// The name the kernel gives a process that runs the program at path.
std::string ProcessNameOf(const std::string& path) {
    return path.substr(path.rfind('/') + 1, kProcessNameLength);
}

// The name of a process, which exec changes: after the launcher has handed
// over, the process bears the helper's name.
std::string ProcessName(pid_t pid) {
    std::string file = "/proc/" + std::to_string(pid) + "/comm";
    int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::string();
    char text[64];
    ssize_t n = read(fd, text, sizeof text);
    close(fd);
    std::string name(text, size_t(n > 0 ? n : 0));
    if (!name.empty() && name.back() == '\n') name.pop_back();
    return name;
}

// pkexec answers 126 and 127 for itself only before it hands over; the same
// numbers from the helper are the helper's own failure.
OSStatus StatusOfExit(int status, bool helperEnded) {
    if (!WIFEXITED(status)) return errAuthorizationToolExecuteFailure;
    int code = WEXITSTATUS(status);
    if (code == 0) return errAuthorizationSuccess;
    if (!helperEnded && code == kPkexecDismissed) return errAuthorizationCanceled;
    if (!helperEnded && code == kPkexecNotAuthorized) return errAuthorizationDenied;
    return errAuthorizationToolExecuteFailure;
}

// Whether the helper was what ended; the child is left to be reaped.
bool HelperEnded(pid_t child, const std::string& helper) {
    siginfo_t info{};
    while (waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) != 0)
        if (errno != EINTR) return false;
    return ProcessName(child) == ProcessNameOf(helper);
}

} // namespace

std::string PrivilegedHelper::Path() {
    std::lock_guard<std::mutex> hold(sLock);
    return sHelper;
}

std::string PrivilegedHelper::Launcher() {
    std::lock_guard<std::mutex> hold(sLock);
    return sLauncher;
}

bool PrivilegedHelper::IsTrusted(const std::string& path) {
    struct stat info;
    if (path.empty() || path[0] != '/' || lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        !OnlyRootMayChange(info) || !(info.st_mode & S_IXUSR))
        return false;
    // Whoever may change a folder on the way may put another program in the
    // helper's place; a link on the way is not followed but refused.
    for (std::string folder = path; folder != "/";) {
        size_t slash = folder.rfind('/');
        folder = slash == 0 ? "/" : folder.substr(0, slash);
        if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !OnlyRootMayChange(info))
            return false;
    }
    return true;
}

OSStatus PrivilegedHelper::Run(char* const* arguments) {
    std::string helper = Path(), launcher = Launcher();
    if (!IsTrusted(helper) || access(launcher.c_str(), X_OK) != 0) return errAuthorizationToolExecuteFailure;
    std::vector<char*> argv = Argv(launcher, helper, arguments);
    // pkexec sets up the helper's environment itself; nothing of ours is passed.
    char* const emptyEnvironment[] = {nullptr};
    pid_t child = fork();
    if (child < 0) return errAuthorizationInternal;
    if (child == 0) {
        execve(launcher.c_str(), argv.data(), emptyEnvironment);
        _exit(kLaunchFailed);
    }
    bool helperEnded = HelperEnded(child, helper);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return errAuthorizationInternal;
    }
    return StatusOfExit(status, helperEnded);
}
