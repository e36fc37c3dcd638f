// The one program that runs with administrator rights, run through polkit's
// launcher (pkexec), and the checks made before it may run.
#pragma once

#include "base/MacTypes.h"

#include <mutex>
#include <string>

class PrivilegedHelper {
public:
    // kPrivilegedHelperPath and kPolkitExecPath, unless a test put others in place.
    static std::string Path();
    static std::string Launcher();
    // Root's own regular file, executable, that only root may change, in
    // folders only root may change, up to /.
    static bool IsTrusted(const std::string& path);
    // Runs the helper through the launcher with the arguments (a list ending
    // with null) and waits for it: 0, Canceled or Denied when the launcher
    // refused, the tool failure status when either could not run or the
    // helper failed.
    static OSStatus Run(char* const* arguments);

private:
    friend void AuthorizationTestingSetPaths(const char* helper, const char* launcher);

    static std::mutex sLock;
    static std::string sHelper;
    static std::string sLauncher;
};
