#include "src/foundation/system/UAuthorization.h"

#include "security/Authorization.h"

#include <cstring>

namespace {

constexpr AuthorizationFlags kAskFlags =
    kAuthorizationFlagInteractionAllowed | kAuthorizationFlagExtendRights;

// A reference for one call only, freed at its end.
class StAuthorization {
public:
    StAuthorization() { fStatus = AuthorizationCreate(nullptr, nullptr, kAuthorizationFlagDefaults, &fRef); }
    ~StAuthorization() {
        if (fRef) AuthorizationFree(fRef, kAuthorizationFlagDefaults);
    }
    StAuthorization(const StAuthorization&) = delete;
    StAuthorization& operator=(const StAuthorization&) = delete;

    OSStatus Status() const { return fStatus; }
    AuthorizationRef Ref() const { return fRef; }

private:
    AuthorizationRef fRef = nullptr;
    OSStatus fStatus;
};

OSStatus CopyAdminRight(AuthorizationRef ref, const char* toolPath) {
    AuthorizationItem right{kAuthorizationRightExecute, toolPath ? std::strlen(toolPath) : 0,
                            const_cast<char*>(toolPath), 0};
    AuthorizationRights rights{1, &right};
    return AuthorizationCopyRights(ref, &rights, nullptr, kAskFlags, nullptr);
}

} // namespace

OSStatus UAuthorization::Init() {
    return errAuthorizationSuccess;
}

// Rights are never kept here, so whether the user may act as administrator
// is known only by asking: the helper runs without a command, which changes
// nothing, along the same road as any privileged call.
OSStatus UAuthorization::Authenticate() {
    char* const noCommand[] = {nullptr};
    return ExecutePrivCmd(AuthorizationHelperPath(), noCommand);
}

OSStatus UAuthorization::ExecutePrivCmd(const char* toolPath, char* const* arguments) {
    StAuthorization authorization;
    if (authorization.Status() != errAuthorizationSuccess) return authorization.Status();
    OSStatus status = CopyAdminRight(authorization.Ref(), toolPath);
    if (status != errAuthorizationSuccess) return status;
    return AuthorizationExecuteWithPrivileges(authorization.Ref(), toolPath, kAuthorizationFlagDefaults,
                                              arguments, nullptr);
}
