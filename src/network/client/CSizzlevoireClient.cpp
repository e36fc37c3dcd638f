/*
 * Runs one recording session as an exchange of text commands and replies on the session's own
 * thread. DoRunExceptionSafe fixes the order, and its steps wait for the matching reply before the
 * next command goes out, so both sides stay in step. Image bytes come from the job's queue, and
 * fTotal and fTransferred tell how many are still owed. How the session ended is left in the
 * shared outcome, which can be read after this object is gone.
 */
#include "src/network/client/CSizzlevoireClient.h"

#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/LXTimeStamp.h"
#include "src/network/protocol/USizzlevoirePasswords.h"
#include "src/network/protocol/USizzlevoireText.h"

#include <algorithm>

namespace {

constexpr short kErrorTexts = 8121;
constexpr short kNoPasswordItem = 12;
constexpr short kProtocolItem = 13;
constexpr short kPasswordItem = 14;
constexpr short kConnectItem = 16;
constexpr short kLostItem = 17;
constexpr SInt32 kHintsNumber = 1;
// PollStatus sleeps 500 ms after each progress reply, so 7200 polls come to at least 3600 seconds,
// one hour, before it gives up.
constexpr int kStatusPolls = 7200;

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

// ---- the hints exchanger's defaults

CSizzlevoireHints CSizzlevoireClient::HintsExchanger::GetLatestServerHints() {
    std::lock_guard<std::mutex> hold(fHintsLock);
    return fServerHints;
}

// By default the first hints are accepted, so the client's request loop ends after one round; an
// override that returns false makes it ask again.
bool CSizzlevoireClient::HintsExchanger::VetHints(const CSizzlevoireHints& serverHints) {
    std::lock_guard<std::mutex> hold(fHintsLock);
    fServerHints = serverHints;
    return true;
}

// ---- the session

CSizzlevoireClient::CSizzlevoireClient(const LXSocketAddress& local, const Job& job)
    : CSizzlevoireIO(local, job.address.GetSocketAddress(), LXTimeStamp::sNever), fJob(job) {
    fTotal = job.total;
    // Fail and the destructor use the outcome without a null check, so a job that came without one
    // gets its own here.
    if (!fJob.outcome) fJob.outcome = std::make_shared<Outcome>();
}

CSizzlevoireClient::~CSizzlevoireClient() { fJob.outcome->ended = true; }

// The first failure wins: a peer's error noted by ShowPeerError is not replaced by the exception
// that may follow it. Code 0 stands for no failure yet.
void CSizzlevoireClient::Fail(SInt32 code, const TCFString& text) {
    std::lock_guard<std::mutex> hold(fJob.outcome->lock);
    if (fJob.outcome->failure != 0) return;
    fJob.outcome->failure = code;
    fJob.outcome->text = text;
}

std::string CSizzlevoireClient::Expect(const std::string& prefix) { return ReadCommand(prefix, 1); }

void CSizzlevoireClient::DoRunExceptionSafe() {
    WriteCommand(std::string("SIZZLEVOIRE 1.0"));
    Expect("SIZZLEVOIRE ");
    const std::string challenge = Expect("CHALLENGE ");
    // With no password to offer the session ends here without an exception, and the stage stays at
    // kCreated.
    if (!Authenticate(challenge)) return;
    SelectRecorder();
    SendUserInfo();
    // Must come before StartJob: the exchanger may set the total through SetTotal while it runs,
    // and StartJob announces that total to the peer.
    if (fJob.exchanger) ExchangeHints();
    const SInt32 job = StartJob();
    SendImage();
    // Set once SendImage has returned; CSizzlevoireRecorder takes a session that ended below this
    // stage as a failed write.
    fJob.outcome->stage = kDataSent;
    if (fJob.waitForStatus) PollStatus(job);
    WriteCommand(std::string("CLOSE"));
    Expect("CLOSE");
}

// The key goes into ScramblePassword together with the challenge, and the result is sent. When not
// strict, a refusal returns false so that the next key can be tried; when strict, a refusal or an
// LException while reading the reply ends as kWrongPassword.
bool CSizzlevoireClient::TryAnswer(const char* kind, const std::string& key, const std::string& challenge,
                                   bool strict) {
    WriteCommand(std::string("AUTH ") + kind + " " + USizzlevoirePasswords::ScramblePassword(key, challenge));
    if (!strict) return StartsWith(ReadCommand(std::string(), 1), "ACK AUTH");
    try {
        if (StartsWith(ReadCommand(std::string(), 1), "ACK AUTH")) return true;
    } catch (const LException&) {
    }
    ThrowException(LException(kWrongPassword));
    throw LException(kWrongPassword);
}

// The password never goes on the wire: only answers keyed with it.
bool CSizzlevoireClient::Authenticate(const std::string& challenge) {
    if (TryAnswer("GUEST", USizzlevoirePasswords::kGuestKey, challenge, false)) return true;
    const std::string kept = USizzlevoireText::ToUTF8(fJob.password);
    if (!kept.empty() && TryAnswer("USER", kept, challenge, false)) return true;
    // A job without a prompter is handled like a user who typed nothing.
    const TCFString typed = fJob.prompter ? fJob.prompter->PromptForPassword(fJob.address) : TCFString();
    if (typed.IsEmpty()) {
        WriteError(kNoPassword);
        return false;
    }
    return TryAnswer("USER", USizzlevoireText::ToUTF8(typed), challenge, true);
}

void CSizzlevoireClient::SelectRecorder() {
    const std::string number = std::to_string(fJob.address.GetRecorderNumber());
    WriteCommand("SELECTRECORDER " + number);
    Expect("ACK SELECTRECORDER " + number);
}

void CSizzlevoireClient::SendUserInfo() {
    if (fJob.userInfo.IsEmpty()) return;
    // Base64 keeps spaces and line ends of the text from breaking up the command line; the reply
    // has to echo the same coded text.
    const std::string coded = USizzlevoirePasswords::EncodeBase64(USizzlevoireText::ToUTF8(fJob.userInfo));
    WriteCommand("SETUSERINFO " + coded);
    Expect("ACK SETUSERINFO " + coded);
}

// "ACK REQUESTMEDIA 1 " then the hints number, its Base64 text and the
// reply number; anything else is a broken protocol.
CSizzlevoireHints CSizzlevoireClient::RequestMedia() {
    const std::string number = std::to_string(kHintsNumber);
    WriteCommand("REQUESTMEDIA " + number);
    // For a rest of "1 SGk= 7", first is 1 and second is 6: the number is 1 and the four
    // characters between the spaces decode to "Hi". The reply number after the second space is
    // required by position but not read.
    const std::string rest = Expect("ACK REQUESTMEDIA " + number + " ");
    const size_t first = rest.find(' ');
    if (first == std::string::npos || first == 0) ThrowException(LException(kProtocolError));
    bool whole = false;
    const SInt64 hintsNumber = USizzlevoireText::ToLong(rest.substr(0, first), &whole);
    const size_t second = rest.find(' ', first + 1);
    TCFString text;
    if (!whole || second == std::string::npos || second == first + 1 ||
        !USizzlevoirePasswords::DecodeBase64(text, rest.substr(first + 1, second - first - 1)))
        ThrowException(LException(kProtocolError));
    return CSizzlevoireHints(SInt32(hintsNumber), text);
}

void CSizzlevoireClient::ExchangeHints() {
    // Each refusal by VetHints asks the peer again, so the exchanger sets the pace of this loop by
    // how long it takes to answer.
    CSizzlevoireHints server = RequestMedia();
    while (!fJob.exchanger->VetHints(server)) server = RequestMedia();
    // The client passes itself along so that the exchanger can send NOPs and set the total while
    // the peer waits.
    const CSizzlevoireHints job = fJob.exchanger->ExchangeHints(server, *this);
    const std::string fields =
        std::to_string(job.GetNumber()) + " " +
        USizzlevoirePasswords::EncodeBase64(USizzlevoireText::ToUTF8(job.GetText()));
    WriteCommand("SETHINTS " + fields);
    Expect("ACK SETHINTS " + fields);
}

void CSizzlevoireClient::WriteNOP() {
    WriteCommand(std::string("NOP"));
    // The reply must be taken off the line here, or the next command would read it as its own
    // answer.
    Expect("ACK NOP");
}

SInt32 CSizzlevoireClient::StartJob() {
    std::string rest;
    switch (fJob.kind) {
    case CSizzlevoireCommand::kBurn: {
        // The fork goes out ahead of EASYBURN, and a job with an empty fork sends no SETRESFORK.
        if (!fJob.resourceFork.empty()) {
            WriteCommand("SETRESFORK " +
                         USizzlevoirePasswords::EncodeBase64(fJob.resourceFork.data(), fJob.resourceFork.size()));
            Expect("ACK SETRESFORK ");
        }
        const std::string total = std::to_string(fTotal.load());
        WriteCommand("EASYBURN " + total);
        rest = Expect("ACK EASYBURN " + total + " ");
        break;
    }
    case CSizzlevoireCommand::kEject:
        // A total of 0 makes SendImage return at once, as a tray job has no data.
        fTotal = 0;
        WriteCommand(std::string("EJECT"));
        rest = Expect("ACK EJECT ");
        break;
    default:
        fTotal = 0;
        WriteCommand(std::string("CLOSETRAY"));
        rest = Expect("ACK CLOSETRAY ");
        break;
    }
    bool whole = false;
    const SInt64 job = USizzlevoireText::ToLong(rest, &whole);
    // The job number must fit a non-negative SInt32, since it is narrowed below and sent back in
    // STATUS commands.
    if (!whole || job < 0 || job > 0x7FFFFFFF) ThrowException(LException(kProtocolError));
    return SInt32(job);
}

// Bytes of a buffer beyond the announced total never go out.
void CSizzlevoireClient::SendImage() {
    while (fTransferred.load() < fTotal.load() && fJob.queue) {
        // A wait that times out after 500 ms gives a null buffer, and the loop goes round to check
        // the totals again.
        CSizzlevoireBuffer buffer = fJob.queue->Get(LXTimeStamp::FromNowMilliseconds(500));
        if (!buffer) continue;
        const SInt64 room = fTotal.load() - fTransferred.load();
        // With 100000 bytes still owed and a buffer of 150000, usable is 100000, sent as packs of
        // 65536 and 34464 bytes.
        const long usable = long(std::min<SInt64>(room, SInt64(buffer->size())));
        for (long at = 0; at < usable; at += kPackBytes) {
            const long length = std::min(kPackBytes, usable - at);
            WritePack(0, buffer->data() + at, length);
            fTransferred += length;
        }
    }
}

void CSizzlevoireClient::PollStatus(SInt32 job) {
    fInProgress = true;
    // The counters are reused for the remote job's progress in millionths, so their image byte
    // counts are lost from here on.
    fTransferred = 0;
    fTotal = 1000000;
    const std::string prefix = "ACK STATUS " + std::to_string(job) + " ";
    for (int poll = 0; poll < kStatusPolls; ++poll) {
        WriteCommand("STATUS " + std::to_string(job));
        const std::string rest = Expect(prefix);
        if (!StartsWith(rest, "INPROGRESS ")) break;
        // "INPROGRESS " is 11 characters long, so the digits start at index 11 and run to the
        // first non-digit or the end. For "INPROGRESS 250000" the share is 250000 of 1000000, a
        // quarter.
        const std::string digits = rest.substr(11, rest.find_first_not_of("0123456789", 11) - 11);
        bool whole = false;
        const SInt64 share = USizzlevoireText::ToLong(digits, &whole);
        if (!whole || share < 0 || share > 1000000) break;
        fTransferred = share;
        LXThreadSleep(500);
    }
    fInProgress = false;
}

void CSizzlevoireClient::ShowPeerError(SInt32 code, short alertItem) { Fail(code, TCFString(kErrorTexts, alertItem)); }

// The failure travels in the outcome, while the thread itself ends with the silent code. An
// exception that already carries the silent code leaves no failure behind.
void CSizzlevoireClient::ExceptionCaught(const LException& e) {
    if (e.GetErrorCode() != kSilentCode) Fail(e.GetErrorCode(), e.GetMessage());
    GetThread()->SetError(kSilentCode);
}
// The four known codes get their own text whatever the message says; other codes use the message,
// or the lost-connection text when it is empty.
TCFString CSizzlevoireClient::FailureText(SInt32 code, const TCFString& message) {
    short item = 0;
    switch (code) {
    case kProtocolError: item = kProtocolItem; break;
    case kWrongPassword: item = kPasswordItem; break;
    case kConnectFailed: item = kConnectItem; break;
    case kConnectionBroken: item = kLostItem; break;
    default: break;
    }
    if (item) return TCFString(kErrorTexts, item);
    if (!message.IsEmpty()) return message;
    return TCFString(kErrorTexts, kLostItem);
}

void CSizzlevoireClient::ThrowFailure(SInt32 code, const TCFString& message) {
    // A positive code is replaced by kPeerReportedError, but the text is still looked up with the
    // original code.
    LException::Throw(code > 0 ? kPeerReportedError : code, FailureText(code, message));
}
