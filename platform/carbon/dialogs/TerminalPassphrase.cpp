#include "carbon/dialogs/TerminalPassphrase.h"

#include "base/MacErrors.h"

#include <cerrno>
#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace {

void WriteAll(const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        written += size_t(n);
    }
}

// Echo stays off while the object lives; the terminal's own settings come
// back however the read ends.
class StNoEcho {
public:
    StNoEcho() {
        fSaved = tcgetattr(STDIN_FILENO, &fOld) == 0;
        if (!fSaved) return;
        termios quiet = fOld;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    ~StNoEcho() {
        if (fSaved) tcsetattr(STDIN_FILENO, TCSAFLUSH, &fOld);
    }
    StNoEcho(const StNoEcho&) = delete;
    StNoEcho& operator=(const StNoEcho&) = delete;

private:
    termios fOld{};
    bool fSaved = false;
};

} // namespace

bool TerminalPassphrase::IsAvailable() {
    return isatty(STDIN_FILENO) && isatty(STDERR_FILENO);
}

OSStatus TerminalPassphrase::Ask(const std::string& prompt, std::string& answer) {
    answer.clear();
    if (!IsAvailable()) return paramErr;
    // Echo goes off (and what was typed ahead is dropped) before the prompt
    // shows, so nothing typed for it is ever echoed.
    StNoEcho quiet;
    WriteAll(prompt + " ");
    for (;;) {
        char c = 0;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            answer.assign(answer.size(), '\0');
            answer.clear();
            return userCanceledErr;
        }
        if (c == '\n') return noErr;
        answer += c;
    }
}

void TerminalPassphrase::Tell(const std::string& text) {
    WriteAll(text + "\n");
}
