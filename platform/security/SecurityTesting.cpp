/*
 * Replaces both static paths under one hold of the lock their readers take, as a friend of
 * PrivilegedHelper.
 */
#include "security/SecurityTesting.h"

#include "security/Authorization.h"
#include "security/PrivilegedHelper.h"

void AuthorizationTestingSetPaths(const char* helper, const char* launcher) {
    std::lock_guard<std::mutex> hold(PrivilegedHelper::sLock);
    PrivilegedHelper::sHelper = helper ? helper : kPrivilegedHelperPath;
    PrivilegedHelper::sLauncher = launcher ? launcher : kPolkitExecPath;
}
