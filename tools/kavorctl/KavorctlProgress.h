// The progress of a long write or image save on the terminal: while the
// event waits for its reply, a child process asks the program for the
// status text five times a second and redraws one line on stderr, a bar with
// the percentage, the phase and the time left. Only for a terminal: a log
// file gets nothing.
#pragma once

#include <string>
#include <sys/types.h>

class KavorctlProgress {
public:
    // Starts the child when stderr is a terminal and show is true.
    explicit KavorctlProgress(bool show);
    // Stops the child and clears its line.
    ~KavorctlProgress();
    KavorctlProgress(const KavorctlProgress&) = delete;
    KavorctlProgress& operator=(const KavorctlProgress&) = delete;

    // The line drawn for a status text ("PHASE: NN%, TIME left"); public for
    // its tests' sake.
    static std::string Line(const std::string& status, size_t width);

private:
    [[noreturn]] static void Poll(pid_t parent);
    static bool AskStatus(std::string& text);

    pid_t fChild = -1;
};
