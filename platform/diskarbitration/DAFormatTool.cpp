/*
 * Find resolves a bare tool name, and Run spawns the result with both output streams joined in one
 * pipe. Run drains the pipe before it waits for the child, because a tool blocked on a full pipe
 * would never exit.
 */
#include "diskarbitration/DAFormatTool.h"

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

std::string DAFormatTool::Find(const std::string& tool) {
    // A slash in the name could lead outside the four folders.
    if (tool.empty() || tool.find('/') != std::string::npos) return std::string();
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
        std::string path = std::string(folder) + "/" + tool;
        if (access(path.c_str(), X_OK) == 0) return path;
    }
    return std::string();
}

int DAFormatTool::Run(const std::vector<std::string>& arguments, std::string& output) {
    output.clear();
    const std::string path = arguments.empty() ? std::string() : Find(arguments[0]);
    if (path.empty()) {
        output = (arguments.empty() ? std::string("no tool") : arguments[0]) + " is not installed";
        return 127;
    }
    int pipeFds[2];
    // Close-on-exec shuts the pipe's own descriptors in the child; the copies made as 1 and 2 stay
    // open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return 127;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = -1;
    int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read loop would never see the end of the output.
    close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // Past the limit, output is still read but dropped, so the tool can go on writing.
        if (output.size() < 65536) output.append(buffer, size_t(n));
    }
    close(pipeFds[0]);
    if (spawned != 0) return 127;
    int status = 0;
    while (waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return 127;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // A tool killed by signal 9 gives 137.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 127;
}
