// One client session with its thread, seen from the main thread: made for
// an upload, an eject or a tray to close, it asks the user for a password
// when the server wants one and keeps the password in the keyring once the
// session went well. Destroying it waits (up to its limit) until the
// session has sent all of its job's data, then kills what is left.
#pragma once

#include "base/MacTypes.h"
#include "src/foundation/threads/LXThreadController.h"
#include "src/network/client/CSizzlevoireClient.h"

#include <functional>
#include <string>

class CSizzlevoireRecorderLink : public CSizzlevoireClient::PasswordPrompter {
public:
    static constexpr char kKeychainService[] = "KavorAnywhere";
    static constexpr size_t kLongestAccount = 254;

    // job.password empty: the kept one for the server, if any.
    CSizzlevoireRecorderLink(CSizzlevoireClient::Job job, const LXSocketAddress& local, long teardownSeconds);
    ~CSizzlevoireRecorderLink() override;
    CSizzlevoireRecorderLink(const CSizzlevoireRecorderLink&) = delete;
    CSizzlevoireRecorderLink& operator=(const CSizzlevoireRecorderLink&) = delete;

    TCFString PromptForPassword(const CSizzlevoireAddress& address) override;

    bool IsClientAlive() const;
    SInt32 GetClientStage() const;
    // The failure that ended the session, 0 for none.
    SInt32 GetFailure(TCFString& message) const;
    void SetStorePassword(bool store) { fStorePassword = store; }
    // The teardown: waits (up to the limit) for the session to send all of
    // its job's data, kills what is left and keeps the password if all went
    // well. The destructor does it when nobody did. While it waits it asks
    // stopped, if given, which may serve events; true cuts the session off.
    void Finish(const std::function<bool()>& stopped = nullptr);

private:
    void StorePassword();

    bool fStorePassword = true;
    bool fFinished = false;
    TCFString fPassword;
    std::string fAccount;
    SInt32 fClientID = 0;
    LXThreadController fController{32, false};
    long fTeardownSeconds;
    std::shared_ptr<CSizzlevoireClient::Outcome> fOutcome;
};
