// The bridge between the sessions and the main thread on the serving side:
// as media provider and user-information validator it asks the user to
// accept a request, reports the local medium and starts the document's
// server write; while that write waits, it shows the upload's progress and
// hands it the burn command once the image is complete.
#pragma once

#include "base/MacTypes.h"
#include "src/network/CSizzlevoireCommand.h"
#include "src/network/server/CSizzlevoireServer.h"

class CProgressIndicator;
class CSizzlevoireHub;

class CSizzlevoireSynchronizer : public CSizzlevoireServer::MediaProvider,
                                 public CSizzlevoireServer::UserInfoValidator,
                                 public CSizzlevoireServer::ImageStore {
public:
    enum State : SInt32 { kIdle = 0, kScheduled = 1, kWaiting = 2 };

    explicit CSizzlevoireSynchronizer(CSizzlevoireHub& hub) : fHub(hub) {}

    // On session threads; the work is done on the main thread.
    bool ValidateUserInfo(UInt32 recorder, const TCFString& userInfo, TCFString& description) override;
    bool ProvideMedia(CSizzlevoireHints& hints, SInt32 number, UInt32 recorder) override;
    // On the main thread.
    bool NewImageSpec(const TCFString& description, TFSSpec& spec, SInt64& freeBytes) override;

    void BurnRequestReceived(const CSizzlevoireCommand& command);
    void ScheduleChoreAsNeeded(UInt32 recorder, SInt32 thread, const CSizzlevoireCommand& command,
                               const TCFString& userInfo);
    // False only while a scheduled job's session still exists.
    bool WaitInsideMediaDialog();
    // The burn command once it arrived, else the empty one; throws the
    // silent code when there is no job or its session ended.
    CSizzlevoireCommand WaitInsideDoWrite(CProgressIndicator* progress);
    void ForcedDoWriteReset();

    // Copies the receiving session's counts; false unless it is receiving.
    static bool FindProgressingServerThread(SInt32 thread, SInt64& received, SInt64& total);
    // True once the session thread no longer exists.
    static bool ConnectionDeadProc(void* thread);

    SInt32 GetState() const { return fState; }
    const TCFString& GetUserInfo() const { return fUserInfo; }

private:
    void ShowProgress(CProgressIndicator* progress);
    static bool ThreadExists(SInt32 thread);

    CSizzlevoireHub& fHub;
    SInt32 fState = kIdle;
    SInt32 fThread = 0;
    UInt32 fRecorder = 0;
    CSizzlevoireCommand fPending;
    long fProgressShown = 0;
    SInt32 fPhase = 0;
    TCFString fUserInfo;
};
