/*
 * Carries a command line into start-up in the forms a desktop launch would take: held keys, an
 * open resource file and a first Apple event. ParseArguments fills a tLaunchOptions the caller
 * owns, and the other steps take what they need from it, as the class keeps no state of its own.
 * HoldStartKeys has to come before start-up reads the keyboard, and ReleaseStartKeys after it.
 * Each step that can fail returns an error code, which FailureLine turns into one printable line.
 */
#include "src/app/ULaunch.h"

#include "appleevents/AEDataModel.h"
#include "appleevents/AppleEvents.h"
#include "appleevents/MessageFileURL.h"
#include "carbon/events/Events.h"
#include "carbon/processes/FrontProcess.h"
#include "corefoundation/CFBundle.h"
#include "resources/Resources.h"
#include "src/app/CRiduDORURApp.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"

namespace {

constexpr char kResourceFileName[] = "Kavor.rsrc";
constexpr long kMaxText = 1024;

// The vector starts out zeroed and the call is told of one byte less than it holds, so the last
// byte stays zero and the string built from the buffer finds its end.
std::string UTF8Of(const TCFString& text) {
    if (text.IsEmpty()) return {};
    std::vector<char> buffer(kMaxText);
    text.UTF8(kMaxText - 1, buffer.data());
    return std::string(buffer.data());
}

// An event to this process, queued for its event loop.
OSErr SendToSelf(AEEventID eventID, const AEDescList* files) {
    ProcessSerialNumber self{0, kCurrentProcess};
    AEAddressDesc target;
    OSErr err = AECreateDesc(typeProcessSerialNumber, &self, sizeof self, &target);
    if (err != noErr) return err;
    AppleEvent event, reply;
    // Both descriptors are made null first, so that they can be disposed of below whichever step
    // failed.
    AEInitializeDesc(&event);
    AEInitializeDesc(&reply);
    err = AECreateAppleEvent(kCoreEventClass, eventID, &target, kAutoGenerateReturnID, kAnyTransactionID, &event);
    // Without files the event goes out with no direct object, as an open-application event needs
    // none.
    if (err == noErr && files) err = AEPutParamDesc(&event, keyDirectObject, files);
    if (err == noErr)
        err = AESend(&event, &reply, kAENoReply | kAECanInteract, kAENormalPriority, kAEDefaultTimeout, nullptr,
                     nullptr);
    AEDisposeDesc(&event);
    AEDisposeDesc(&reply);
    AEDisposeDesc(&target);
    return err;
}

// Stops at the first failure, which leaves a partial list. The caller disposes of the list either
// way and sends it only on noErr.
OSErr MakeFileList(const std::vector<std::string>& files, AEDescList* list) {
    OSErr err = AECreateList(nullptr, 0, false, list);
    for (size_t i = 0; err == noErr && i < files.size(); ++i) {
        std::string url = MessageFileURL::FromPath(files[i]);
        // Index 0 appends, so the files keep their command-line order. The size counts the URL's
        // bytes without a closing zero.
        err = AEPutPtr(list, 0, typeFileURL, url.data(), Size(url.size()));
    }
    return err;
}

} // namespace

bool ULaunch::ParseArguments(const std::vector<std::string>& words, tLaunchOptions& options, std::string& error) {
    // Clears what an earlier call left. After a failure the options hold what came before the bad
    // word.
    options = tLaunchOptions();
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // An empty word and a lone "-" count as files, and so does everything after "--": the
        // words --server -- --headless give server mode and one file named "--headless".
        if (optionsEnded || word.empty() || word[0] != '-' || word == "-") {
            options.files.push_back(word);
        } else if (word == "--") {
            optionsEnded = true;
        } else if (word == "--headless") {
            options.headless = true;
        } else if (word == "--server") {
            options.server = true;
        } else if (word == "--no-scan") {
            options.noScan = true;
        } else if (word == "--answers") {
            if (i + 1 == words.size()) {
                error = "--answers needs a file";
                return false;
            }
            // Takes the next word whatever it looks like, so "--answers --server" names a file
            // "--server". Stepping i keeps that word from being read again.
            options.answersFile = words[++i];
        } else {
            error = "unknown option " + word;
            return false;
        }
    }
    return true;
}

const char* ULaunch::Usage() {
    return "usage: kavor [--headless] [--server] [--no-scan] [--answers FILE] [--] [FILE...]\n"
           "  --headless  run without windows even when a display is there\n"
           "  --answers   answer questions in turn from FILE, one a line: an alert with its\n"
           "              button's item number, a save dialog with the full path to save to\n"
           "  --server    start in server mode, as if S and M were held\n"
           "  --no-scan   do not look for recorders, as if Shift were held\n";
}

void ULaunch::HoldStartKeys(const tLaunchOptions& options) {
    if (options.server) {
        KeyboardSetKeyDown(CRiduDORURApp::kSKey, true);
        KeyboardSetKeyDown(CRiduDORURApp::kMKey, true);
    }
    if (options.noScan) KeyboardSetKeyDown(CRiduDORURApp::kShiftKey, true);
}

void ULaunch::ReleaseStartKeys() {
    KeyboardReleaseAllKeys();
}

OSErr ULaunch::OpenApplicationResources() {
    CFBundleRef bundle = CFBundleGetMainBundle();
    if (!bundle) return resFNotFound;
    CFStringRef name = CFStringCreateWithCString(nullptr, kResourceFileName, kCFStringEncodingUTF8);
    CFURLRef url = CFBundleCopyResourceURL(bundle, name, nullptr, nullptr);
    // Create and Copy calls hand over a reference, so the name and the URL are each released as
    // soon as they have served, before the result is checked.
    CFRelease(name);
    if (!url) return resFNotFound;
    char path[4096];
    bool named = CFURLGetFileSystemRepresentation(url, true, reinterpret_cast<UInt8*>(path), sizeof path);
    CFRelease(url);
    if (!named) return resFNotFound;
    if (OpenApplicationResFile(path) < 0) {
        OSErr err = ResError();
        // ResError may report noErr even though no file was opened; the fallback keeps a caller
        // from taking that for success.
        return err != noErr ? err : resFNotFound;
    }
    return noErr;
}

OSErr ULaunch::SendStartEvent(const std::vector<std::string>& files) {
    if (files.empty()) return SendToSelf(kAEOpenApplication, nullptr);
    AEDescList list;
    AEInitializeDesc(&list);
    OSErr err = MakeFileList(files, &list);
    if (err == noErr) err = SendToSelf(kAEOpenDocuments, &list);
    AEDisposeDesc(&list);
    return err;
}

std::string ULaunch::ErrorText(SInt32 code) {
    return UTF8Of(GetErrorMsgText(code, 0));
}

std::string ULaunch::FailureLine(SInt32 code, const std::string& message) {
    std::string line = "kavor: error " + std::to_string(code);
    // The code's own text is looked up only when there is no message. Code -43 with neither gives
    // just "kavor: error -43".
    std::string text = message.empty() ? ErrorText(code) : message;
    if (!text.empty()) line += ": " + text;
    return line;
}

std::string ULaunch::FailureLine(const LException& failure) {
    return FailureLine(failure.GetErrorCode(), UTF8Of(failure.GetMessage()));
}
