/*
 * Answers Authorization Services calls by testing a request against one right and one tool, then
 * handing the run to PrivilegedHelper. A reference holds only a marker word, so a successful
 * AuthorizationCreate or AuthorizationCopyRights leaves nothing behind that
 * AuthorizationExecuteWithPrivileges relies on; that call checks the tool path itself. A reference
 * made by AuthorizationCreate is released through AuthorizationFree.
 */
#include "security/Authorization.h"

#include "security/PrivilegedHelper.h"

#include <cstring>
#include <string>

struct AuthorizationOpaqueRef {
    // Kept only to recognise references this module made.
    UInt32 magic = 'Auth';
};

namespace {

// Null is refused before the marker is read; any other pointer must refer to a reference not yet
// freed.
bool Valid(AuthorizationRef authorization) {
    return authorization && authorization->magic == 'Auth';
}

// Takes a length because an item's value need not end with a null byte. The whole path must match
// exactly.
bool IsHelper(const char* path, size_t length) {
    return path && std::string(path, length) == PrivilegedHelper::Path();
}

// The administrator right, for no tool or for the helper.
OSStatus CheckItem(const AuthorizationItem& item) {
    if (!item.name || std::strcmp(item.name, kAuthorizationRightExecute) != 0) return errAuthorizationDenied;
    if (item.valueLength == 0) return errAuthorizationSuccess;
    if (!item.value) return errAuthorizationInvalidSet;
    const char* tool = static_cast<const char*>(item.value);
    // strnlen stops at a null byte or at valueLength, so a path matches whether or not its length
    // counts the terminator.
    return IsHelper(tool, strnlen(tool, item.valueLength)) ? errAuthorizationSuccess : errAuthorizationDenied;
}

} // namespace

OSStatus AuthorizationCreate(const AuthorizationRights* rights, const AuthorizationEnvironment* environment,
                             AuthorizationFlags flags, AuthorizationRef* authorization) {
    if (!authorization) return errAuthorizationInvalidPointer;
    *authorization = nullptr;
    AuthorizationRef made = new AuthorizationOpaqueRef;
    if (rights && rights->count > 0) {
        // The reference is handed out only after this check, so on refusal the caller keeps the
        // null stored above.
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
    // Stays null on success too: callers learn the outcome from the status alone.
    if (authorizedRights) *authorizedRights = nullptr;
    if (!Valid(authorization)) return errAuthorizationInvalidRef;
    if (!rights || (rights->count > 0 && !rights->items)) return errAuthorizationInvalidSet;
    // All or nothing: the first refused item decides the status, and an empty set succeeds.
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
    return PrivilegedHelper::Run(arguments);
}

const char* AuthorizationHelperPath() {
    // One string per thread: the pointer returned lasts until the same thread calls again.
    static thread_local std::string path;
    path = PrivilegedHelper::Path();
    return path.c_str();
}
