/*
 * Runs one client's session as a strictly sequential dialogue: refusal or challenge,
 * authentication, then one command at a time until CLOSE or an exception. Successful commands
 * after authentication, apart from NOP and CLOSE, are answered with a running number, and the
 * number given to the session's one job is what STATUS later asks about. The job goes into the
 * shared queue together with fResult, through which its progress comes back. Recorder, hints and
 * resource fork are only remembered when they arrive, so they must be sent before the job that is
 * to use them.
 */
#include "src/network/server/CSizzlevoireServer.h"

#include "files/Files.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/network/protocol/USizzlevoirePasswords.h"
#include "src/network/protocol/USizzlevoireText.h"
#include "src/network/server/CSizzlevoireSupervisor.h"

#include <memory>

namespace {

constexpr char kBanner[] = "SIZZLEVOIRE 1.0";
constexpr OSType kCreator = 'ZAv3';
constexpr OSType kImageType = 'GImg';
// An audio disc comes as a sound file: its description travels first, as
// the file's resource fork.
constexpr OSType kSoundImageType = 'Sd2f';
constexpr SInt32 kOneMillion = 1000000;

std::string Dotted(UInt32 address) {
    return std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
           std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// A whole number of at least 1.
bool ReadHintsNumber(const std::string& text, SInt32& number) {
    // The range is checked in 64 bits before the cast, so the result is always a positive SInt32.
    bool whole = false;
    SInt64 value = USizzlevoireText::ToLong(text, &whole);
    if (!whole || value < 1 || value > 0x7FFFFFFF) return false;
    number = SInt32(value);
    return true;
}

} // namespace

// The base class is constructed first, so GetRemoteAddress already has the socket when the
// challenge is made. The result object is created once here and shared with the command queued
// later.
CSizzlevoireServer::CSizzlevoireServer(int socket, CommandQueue* queue, const std::string& password,
                                       bool guestsAllowed, const Roles& roles)
    : CSizzlevoireIO(socket), fQueue(queue), fChallenge(USizzlevoirePasswords::MakeChallenge(GetRemoteAddress())),
      fPassword(password),
      fGuestsAllowed(guestsAllowed), fResult(new CSizzlevoireCommandResult), fRoles(roles) {}

void CSizzlevoireServer::ExceptionCaught(const LException&) {}

void CSizzlevoireServer::ShowPeerError(SInt32, short) {}

void CSizzlevoireServer::DoRunExceptionSafe() {
    WriteCommand(std::string(kBanner));
    // The banner has gone out already, so a refused client also learns what it reached. Without a
    // verifier no address is turned away; a session without a queue ends here, which is why the
    // later code may use fQueue unchecked.
    if (!fQueue || (fRoles.verifier && !fRoles.verifier->Verify(GetRemoteAddress()))) {
        WriteError(kRefused);
        return;
    }
    // Only the arrival of the client's banner matters; the version after the prefix is not looked
    // at.
    ReadCommand("SIZZLEVOIRE ", kReadTries);
    WriteCommand("CHALLENGE " + fChallenge);
    if (!Authenticate()) return;

    fDescription = Describe(GetRemoteAddress().Address());
    for (;;) {
        std::string line = ReadCommand(std::string(), kReadTries);
        // "SETHINTS 5 abc" splits at the first space into "SETHINTS" and "5 abc". A line without a
        // space is all word, with an empty argument.
        size_t space = line.find(' ');
        std::string word = line.substr(0, space);
        std::string argument = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (!HandleCommand(word, argument)) return;
    }
}

bool CSizzlevoireServer::Authenticate() {
    // All attempts answer the same challenge. Each failure is reported, the last one too, before
    // the session ends.
    for (int attempt = 0; attempt < kAuthTries; ++attempt) {
        std::string argument = ReadCommand("AUTH ", kReadTries);
        if (USizzlevoirePasswords::VerifyAuth(fChallenge, argument, fGuestsAllowed, fPassword)) {
            WriteCommand(std::string("ACK AUTH 0"));
            return true;
        }
        WriteError(kAuthFailed);
    }
    return false;
}

TCFString CSizzlevoireServer::Describe(UInt32 address) const {
    return CSizzlevoireSupervisor::GetClientDescription().PlugParams(TCFString(Dotted(address).c_str()));
}

// Appends the next number and advances the counter, so code that needs the number of a reply must
// read fReplyNumber before calling this.
std::string CSizzlevoireServer::Numbered(const std::string& reply) {
    return reply + " " + std::to_string(fReplyNumber++);
}

// An unknown word is answered with an error and the session goes on; of the words handled here
// only CLOSE ends it.
bool CSizzlevoireServer::HandleCommand(const std::string& word, const std::string& argument) {
    if (word == "NOP") {
        WriteCommand(std::string("ACK NOP"));
    } else if (word == "SELECTRECORDER") {
        SelectRecorder(argument);
    } else if (word == "SETUSERINFO") {
        SetUserInfo(argument);
    } else if (word == "REQUESTMEDIA") {
        RequestMedia(argument);
    } else if (word == "SETHINTS") {
        SetHints(argument);
    } else if (word == "SETRESFORK") {
        SetResourceFork(argument);
    } else if (word == "EJECT") {
        QueueTrayJob(CSizzlevoireCommand::kEject, "EJECT");
    } else if (word == "CLOSETRAY") {
        QueueTrayJob(CSizzlevoireCommand::kCloseTray, "CLOSETRAY");
    } else if (word == "EASYBURN") {
        EasyBurn(argument);
    } else if (word == "STATUS") {
        Status(argument);
    } else if (word == "CLOSE") {
        WriteCommand(std::string("CLOSE"));
        return false;
    } else {
        WriteError(kUnknownCommand);
    }
    return true;
}

void CSizzlevoireServer::SelectRecorder(const std::string& argument) {
    // Once user information was accepted, medium state was given or a job was begun, the recorder
    // can no longer change, because those answers were given for the one chosen.
    if (fJobStarted) return WriteError(kRecorderFixed);
    fRecorder = UInt32(USizzlevoireText::ToLong(argument, nullptr));
    WriteCommand(Numbered("ACK SELECTRECORDER " + std::to_string(fRecorder)));
}

void CSizzlevoireServer::SetUserInfo(const std::string& argument) {
    TCFString info;
    if (!USizzlevoirePasswords::DecodeBase64(info, argument) || !fRoles.validator)
        return WriteError(kUserInfoRefused);
    // The validator works on a copy, so a refusal leaves the session's description as it was. A
    // missing validator refuses everyone.
    TCFString description = fDescription;
    if (!fRoles.validator->ValidateUserInfo(fRecorder, info, description)) return WriteError(kUserInfoRefused);
    fDescription = description;
    fJobStarted = true;
    WriteCommand(Numbered("ACK SETUSERINFO " + USizzlevoirePasswords::EncodeBase64(USizzlevoireText::ToUTF8(info))));
}

void CSizzlevoireServer::RequestMedia(const std::string& argument) {
    SInt32 number = 0;
    if (!ReadHintsNumber(argument, number)) return WriteError(kBadArgument);
    CSizzlevoireHints hints;
    // The medium state goes straight back to the client. It does not replace fHints, which only
    // SETHINTS fills.
    if (!fRoles.provider || !fRoles.provider->ProvideMedia(hints, number, fRecorder)) return WriteError(kNoMediaInfo);
    fJobStarted = true;
    WriteCommand(Numbered("ACK REQUESTMEDIA " + std::to_string(number) + " " + std::to_string(hints.GetNumber()) +
                          " " + USizzlevoirePasswords::EncodeBase64(USizzlevoireText::ToUTF8(hints.GetText()))));
}

void CSizzlevoireServer::SetHints(const std::string& argument) {
    size_t space = argument.find(' ');
    SInt32 number = 0;
    TCFString text;
    // Expects a number, one space and Base64 text. Everything is decoded before fHints is
    // assigned, so a bad argument keeps the earlier hints.
    if (space == std::string::npos || space == 0 || !ReadHintsNumber(argument.substr(0, space), number) ||
        !USizzlevoirePasswords::DecodeBase64(text, argument.substr(space + 1)))
        return WriteError(kBadArgument);
    fHints = CSizzlevoireHints(number, text);
    WriteCommand(Numbered("ACK SETHINTS " + std::to_string(number) + " " +
                          USizzlevoirePasswords::EncodeBase64(USizzlevoireText::ToUTF8(text))));
}

// Keeps the fork until an image arrives. ReceiveImage takes its presence as the sign of a sound
// file, and an empty one makes the image an ordinary one again.
void CSizzlevoireServer::SetResourceFork(const std::string& argument) {
    std::string bytes;
    if (!USizzlevoirePasswords::DecodeBase64(bytes, argument)) return WriteError(kBadArgument);
    fResourceFork.assign(bytes.begin(), bytes.end());
    WriteCommand(Numbered("ACK SETRESFORK " + USizzlevoirePasswords::EncodeBase64(bytes)));
}

void CSizzlevoireServer::QueueTrayJob(CSizzlevoireCommand::Command kind, const char* word) {
    if (fJobNumber != -1) return WriteError(kJobExists);
    fJobStarted = true;
    // Taken before Numbered advances the counter. The reply is sent before the job is queued, so
    // if sending throws, no tray moves.
    fJobNumber = fReplyNumber;
    WriteCommand(Numbered(std::string("ACK ") + word));
    fQueue->Put(CSizzlevoireCommand(kind, TFSSpec(), fRecorder, fResult, fHints));
}

void CSizzlevoireServer::EasyBurn(const std::string& argument) {
    if (fJobNumber != -1) return WriteError(kJobExists);
    SInt64 size = USizzlevoireText::ToLong(argument, nullptr);
    // A size that is not positive ends the session through an exception, unlike the refusals here,
    // which leave it running.
    if (size <= 0) ThrowException(LException(kProtocolError));
    TFSSpec spec;
    SInt64 freeBytes = 0;
    TCFString description = fDescription;
    ImageStore* store = fRoles.store;
    // The result is used at once, so this thread waits while the main thread fills spec and
    // freeBytes.
    bool found = store && RunOnMainThread([&] { return store->NewImageSpec(description, spec, freeBytes) ? 1 : 0; });
    // Written so that a size near the top of the range cannot overflow.
    if (!found || freeBytes - kKeepFreeOnDisk < size) return WriteError(kNoDiskSpace);
    fJobStarted = true;
    fJobNumber = fReplyNumber;
    WriteCommand(Numbered("ACK EASYBURN " + std::to_string(size)));
    ReceiveImage(spec, size);
}

// Writes the image as the packs arrive, then the resource fork if there is one, and queues the
// burn only when the file is complete and closed. The calling thread reads no commands meanwhile.
void CSizzlevoireServer::ReceiveImage(const TFSSpec& spec, SInt64 size) {
    auto file = std::make_unique<CBigFile>(spec, false);
    bool created = false;
    try {
        file->CreateNew(kCreator, fResourceFork.empty() ? kImageType : kSoundImageType);
        // From here on the file is ours to delete; if CreateNew failed, the cleanup must not touch
        // whatever is there.
        created = true;
        file->Open(fsRdWrPerm);
        // Both counters are set before the flag is raised, because another thread reads them as
        // soon as it sees the flag.
        fTotal = size;
        fTransferred = 0;
        fInProgress = true;
        std::vector<UInt8> buffer(CSizzlevoireFrameReader::kLongestPayload);
        while (fTransferred.load() < size) {
            SInt32 type = 0;
            long length = 0;
            ReadPack(buffer.data(), type, length);
            // Packs of another type are skipped and do not count towards the size.
            if (type != 0) continue;
            file->WriteSome(buffer.data(), length);
            fTransferred += length;
        }
        file->Close();
        if (!fResourceFork.empty()) {
            file->OpenResFork(fsRdWrPerm);
            file->WriteSome(fResourceFork.data(), long(fResourceFork.size()));
            file->Close();
        }
    } catch (...) {
        fInProgress = false;
        // A failure during cleanup is swallowed so that the throw below passes on the exception
        // that broke off the transfer.
        try {
            if (file->IsOpen()) file->Close();
            if (created) file->ThrowOut();
        } catch (...) {
        }
        throw;
    }
    fQueue->Put(CSizzlevoireCommand(CSizzlevoireCommand::kBurn, spec, fRecorder, fResult, fHints));
    fInProgress = false;
}

void CSizzlevoireServer::Status(const std::string& argument) {
    bool whole = false;
    SInt64 job = USizzlevoireText::ToLong(argument, &whole);
    // Only numbers below the next one to be given can be asked about.
    if (!whole || argument.empty() || job < 0 || job >= fReplyNumber) return WriteError(kUnknownJob);
    // Other numbers belong to replies whose work was done when they were sent. If SELECTRECORDER
    // got 1 and EASYBURN got 2, "STATUS 1" reports success at once while "STATUS 2" reads fResult,
    // where a progress of 0.25 becomes "INPROGRESS 250000".
    std::string state = "SUCCESS 1000000";
    if (job == fJobNumber) {
        SInt32 now = fResult->GetState();
        if (now == CSizzlevoireCommandResult::kInProgress)
            state = "INPROGRESS " + std::to_string(SInt64(fResult->GetProgress() * kOneMillion));
        else if (now != CSizzlevoireCommandResult::kSucceeded)
            state = "FAILED 0";
    }
    WriteCommand(Numbered("ACK STATUS " + std::to_string(job) + " " + state));
}
