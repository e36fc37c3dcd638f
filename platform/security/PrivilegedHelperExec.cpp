/*
 * Splits a launch in two: Prepare checks the paths and builds the argument vector before the fork,
 * and Exec then only passes it to execve.
 */
#include "security/PrivilegedHelperExec.h"

#include "security/PrivilegedHelper.h"

#include <unistd.h>

bool PrivilegedHelperExec::Prepare(const std::vector<std::string>& arguments) {
    std::string helper = PrivilegedHelper::Path();
    fLauncher = PrivilegedHelper::Launcher();
    if (!PrivilegedHelper::IsTrusted(helper) || access(fLauncher.c_str(), X_OK) != 0) return false;
    fWords = {fLauncher, helper};
    fWords.insert(fWords.end(), arguments.begin(), arguments.end());
    fArgv.clear();
    // Taken only once fWords is complete, since growing it could move the strings these pointers
    // refer to.
    for (std::string& word : fWords)
        fArgv.push_back(word.data());
    fArgv.push_back(nullptr);
    return true;
}

void PrivilegedHelperExec::Exec() const {
    // pkexec sets up the helper's environment itself; nothing of ours is passed.
    char* const emptyEnvironment[] = {nullptr};
    if (!fArgv.empty()) execve(fLauncher.c_str(), fArgv.data(), emptyEnvironment);
}
