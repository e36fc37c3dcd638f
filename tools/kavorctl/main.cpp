// kavorctl: drives the running program from a shell with Apple events, a
// verb for each event and property of its scripting suite (kavorctl --help),
// and `send CLASS ID [KEY=TYPE:VALUE...]` for any event. It prints the
// reply's direct object and exits 0, or prints the error number and text on
// stderr and exits 1 (2 for a command line it cannot read). compare exits 0
// for identical items, 1 for items that differ and 2 for an error.
#include "KavorctlDictionary.h"
#include "KavorctlProgress.h"
#include "KavorctlReply.h"
#include "KavorctlValue.h"
#include "KavorctlVerbs.h"

#include "appleevents/AppleEvents.h"
#include "appleevents/TransportClient.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The program's signature: an address that is never this tool itself.
constexpr OSType kKavorSignature = 'ZAv3';

int Usage(const std::string& why) {
    if (why.empty())
        std::fputs(KavorctlVerbs::Usage().c_str(), stderr);
    else
        std::fprintf(stderr, "kavorctl: %s (kavorctl --help says more)\n", why.c_str());
    return 2;
}

int Fail(SInt32 number, const std::string& text) {
    std::fprintf(stderr, "kavorctl: error %d: %s\n", int(number), text.c_str());
    return 1;
}

int Help() {
    std::fputs(KavorctlVerbs::Usage().c_str(), stdout);
    KavorctlDictionary dictionary;
    std::string error;
    if (dictionary.ReadFromBundle(error))
        std::fputs(dictionary.TermsText().c_str(), stdout);
    else
        std::printf("(KIND and PROP words: %s)\n", error.c_str());
    return 0;
}

// Builds the event of `send`'s words; 2 when they cannot be read.
int MakeSendEvent(const std::vector<std::string>& words, AppleEvent* event) {
    FourCharCode eventClass, eventID;
    if (words.size() < 2 || !KavorctlValue::ParseCode(words[0], eventClass) ||
        !KavorctlValue::ParseCode(words[1], eventID))
        return Usage("send takes a CLASS and an ID of one to four characters");
    AEAddressDesc target;
    OSType signature = kKavorSignature;
    AECreateDesc(typeApplSignature, &signature, sizeof signature, &target);
    OSErr err =
        AECreateAppleEvent(eventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, event);
    AEDisposeDesc(&target);
    if (err) return Fail(err, "the event could not be made");
    for (size_t i = 2; i < words.size(); ++i) {
        AEKeyword key;
        AEDesc value;
        std::string error;
        if (!KavorctlValue::ParseParameter(words[i], key, &value, error)) return Usage(error);
        err = AEPutParamDesc(event, key, &value);
        AEDisposeDesc(&value);
        if (err) return Fail(err, "the parameter could not be put");
    }
    return 0;
}

// Sends the event (disposing of it) and waits for the reply as long as the
// program takes: a synchronous write answers when the disc is written.
// Answers the exit status; the direct object's text goes to out.
int Send(AppleEvent* event, std::string& out) {
    AppleEvent reply;
    AEInitializeDesc(&reply);
    TransportClient::InstallRemoteSend();
    OSErr err = AESend(event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, kNoTimeOut, nullptr,
                       nullptr);
    AEDisposeDesc(event);
    if (err) return Fail(err, KavorctlReply::TransportErrorText(err));
    std::string text;
    SInt32 number = KavorctlReply::ErrorNumber(reply, text);
    for (const std::string& question : KavorctlReply::QuestionsAnswered(reply))
        std::fprintf(stderr, "kavorctl: asked: %s\n", question.c_str());
    int status = 0;
    if (number != 0) {
        status = Fail(number, text.empty() ? KavorctlReply::ReplyErrorText(number) : text);
    } else {
        AEDesc direct;
        if (AEGetParamDesc(&reply, keyDirectObject, typeWildCard, &direct) == noErr) {
            out = KavorctlReply::AsText(direct);
            AEDisposeDesc(&direct);
        }
    }
    AEDisposeDesc(&reply);
    return status;
}

int SendAndPrint(AppleEvent* event) {
    std::string out;
    int status = Send(event, out);
    if (status == 0 && !out.empty()) std::printf("%s\n", out.c_str());
    return status;
}

// compare answers in its exit status: 0 when the two are identical, 1 with
// the rows of the differences on stdout when they are not, 2 with the error
// on stderr when the comparison could not be made.
int Compare(AppleEvent* event) {
    constexpr AEKeyword kRows = 'Mism';
    constexpr int kDifferent = 1, kError = 2;
    AppleEvent reply;
    AEInitializeDesc(&reply);
    TransportClient::InstallRemoteSend();
    OSErr err = AESend(event, &reply, kAEWaitReply | kAENeverInteract, kAENormalPriority, kNoTimeOut, nullptr,
                       nullptr);
    AEDisposeDesc(event);
    if (err) return Fail(err, KavorctlReply::TransportErrorText(err)), kError;
    std::string text;
    SInt32 number = KavorctlReply::ErrorNumber(reply, text);
    Boolean identical = false;
    DescType type = 0;
    Size size = 0;
    bool answered = number == 0 && AEGetParamPtr(&reply, keyDirectObject, typeBoolean, &type, &identical,
                                                 sizeof identical, &size) == noErr;
    AEDesc rows;
    if (answered && !identical && AEGetParamDesc(&reply, kRows, typeUTF8Text, &rows) == noErr) {
        std::string lines(size_t(AEGetDescDataSize(&rows)), '\0');
        AEGetDescData(&rows, lines.data(), Size(lines.size()));
        AEDisposeDesc(&rows);
        std::replace(lines.begin(), lines.end(), '\r', '\n');
        std::fputs(lines.c_str(), stdout);
    }
    AEDisposeDesc(&reply);
    if (number != 0) return Fail(number, text.empty() ? KavorctlReply::ReplyErrorText(number) : text), kError;
    if (!answered) return Fail(errAEDescNotFound, "the comparison gave no answer"), kError;
    return identical ? 0 : kDifferent;
}

bool NeedsDictionary(const std::string& verb) {
    return verb == "make" || verb == "get" || verb == "set" || verb == "status";
}

// The status code and text of the disc on one line.
int Status(const KavorctlVerbs& verbs, const std::vector<std::string>& words) {
    if (words.size() != 1) return Usage("status takes no operands");
    std::string line;
    for (const char* property : {"status-code", "status-text"}) {
        AppleEvent event;
        AEInitializeDesc(&event);
        std::string error, out;
        if (!verbs.MakeGet(property, &event, error)) return AEDisposeDesc(&event), Usage(error);
        if (int status = Send(&event, out)) return status;
        line += (line.empty() ? "" : " ") + out;
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

// A value of an enumeration prints as its word.
int Get(const KavorctlDictionary& dictionary, const KavorctlVerbs& verbs,
        const std::vector<std::string>& words) {
    if (words.size() != 2) return Usage("get takes one PROP");
    AppleEvent event;
    AEInitializeDesc(&event);
    std::string error, out;
    if (!verbs.MakeGet(words[1], &event, error)) return AEDisposeDesc(&event), Usage(error);
    if (int status = Send(&event, out)) return status;
    const KavorctlDictionary::Property* property = dictionary.FindProperty(words[1]);
    FourCharCode code = 0;
    if (property && property->enumerated && KavorctlValue::ParseCode(out, code)) {
        std::string word = dictionary.WordOf(property->type, code);
        if (!word.empty()) out = word;
    }
    if (!out.empty()) std::printf("%s\n", out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.empty()) return Usage("");
    const std::string& verb = words[0];
    if (verb == "--help" || verb == "-h" || verb == "help") return Help();
    AppleEvent event;
    AEInitializeDesc(&event);
    if (verb == "send") {
        if (int status = MakeSendEvent({words.begin() + 1, words.end()}, &event))
            return AEDisposeDesc(&event), status;
        return SendAndPrint(&event);
    }
    if (!KavorctlVerbs::Knows(verb) && verb != "status") return Usage("unknown verb '" + verb + "'");
    // The long verbs show their progress on a terminal unless told not to.
    bool quiet = false;
    if (verb == "write" || verb == "save-image") {
        for (size_t i = 1; i < words.size(); ++i)
            if (words[i] == "--quiet") words.erase(words.begin() + long(i--)), quiet = true;
    }
    KavorctlDictionary dictionary;
    std::string error;
    if (NeedsDictionary(verb) && !dictionary.ReadFromBundle(error)) return Usage(error);
    KavorctlVerbs verbs(dictionary);
    if (verb == "status") return Status(verbs, words);
    if (verb == "get" && !(words.size() == 4 && words[1] == "asset")) return Get(dictionary, verbs, words);
    if (!verbs.MakeEvent(words, &event, error)) return AEDisposeDesc(&event), Usage(error);
    // The new disc's specifier means nothing at a shell.
    if (verb == "make") {
        std::string out;
        return Send(&event, out);
    }
    if (verb == "compare") return Compare(&event);
    bool waits = verb == "save-image" || (verb == "write" && std::find(words.begin(), words.end(), "--async") == words.end());
    KavorctlProgress progress(waits && !quiet);
    return SendAndPrint(&event);
}
