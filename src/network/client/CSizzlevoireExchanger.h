// Couples a client session to the main thread while the user waits for a
// usable medium in the remote recorder: the session keeps asking for the
// medium's state and hands it here; the wait sheet on the main thread reads
// it; once the user accepted the medium and the local write has measured the
// image, the session goes on with the job's hints. While the image is being
// prepared, the session keeps the connection alive with NOPs.
#pragma once

#include "src/network/client/CSizzlevoireClient.h"

#include <mutex>

class CProgressIndicator;

class CSizzlevoireExchanger : public CSizzlevoireClient::HintsExchanger {
public:
    enum State : SInt32 { kIdle = 0, kFirstHints = 1, kDialog = 2, kAccepted = 3, kStopping = 4, kOver = 5 };

    explicit CSizzlevoireExchanger(const CSizzlevoireHints& jobHints) : fJobHints(jobHints) {}
    // Asks a session still waiting here to stop, for at most 2 seconds.
    ~CSizzlevoireExchanger() override;

    // On the session's thread.
    bool VetHints(const CSizzlevoireHints& serverHints) override;
    CSizzlevoireHints ExchangeHints(const CSizzlevoireHints& serverHints, CSizzlevoireClient& client) override;

    // On the main thread: false until the first medium state arrived; then
    // runs the wait sheet; true once the user accepted the medium, else the
    // silent code 1 is thrown.
    bool RunDialog();
    void SetImageSize(SInt64 size);
    SInt32 GetState();
    // Ends a wait that the session can no longer answer.
    void SessionEnded();

private:
    std::mutex fLock;
    SInt32 fState = kIdle;
    CSizzlevoireHints fJobHints;
    SInt64 fImageSize = 0;
};
