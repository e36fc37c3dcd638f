#include "security/Authorization.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

struct AuthorizationOpaqueRef {
    // Kept only to recognise references this module made.
    UInt32 magic = 'Auth';
};

namespace {

// pkexec's own statuses: the user dismissed the dialog or was not authorised.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorized = 127;

bool Valid(AuthorizationRef authorization) {
    return authorization && authorization->magic == 'Auth';
}

bool IsHelper(const char* path, size_t length) {
    return path && std::string(path, length) == kPrivilegedHelperPath;
}

// The administrator right, for no tool or for the helper.
OSStatus CheckItem(const AuthorizationItem& item) {
    if (!item.name || std::strcmp(item.name, kAuthorizationRightExecute) != 0) return errAuthorizationDenied;
    if (item.valueLength == 0) return errAuthorizationSuccess;
    if (!item.value) return errAuthorizationInvalidSet;
    const char* tool = static_cast<const char*>(item.value);
    return IsHelper(tool, strnlen(tool, item.valueLength)) ? errAuthorizationSuccess : errAuthorizationDenied;
}

// A helper that others could replace must not run as root.
bool HelperIsTrusted(const char* path) {
    struct stat info;
    if (lstat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
    return info.st_uid == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 && (info.st_mode & S_IXUSR);
}

std::vector<char*> Argv(char* const* arguments) {
    std::vector<char*> argv{const_cast<char*>(kPolkitExecPath), const_cast<char*>(kPrivilegedHelperPath)};
    for (char* const* a = arguments; a && *a; ++a)
        argv.push_back(*a);
    argv.push_back(nullptr);
    return argv;
}

OSStatus StatusOfExit(int status) {
    if (!WIFEXITED(status)) return errAuthorizationToolExecuteFailure;
    switch (WEXITSTATUS(status)) {
    case 0:
        return errAuthorizationSuccess;
    case kPkexecDismissed:
        return errAuthorizationCanceled;
    case kPkexecNotAuthorized:
        return errAuthorizationDenied;
    default:
        return errAuthorizationToolExecuteFailure;
    }
}

OSStatus Run(char* const* arguments) {
    if (!HelperIsTrusted(kPrivilegedHelperPath) || access(kPolkitExecPath, X_OK) != 0)
        return errAuthorizationToolExecuteFailure;
    std::vector<char*> argv = Argv(arguments);
    // pkexec sets up the helper's environment itself; nothing of ours is passed.
    char* const emptyEnvironment[] = {nullptr};
    pid_t child = fork();
    if (child < 0) return errAuthorizationInternal;
    if (child == 0) {
        execve(kPolkitExecPath, argv.data(), emptyEnvironment);
        _exit(kPkexecNotAuthorized + 1);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return errAuthorizationInternal;
    }
    return StatusOfExit(status);
}

} // namespace

OSStatus AuthorizationCreate(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                             AuthorizationFlags flags, AuthorizationRef* authorization) {
    if (!authorization) return errAuthorizationInvalidPointer;
    *authorization = nullptr;
    AuthorizationRef made = new AuthorizationOpaqueRef;
    if (rights && rights->count > 0) {
        OSStatus status = AuthorizationCopyRights(made, rights, environment, flags, nullptr);
        if (status != errAuthorizationSuccess) {
            delete made;
            return status;
        }
    }
    *authorization = made;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags) {
    if (!Valid(authorization)) return errAuthorizationInvalidRef;
    authorization->magic = 0;
    delete authorization;
    return errAuthorizationSuccess;
}

OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights* rights,
                                 const AuthorizationEnvironment*, AuthorizationFlags,
                                 AuthorizationRights** authorizedRights) {
    if (authorizedRights) *authorizedRights = nullptr;
    if (!Valid(authorization)) return errAuthorizationInvalidRef;
    if (!rights || (rights->count > 0 && !rights->items)) return errAuthorizationInvalidSet;
    for (UInt32 i = 0; i < rights->count; ++i) {
        OSStatus status = CheckItem(rights->items[i]);
        if (status != errAuthorizationSuccess) return status;
    }
    return errAuthorizationSuccess;
}

OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool,
                                            AuthorizationFlags, char* const* arguments,
                                            void** communicationsPipe) {
    if (communicationsPipe) *communicationsPipe = nullptr;
    if (!Valid(authorization)) return errAuthorizationInvalidRef;
    if (!pathToTool) return errAuthorizationInvalidPointer;
    if (!IsHelper(pathToTool, std::strlen(pathToTool))) return errAuthorizationDenied;
    return Run(arguments);
}
