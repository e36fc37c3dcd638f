// Authorization Services: running the program's one privileged helper with
// administrator rights.
//
// Over polkit: the helper is run through pkexec, which authenticates the
// user for that one execution. Rights are never kept: a reference records
// no grant, and each execution asks polkit again. Only the fixed, root-owned
// helper may run, with an argument vector; no shell is involved.
#pragma once

#include "base/MacTypes.h"

using AuthorizationRef = struct AuthorizationOpaqueRef*;
using AuthorizationFlags = UInt32;
using AuthorizationString = const char*;

struct AuthorizationItem {
    AuthorizationString name;
    size_t valueLength;
    void* value;
    UInt32 flags;
};

struct AuthorizationItemSet {
    UInt32 count;
    AuthorizationItem* items;
};
using AuthorizationRights = AuthorizationItemSet;
using AuthorizationEnvironment = AuthorizationItemSet;

enum : AuthorizationFlags {
    kAuthorizationFlagDefaults = 0,
    kAuthorizationFlagInteractionAllowed = 1 << 0,
    kAuthorizationFlagExtendRights = 1 << 1,
    kAuthorizationFlagPartialRights = 1 << 2,
    kAuthorizationFlagDestroyRights = 1 << 3,
    kAuthorizationFlagPreAuthorize = 1 << 4,
};

enum : OSStatus {
    errAuthorizationSuccess = 0,
    errAuthorizationInvalidSet = -60001,
    errAuthorizationInvalidRef = -60002,
    errAuthorizationInvalidPointer = -60004,
    errAuthorizationDenied = -60005,
    errAuthorizationCanceled = -60006,
    errAuthorizationInteractionNotAllowed = -60007,
    errAuthorizationInternal = -60008,
    errAuthorizationToolExecuteFailure = -60031,
    errAuthorizationToolEnvironmentError = -60032,
};

inline constexpr const char* kAuthorizationRightExecute = "system.privilege.admin";

// The one tool that may run with rights, and the polkit launcher. Run
// without arguments, the helper changes nothing and ends with 0: running it
// so asks the user whether they may act as administrator.
inline constexpr const char* kPrivilegedHelperPath = "/usr/libexec/kavor/kavor-helper";
inline constexpr const char* kPolkitExecPath = "/usr/bin/pkexec";

// The helper that runs (the fixed path, unless a test put another in place).
const char* AuthorizationHelperPath();

OSStatus AuthorizationCreate(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                             AuthorizationFlags flags, AuthorizationRef* authorization);
OSStatus AuthorizationFree(AuthorizationRef authorization, AuthorizationFlags flags);
// Checks that the rights asked for are ones this program may be given: the
// administrator right, for the helper when a tool is named. Nothing is
// granted ahead: the user is asked when the helper runs.
OSStatus AuthorizationCopyRights(AuthorizationRef authorization, const AuthorizationRights* rights,
                                 const AuthorizationEnvironment* environment, AuthorizationFlags flags,
                                 AuthorizationRights** authorizedRights);
// Runs the helper through pkexec with the arguments (a list ending with
// null) and waits for it. Canceled or Denied when polkit refused, the tool
// failure status when the helper could not run or failed (its own exit
// statuses 126 and 127 included). The helper runs only when it is root's and
// only root may change it and every folder above it.
OSStatus AuthorizationExecuteWithPrivileges(AuthorizationRef authorization, const char* pathToTool,
                                            AuthorizationFlags options, char* const* arguments,
                                            void** communicationsPipe);
