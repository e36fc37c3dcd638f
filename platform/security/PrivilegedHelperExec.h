// Running the privileged helper in a child process the caller makes itself,
// for callers that must hand the helper a descriptor of their own (a socket
// as its standard output). Everything is checked and built in the parent;
// the child only executes.
#pragma once

#include <string>
#include <vector>

class PrivilegedHelperExec {
public:
    // False when the helper is not the trusted one or the launcher is
    // missing (PrivilegedHelper::IsTrusted).
    bool Prepare(const std::vector<std::string>& arguments);
    // In the child: executes the launcher with the helper and the arguments,
    // with an empty environment. Returns only when that failed. Safe after
    // fork: it allocates nothing.
    void Exec() const;

private:
    std::string fLauncher;
    std::vector<std::string> fWords;
    std::vector<char*> fArgv;
};
