// kavorctl: drives the running program from a shell with Apple events.
//   kavorctl send CLASS ID [KEY=TYPE:VALUE...]
// prints the reply's direct object and exits 0, or prints the error number
// and text on stderr and exits 1 (2 for a command line it cannot read).
#include "KavorctlReply.h"
#include "KavorctlValue.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/TransportClient.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The program's signature: an address that is never this tool itself.
constexpr OSType kKavorSignature = 'ZAv3';

int Usage() {
    std::fprintf(stderr,
                 "usage: kavorctl send CLASS ID [KEY=TYPE:VALUE...]\n"
                 "  TYPE: enum, type (codes of up to four characters, padded with spaces), furl (a path),\n"
                 "        text, long, bool; for example: kavorctl send aevt quit savo=enum:no\n");
    return 2;
}

int Fail(SInt32 number, const std::string& text) {
    std::fprintf(stderr, "kavorctl: error %d: %s\n", int(number), text.c_str());
    return 1;
}

// Builds the event from the words after "send"; 2 when they cannot be read.
int MakeEvent(const std::vector<std::string>& words, AppleEvent* event) {
    FourCharCode eventClass, eventID;
    if (words.size() < 2 || !KavorctlValue::ParseCode(words[0], eventClass) ||
        !KavorctlValue::ParseCode(words[1], eventID))
        return Usage();
    AEAddressDesc target;
    OSType signature = kKavorSignature;
    AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
    OSErr err = AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&target);
    if (err) return Fail(err, "the event could not be made");
    for (size_t i = 2; i < words.size(); ++i) {
        AEKeyword key;
        AEDesc value;
        std::string error;
        if (!KavorctlValue::ParseParameter(words[i], key, &value, error)) {
            std::fprintf(stderr, "kavorctl: %s\n", error.c_str());
            return 2;
        }
        err = AEPutParamDesc(event, key, &value);
        AEDisposeDesc(&value);
        if (err) return Fail(err, "the parameter could not be put");
    }
    return 0;
}

int Send(const std::vector<std::string>& words) {
    AppleEvent event, reply;
    AEInitializeDesc(&event);
    AEInitializeDesc(&reply);
    if (int status = MakeEvent(words, &event)) return AEDisposeDesc(&event), status;
    TransportClient::InstallRemoteSend();
    OSErr err = AESend(&event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, kNoTimeOut, nullptr, nullptr);
    AEDisposeDesc(&event);
    if (err) return Fail(err, KavorctlReply::TransportErrorText(err));
    std::string text;
    SInt32 number = KavorctlReply::ErrorNumber(reply, text);
    int status = 0;
    if (number != 0) {
        status = Fail(number, text.empty() ? "the event failed" : text);
    } else {
        AEDesc direct;
        if (AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &direct) == noErr) {
            std::string out = KavorctlReply::AsText(direct);
            if (!out.empty()) std::printf("%s\n", out.c_str());
            AEDisposeDesc(&direct);
        }
    }
    AEDisposeDesc(&reply);
    return status;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty() || words[0] != "send") return Usage();
    return Send({words.begin() + 1, words.end()});
}
