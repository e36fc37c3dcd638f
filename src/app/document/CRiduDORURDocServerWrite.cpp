// The document's write in server mode: a client on the network sends a disc
// image and its job hints; the write waits for them with the recorder ready,
// writes the image as an audio or a data disc, and tells the client's session
// how it ended.
#include "src/app/document/CRiduDORURDoc.h"
#include "src/app/document/CRiduDORURDocWriteRun.h"

#include "base/MacErrors.h"
#include "src/app/hub/CKavorAnywhereWriteChore.h"
#include "src/disc/CDisc.h"
#include "src/disc/UDisc.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/UFSSpec.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/ui/progress/CThermometerPane.h"
#include "src/framework/core/CApplication.h"
#include "src/network/CSizzlevoireCommand.h"
#include "src/network/protocol/CDNSSDParser.h"
#include "src/network/server/CSizzlevoireHub.h"
#include "src/recording/CRecorder.h"
#include "src/ui/recordersettings/CRecorderSettings.h"

#include <memory>

namespace {

// Handles the network side of a server write, sharing its state through WriteRun. Once the
// recorder is acquired, RunWrite calls ReceiveServerDisc, which waits for the client's command,
// builds a disc from its image and hints, and ties the progress display to the client's result.
// EndServerWrite then closes the job on success and failure alike.
constexpr short kAudioDiscType = 6;
constexpr SInt32 kAfterWritingEject = 2;
// Ticks the event loop may sleep while the image arrives.
constexpr long kReceivingSleepTicks = 5;

// Keeps the loop's sleep short while the write waits for the network.
class StReceivingSleep {
public:
    // The destructor puts the old value back even when an exception ends the wait.
    StReceivingSleep() : fSaved(gSleepTime) { gSleepTime = kReceivingSleepTicks; }
    ~StReceivingSleep() { gSleepTime = fSaved; }
    StReceivingSleep(const StReceivingSleep&) = delete;
    StReceivingSleep& operator=(const StReceivingSleep&) = delete;

private:
    long fSaved;
};

} // namespace

void CRiduDORURDoc::DoStartKavorAnywhereServerBurn(const TCFString& userInformation) {
    // Only queues the chore; the write does not run inside this call.
    gApplication->AssignUrgentChore(new CKavorAnywhereWriteChore(userInformation));
}

void CRiduDORURDoc::ReceiveServerDisc(WriteRun& run) {
    MakeProgressDisplayReady(run.options.pane);
    // Taken before the client's settings go into the preferences, so that EndServerWrite can put
    // the old ones back.
    run.savedSettings.emplace(true, nullptr);
    run.disc = DoReceiveKavorAnywhereDisc(run);
    // As madeDisc the disc belongs to the run, and ReleaseWrittenDiscs deletes it.
    run.madeDisc = run.disc;
    run.serverProgress =
        std::make_unique<CServerWriteProgress>(run.options.pane ? run.options.pane : fProgress, run.serverResult);
    // With a pane set, later MakeProgressDisplayReady calls return at once and do not delete the
    // fProgress this object may be using.
    run.options.pane = run.serverProgress.get();
}

CDisc* CRiduDORURDoc::DoReceiveKavorAnywhereDisc(WriteRun& run) {
    CProgressIndicator* progress = run.options.pane;
    if (!progress) progress = fProgress;
    CSizzlevoireCommand command;
    {
        StReceivingSleep sleep;
        for (;;) {
            command = CSizzlevoireHub::Get().WaitInsideDoWrite(progress);
            if (!command.IsEmpty()) break;
            gApplication->Process1Event();
        }
    }
    // Kept before anything below can throw, so that EndServerWrite can tell the client of a
    // failure.
    run.serverResult = command.GetResultPtr();
    const TCFString& hints = command.GetHints().GetText();
    CDNSSDParser list(hints);
    long type = CDNSSDParser::ExtractInt(list, TCFString("DiscType"), 0);
    TCFString name = list.FindValue(TCFString("DiscName"), TCFString());
    CRecorderSettings settings(hints);
    CSizzlevoireHub::Get().SetRecorder(command.GetRecorder());
    if (!gRecorder) LException::Throw(kSilentErr);

    TFSSpec image = command.GetSpec();
    // DiscType 6 makes an audio disc; any other value, or a missing one read as 0, makes type 4.
    std::unique_ptr<CDisc> disc(UDisc::NewDisc(type == kAudioDiscType ? kAudioDiscType : short(4)));
    if (!disc || disc->ChooseData(&image, nullptr) != noErr) {
        UFSSpec::Delete(image, false);
        LException::Throw(paramErr);
    }
    if (!name.IsEmpty()) disc->SetDiscName(name);
    settings.SaveToPrefs(nullptr);
    // A job asking for 0 copies still gets 1.
    disc->SetNumCopies(std::max(SInt32(1), settings.NumCopies));
    run.options.verify = settings.VerifyData;
    run.options.interactive = false;
    run.options.afterWriteOption = kAfterWritingEject;
    run.options.afterWriteResult = true;
    if (bool(settings.SimulationMode) != bool(CRecorder::GetSimulationMode()))
        CRecorder::SetSimulationMode(settings.SimulationMode);
    return disc.release();
}

// DoWrite calls this before FailWrite, which always throws, and counts a cancel as a failure.
// serverResult is still empty if the write failed before a command arrived; the hub is reset all
// the same. Clearing serverWrite makes a second call do nothing.
void CRiduDORURDoc::EndServerWrite(WriteRun& run, bool succeeded) {
    if (!run.serverWrite) return;
    if (run.serverResult) {
        run.serverResult->SetProgress(succeeded ? 1.0 : 0.0);
        run.serverResult->SetState(succeeded ? CSizzlevoireCommandResult::kSucceeded
                                             : CSizzlevoireCommandResult::kFailed);
        run.serverResult.reset();
    }
    run.serverWrite = false;
    if (run.savedSettings) {
        run.savedSettings->SaveToPrefs(nullptr);
        run.savedSettings.reset();
    }
    CSizzlevoireHub::Get().ForcedDoWriteReset();
}
