// The sending side of one session with another machine's recording
// service, on a thread of its own: banners, authentication (the guest key,
// then the kept password, then one the user types), the recorder, the user
// information, the remote medium's state until the user is satisfied, the
// job's hints, and one job: an image sent in packs as the local write
// produces it, an eject or a tray to close.
#pragma once

#include "base/MacTypes.h"
#include "src/network/CSizzlevoireCommand.h"
#include "src/network/CSizzlevoireHints.h"
#include "src/network/client/CSizzlevoireAddress.h"
#include "src/network/client/CSizzlevoireBufferQueue.h"
#include "src/network/protocol/CSizzlevoireIO.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSizzlevoireClient : public CSizzlevoireIO {
public:
    class PasswordPrompter {
    public:
        virtual ~PasswordPrompter() = default;
        // Empty when the user gave none.
        virtual TCFString PromptForPassword(const CSizzlevoireAddress& address) = 0;
    };
    class HintsExchanger {
    public:
        virtual ~HintsExchanger() = default;
        virtual CSizzlevoireHints GetLatestServerHints();
        // True once the client may go on to the job's hints.
        virtual bool VetHints(const CSizzlevoireHints& serverHints);
        virtual CSizzlevoireHints ExchangeHints(const CSizzlevoireHints& serverHints, CSizzlevoireClient& client) = 0;

    protected:
        std::mutex fHintsLock;
        CSizzlevoireHints fServerHints;
    };

    // A pack carries at most this many bytes of the image.
    static constexpr long kPackBytes = 65536;
    enum Stage : SInt32 { kCreated = 1, kDataSent = 2 };

    // What the session's end leaves for the main thread, which may look
    // after the thread is gone: how far it got and what ended it.
    struct Outcome {
        std::atomic<SInt32> stage{kCreated};
        std::atomic<bool> ended{false};
        std::mutex lock;
        SInt32 failure = 0;
        TCFString text;
    };

    struct Job {
        CSizzlevoireCommand::Command kind = CSizzlevoireCommand::kBurn;
        CSizzlevoireBufferQueue* queue = nullptr;
        SInt64 total = 0;
        TCFString password;
        CSizzlevoireAddress address;
        PasswordPrompter* prompter = nullptr;
        HintsExchanger* exchanger = nullptr;
        TCFString userInfo;
        bool waitForStatus = false;
        std::vector<UInt8> resourceFork;
        std::shared_ptr<Outcome> outcome;
    };

    CSizzlevoireClient(const LXSocketAddress& local, const Job& job);

    ~CSizzlevoireClient() override;
    void DoRunExceptionSafe() override;
    // Remembers the failure for the main thread, which tells the user.
    void ExceptionCaught(const LException& e) override;
    void WriteNOP();
    void SetTotal(SInt64 total) { fTotal = total; }

    // The text the user reads for a failure of a session.
    static TCFString FailureText(SInt32 code, const TCFString& message);
    // A session's failure as the write's: the wire's numbered codes are the
    // peer's report, the others the program's own.
    [[noreturn]] static void ThrowFailure(SInt32 code, const TCFString& message);

protected:
    void ShowPeerError(SInt32 code, short alertItem) override;

private:
    // False when the session is to end quietly (no password to offer).
    bool Authenticate(const std::string& challenge);
    bool TryAnswer(const char* kind, const std::string& key, const std::string& challenge, bool strict);
    void SelectRecorder();
    void SendUserInfo();
    void ExchangeHints();
    CSizzlevoireHints RequestMedia();
    SInt32 StartJob();
    void SendImage();
    void PollStatus(SInt32 job);
    std::string Expect(const std::string& prefix);

    void Fail(SInt32 code, const TCFString& text);

    Job fJob;
};
