/*
 * Runs one client session on a thread of its own and looks after its password. The constructor
 * settles the password before the session starts: the job's own, or else the one the keyring holds
 * for the server's machine name. While it runs, the session calls PromptForPassword for a typed
 * one and reports its stage, failure and end through the shared Outcome. Finish waits for that end
 * or cuts the session off, and stores the password only when nothing went wrong.
 */
#include "src/network/client/CSizzlevoireRecorderLink.h"

#include "security/Keychain.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/MainThreadCall.h"
#include "src/foundation/threads/StXCritical.h"
#include "src/network/protocol/USizzlevoireText.h"
#include "src/ui/passphrase/PassphraseDialogs.h"

#include <cstdlib>

namespace {

constexpr short kDocumentStrings = 8101;
constexpr short kPasswordPromptItem = 68;
constexpr size_t kLongestPassword = 255;

CSizzlevoireClient* FindClient(SInt32 id) {
    LXThread* thread = LXThread::FindThreadByID(id);
    return thread ? dynamic_cast<CSizzlevoireClient*>(thread->GetRunner()) : nullptr;
}

} // namespace

CSizzlevoireRecorderLink::CSizzlevoireRecorderLink(CSizzlevoireClient::Job job, const LXSocketAddress& local,
                                                   long teardownSeconds)
    : fTeardownSeconds(teardownSeconds) {
    fAccount = "USER@" + USizzlevoireText::ToUTF8(job.address.GetMachineName());
    // Counted in UTF-8 bytes. The look-up and StorePassword both use this shortened account, so
    // they reach the same keyring item.
    if (fAccount.size() > kLongestAccount) fAccount.resize(kLongestAccount);
    fPassword = job.password;
    if (fPassword.IsEmpty()) {
        UInt32 length = 0;
        void* data = nullptr;
        if (SecKeychainFindGenericPassword(nullptr, UInt32(sizeof kKeychainService - 1), kKeychainService,
                                           UInt32(fAccount.size()), fAccount.c_str(), &length, &data,
                                           nullptr) == noErr &&
            data) {
            // Kept as a length byte and the bytes.
            const auto* bytes = static_cast<const UInt8*>(data);
            // The length byte must fit inside the data: a count of 5 needs at least 6 bytes. Data
            // that fails this leaves the password empty.
            if (length > 0 && bytes[0] < length)
                fPassword = USizzlevoireText::FromUTF8(std::string(reinterpret_cast<const char*>(bytes) + 1, bytes[0]));
            // The keychain allocated the data, so it goes back even when its layout was rejected.
            SecKeychainItemFreeContent(nullptr, data);
        }
    }
    job.password = fPassword;
    job.prompter = this;
    CSizzlevoireIO::LoadErrorTexts();
    // Ownership is shared so that stage and failure can still be read here after the client is
    // gone.
    fOutcome = std::make_shared<CSizzlevoireClient::Outcome>();
    job.outcome = fOutcome;
    auto* client = new CSizzlevoireClient(local, job);
    // The ID is kept instead of the pointer, because the client can end at any time; FindClient
    // looks it up anew for each use.
    fClientID = client->GetThread()->GetID();
    fController.AddThreadID(fClientID);
    client->Resume();
}

// Runs on the client thread: the question goes to the main thread, which
// the session waits for.
TCFString CSizzlevoireRecorderLink::PromptForPassword(const CSizzlevoireAddress& address) {
    TCFString typed;
    bool remember = false;
    RunOnMainThread([&] {
        TCFString prompt = TCFString(kDocumentStrings, kPasswordPromptItem).PlugParams(address.GetMachineName());
        TCFString answer;
        // A dialog that was not confirmed leaves typed empty, and the session gets an empty
        // password.
        if (RunAuthenticateDialog(prompt, answer, &remember, nullptr, true) != noErr) return SInt32(0);
        typed = answer;
        // Only a password to be remembered replaces fPassword, the one StorePassword writes;
        // otherwise the typed one just goes back to the session.
        if (remember) fPassword = answer;
        return SInt32(1);
    });
    return typed;
}

bool CSizzlevoireRecorderLink::IsClientAlive() const {
    StXCritical critical;
    // A session that has marked itself ended counts as not alive, even while its thread can still
    // be found.
    return FindClient(fClientID) != nullptr && !fOutcome->ended;
}

SInt32 CSizzlevoireRecorderLink::GetClientStage() const { return fOutcome->stage.load(); }

SInt32 CSizzlevoireRecorderLink::GetFailure(TCFString& message) const {
    // The lock keeps the text and the code from the same failure together.
    std::lock_guard<std::mutex> hold(fOutcome->lock);
    message = fOutcome->text;
    return fOutcome->failure;
}

CSizzlevoireRecorderLink::~CSizzlevoireRecorderLink() { Finish(); }

void CSizzlevoireRecorderLink::Finish(const std::function<bool()>& stopped) {
    // Only the first call does the work, so the destructor does nothing after an explicit Finish.
    if (fFinished) return;
    fFinished = true;
    const LXTimeStamp limit = LXTimeStamp::FromNowMilliseconds(SInt64(fTeardownSeconds) * 1000);
    while (IsClientAlive()) {
        // Asked about every 100 ms and before the limit is checked. Being stopped drops the
        // password even if all data had been sent.
        if (stopped && stopped()) {
            fStorePassword = false;
            break;
        }
        if (!(LXTimeStamp::CurrentTime() < limit)) {
            // One cut off before it sent everything failed; one that sent
            // everything would have finished by itself.
            if (GetClientStage() < CSizzlevoireClient::kDataSent) fStorePassword = false;
            break;
        }
        LXThreadSleep(100);
    }
    // A failure stays once set: looking after the wait misses none.
    TCFString ignored;
    // This also covers a session that ended by itself within the limit, but with a failure.
    if (GetFailure(ignored) != 0) fStorePassword = false;
    fController.KillAllThreads();
    if (fStorePassword) StorePassword();
}

// The password is kept only in the keyring, never in a file.
void CSizzlevoireRecorderLink::StorePassword() {
    const std::string password = USizzlevoireText::ToUTF8(fPassword);
    if (password.empty()) return;
    SecKeychainStatus status = 0;
    if (SecKeychainGetStatus(nullptr, &status) != noErr) return;
    SecKeychainItemRef found = nullptr;
    if (SecKeychainFindGenericPassword(nullptr, UInt32(sizeof kKeychainService - 1), kKeychainService,
                                       UInt32(fAccount.size()), fAccount.c_str(), nullptr, nullptr, &found) == noErr &&
        found) {
        // The keychain refuses a second item with the same service and account, so the old one has
        // to go before the new one is added.
        SecKeychainItemDelete(found);
        SecKeychainItemRelease(found);
    }
    // The constructor reads this layout back: "abc" is stored as the byte 3 and then the three
    // letters. One byte counts to 255 at most, so a longer password is cut there.
    std::string stored(1, char(std::min(password.size(), kLongestPassword)));
    stored += password.substr(0, kLongestPassword);
    SecKeychainAddGenericPassword(nullptr, UInt32(sizeof kKeychainService - 1), kKeychainService,
                                  UInt32(fAccount.size()), fAccount.c_str(), UInt32(stored.size()), stored.data(),
                                  nullptr);
}
