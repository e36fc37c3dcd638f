// One session of the serving side, on a thread of its own: banners,
// challenge and authentication, then the command loop that chooses a
// recorder, exchanges user information, medium state and job hints, and
// queues one job (an image to write, an eject, a tray to close) for the main
// thread. It never touches the recorder or the user interface itself: three
// outside roles answer for the main thread.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/core/TRackPtr.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/threads/TXSharedQueue.h"
#include "src/network/CSizzlevoireCommand.h"
#include "src/network/protocol/CSizzlevoireIO.h"

#include <string>
#include <vector>

class CSizzlevoireServer : public CSizzlevoireIO {
public:
    class MediaProvider {
    public:
        virtual ~MediaProvider() = default;
        virtual bool ProvideMedia(CSizzlevoireHints& hints, SInt32 number, UInt32 recorder) = 0;
    };
    class Verifier {
    public:
        virtual ~Verifier() = default;
        virtual bool Verify(const LXSocketAddress& client) = 0;
    };
    class UserInfoValidator {
    public:
        virtual ~UserInfoValidator() = default;
        virtual bool ValidateUserInfo(UInt32 recorder, const TCFString& userInfo, TCFString& description) = 0;
    };
    // Where a received image goes and how much room its volume has; asked on
    // the main thread.
    class ImageStore {
    public:
        virtual ~ImageStore() = default;
        // A new, unused file in the program's folder for received images,
        // named after the description; false when there is no such folder.
        virtual bool NewImageSpec(const TCFString& description, TFSSpec& spec, SInt64& freeBytes) = 0;
    };

    using CommandQueue = TXSharedQueue<CSizzlevoireCommand>;

    // An image may not eat into the last 64 MiB of its volume.
    static constexpr SInt64 kKeepFreeOnDisk = 67108864;
    static constexpr int kAuthTries = 3;
    static constexpr int kReadTries = 5;

    struct Roles {
        MediaProvider* provider = nullptr;
        Verifier* verifier = nullptr;
        UserInfoValidator* validator = nullptr;
        ImageStore* store = nullptr;
    };

    // A session without a queue refuses its client. The challenge is made
    // here, for the peer of the socket.
    CSizzlevoireServer(int socket, CommandQueue* queue, const std::string& password,
                       bool guestsAllowed, const Roles& roles);

    void DoRunExceptionSafe() override;
    // Connection failures and the peer's protocol errors end the session
    // without an alert: nothing a peer sends may put a window up here.
    void ExceptionCaught(const LException& e) override;

protected:
    void ShowPeerError(SInt32 code, short alertItem) override;

private:
    bool Authenticate();
    // False once the session is to end.
    bool HandleCommand(const std::string& word, const std::string& argument);
    void SelectRecorder(const std::string& argument);
    void SetUserInfo(const std::string& argument);
    void RequestMedia(const std::string& argument);
    void SetHints(const std::string& argument);
    void SetResourceFork(const std::string& argument);
    void QueueTrayJob(CSizzlevoireCommand::Command kind, const char* word);
    void EasyBurn(const std::string& argument);
    void ReceiveImage(const TFSSpec& spec, SInt64 size);
    void Status(const std::string& argument);
    std::string Numbered(const std::string& reply);
    TCFString Describe(UInt32 address) const;

    CommandQueue* fQueue;
    std::string fChallenge;
    std::string fPassword;
    bool fGuestsAllowed;
    TRackPtr<CSizzlevoireCommandResult> fResult;
    Roles fRoles;

    SInt32 fReplyNumber = 1;
    SInt32 fJobNumber = -1;
    bool fJobStarted = false;
    UInt32 fRecorder = 0;
    TCFString fDescription;
    CSizzlevoireHints fHints;
    std::vector<UInt8> fResourceFork;
};
