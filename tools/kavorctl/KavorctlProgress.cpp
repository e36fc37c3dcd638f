/*
 * Shows a status line on the terminal while the program does its work. The constructor forks a
 * child that asks the application for its status text by Apple event, draws it with a bar and
 * pauses 0.2 seconds before the next round. The destructor ends the child and wipes the line, so
 * the display lasts as long as the object.
 */
#include "KavorctlProgress.h"

#include "appleevents/AEObjects.h"
#include "appleevents/AppleEvents.h"
#include "appleevents/TransportClient.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr OSType kKavorSignature = 'ZAv3';
constexpr useconds_t kPollMicroseconds = 200000;
constexpr size_t kBarCells = 24;
// A status query must never hold the bar up for long.
constexpr long kQueryTimeoutTicks = 5 * 60;

size_t TerminalWidth() {
    winsize size{};
    // An unknown width, or one of 20 columns or fewer, counts as 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 20) return size.ws_col;
    return 80;
}

// The percentage after the phase; -1 when the text has none.
int Percent(const std::string& status) {
    // Only digits directly before the first percent sign count: "42%" gives 42, "42 %" gives -1.
    size_t sign = status.find('%');
    if (sign == std::string::npos) return -1;
    size_t start = sign;
    while (start > 0 && status[start - 1] >= '0' && status[start - 1] <= '9') --start;
    if (start == sign) return -1;
    return std::atoi(status.substr(start, sign - start).c_str());
}

// Whole UTF-8 characters only, as many as fit.
std::string Fit(const std::string& text, size_t width) {
    std::string out;
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // UTF-8 continuation bytes (10xxxxxx) neither count nor end the text, so no character is
        // cut in half.
        bool starts = (c & 0xC0) != 0x80;
        if (starts && shown == width) break;
        if (starts) ++shown;
        // Control characters become spaces, since a line feed or an escape would move the cursor
        // off the line.
        out += (c < 0x20 || c == 0x7F) ? ' ' : text[i];
    }
    return out;
}

} // namespace

KavorctlProgress::KavorctlProgress(bool show) {
    if (!show || !isatty(STDERR_FILENO)) return;
    // Taken before the fork, so that the child can tell when its parent has changed. Flushing
    // keeps buffered text from being written by both processes.
    pid_t parent = getpid();
    std::fflush(stderr);
    fChild = fork();
    if (fChild == 0) Poll(parent);
}

KavorctlProgress::~KavorctlProgress() {
    if (fChild <= 0) return;
    kill(fChild, SIGTERM);
    int status = 0;
    // Waiting before the wipe means the child cannot draw again afterwards.
    waitpid(fChild, &status, 0);
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
}

std::string KavorctlProgress::Line(const std::string& status, size_t width) {
    int percent = Percent(status);
    std::string bar;
    if (percent >= 0) {
        // 42 percent fills 42 * 24 / 100 = 10 cells and leaves 14.
        size_t filled = size_t(percent > 100 ? 100 : percent) * kBarCells / 100;
        bar = "[" + std::string(filled, '#') + std::string(kBarCells - filled, '-') + "] ";
    }
    // The last column stays free so that the terminal does not wrap.
    return Fit(bar + status, width > 1 ? width - 1 : width);
}

// Runs in the child until the parent stops it (or is gone).
void KavorctlProgress::Poll(pid_t parent) {
    TransportClient::InstallRemoteSend();
    while (getppid() == parent) {
        std::string text;
        if (AskStatus(text)) {
            std::string line = "\r\033[K" + Line(text, TerminalWidth());
            std::fwrite(line.data(), 1, line.size(), stderr);
            std::fflush(stderr);
        }
        usleep(kPollMicroseconds);
    }
    // Skips the exit handlers and stdio buffers inherited from the parent.
    _exit(0);
}

bool KavorctlProgress::AskStatus(std::string& text) {
    AEAddressDesc target;
    OSType signature = kKavorSignature;
    AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
    AppleEvent event, reply;
    // Makes the reply valid to dispose of even if the send fails.
    AEInitializeDesc(&reply);
    AECreateAppleEvent(kAECoreSuite, kAEGetData, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
    AEDisposeDesc(&target);
    // The disc's status text, as `kavorctl get status-text` asks for it.
    AEDesc application{typeNull, nullptr}, discKey, disc, textKey, specifier;
    FourCharCode discCode = 'cDsc', textCode = 'sTxt';
    AECreateDesc(typeType, &discCode, sizeof discCode, &discKey);
    // The true argument disposes of the container and the key, so only the finished specifier is
    // left to release.
    CreateObjSpecifier(cProperty, &application, formPropertyID, &discKey, true, &disc);
    AECreateDesc(typeType, &textCode, sizeof textCode, &textKey);
    CreateObjSpecifier(cProperty, &disc, formPropertyID, &textKey, true, &specifier);
    AEPutParamDesc(&event, keyDirectObject, &specifier);
    AEDisposeDesc(&specifier);
    OSErr err = AESend(&event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, kQueryTimeoutTicks,
                       nullptr, nullptr);
    AEDisposeDesc(&event);
    bool got = false;
    AEDesc answer;
    if (err == noErr && AEGetParamDesc(&reply, keyDirectObject, typeUTF8Text, &answer) == noErr) {
        text.resize(size_t(AEGetDescDataSize(&answer)));
        AEGetDescData(&answer, text.data(), Size(text.size()));
        AEDisposeDesc(&answer);
        got = true;
    }
    AEDisposeDesc(&reply);
    return got;
}
