/*
 * Runs a tape import as a chain of states, each setting the progress text and fraction: check the
 * camera, rewind if asked, record, finish. DoIt drives the chain and turns exceptions into result
 * codes, with Fail undoing a partial recording. The waits go through PollTermination, which runs
 * the event loop, shows progress and throws or notes a stop request. Record and Rewind therefore
 * must keep calling it, or no frames arrive and no cancel is noticed. The importer, the backing
 * file and the reader are shared members, released in that order.
 */
#include "src/assets/dv/FWDV_AutomaticImport.h"

#include "src/assets/dv/FWDV_CameraDLOG.h"
#include "src/assets/dv/FWDV_SequenceImporter.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/framework/core/CApplication.h"

#include <algorithm>
#include <thread>

namespace {

constexpr int kWind = 0xC4, kWindStop = 0x60, kWindRewind = 0x65;
constexpr SInt32 kSilentStop = 1;
constexpr short kDocumentMessages = 8101;
constexpr short kFirstStateText = 83;
// An estimate for the progress bar only; the rewind itself ends when the transport reports another
// state.
constexpr double kRewindSeconds = 140;
constexpr double kHour = 3600;
constexpr double kHalfHour = 1800;
// With half-hour steps from one hour, the expected length can grow to 3600 + 5 * 1800 = 12600
// seconds, after which the bar stays full.
constexpr int kMostExtensions = 5;

const char* const kDroppedFramesText = "^0 frames were lost while the tape was imported: the computer was too busy. "
                                       "The frames that came are kept.";

double Seconds(const LXTimeStamp& since) { return double(LXTimeStamp::CurrentTime().Nanos() - since.Nanos()) / 1e9; }

} // namespace

int FWDV_DoAutomaticImport(CProgressIndicator* indicator, TRackPtr<FWDV_StoreArray>& scenes,
                           std::vector<SVideoSegment>& segments, const TFSSpec* file, bool rewind,
                           FWDV_StopTest shouldStop, void* argument, FWDV_Reader::Receiver* receiver, int frameLimit,
                           bool pal, int* endedEarly) {
    // Cleared before anything can fail, so a failed construction also leaves the caller without
    // old scenes.
    scenes.reset();
    int early = 0;
    std::unique_ptr<FWDV_AutomaticImport> import;
    try {
        import = std::make_unique<FWDV_AutomaticImport>(indicator, file, rewind, shouldStop, argument, receiver,
                                                        frameLimit, pal);
    } catch (const std::bad_alloc&) {
        return -108;
    }
    int result = import->DoIt(scenes, segments, &early);
    if (endedEarly) *endedEarly = early;
    return result;
}

// A limit of zero or less is stored as -1, meaning none, and the tape is then expected to last an
// hour. Otherwise the limit gives the expected seconds: 1500 PAL frames make 60, 2997 NTSC frames
// make 100.
FWDV_AutomaticImport::FWDV_AutomaticImport(CProgressIndicator* indicator, const TFSSpec* file, bool rewind,
                                           FWDV_StopTest shouldStop, void* argument,
                                           FWDV_Reader::Receiver* receiver, int frameLimit, bool pal)
    : fReceiver(receiver), fReader(receiver), fIndicator(indicator), fFile(file), fRewind(rewind),
      fShouldStop(shouldStop), fArgument(argument), fFrameLimit(frameLimit > 0 ? frameLimit : -1),
      fExpected(frameLimit > 0 ? frameLimit / (pal ? 25.0 : 29.97) : kHour), fPAL(pal) {
    if (fIndicator) fIndicator->SetTotalToDo(0);
}

FWDV_AutomaticImport::~FWDV_AutomaticImport() = default;

void FWDV_AutomaticImport::EnterState(State state) {
    fState = state;
    fStateBegan = LXTimeStamp::CurrentTime();
}

int FWDV_AutomaticImport::DoIt(TRackPtr<FWDV_StoreArray>& scenes, std::vector<SVideoSegment>& segments,
                               int* endedEarly) {
    scenes.reset();
    *endedEarly = 0;
    EnterState(kChecking);
    try {
        PollTermination(0);
        LXErrorMutex error;
        if (!FWDV_CameraDLOG::Check(fReader, error)) {
            // The check can leave the reader open, for instance when the camera kept refusing tape
            // commands.
            if (fReader.IsOpen()) fReader.Close();
            return kSilentStop;
        }
        if (SInt32 code = error.GetError()) LException::Throw(code);
        PollTermination(500);
        if (fRewind) Rewind();
        bool userStopped = false;
        Record(scenes, segments, userStopped, *endedEarly);
        fReader.Close();
        EnterState(kFinishing);
        if (fReceiver) fReceiver->SetTransportState(FWDV_Transport::kStopped);
        // A tape that ran to its end keeps the finished state on show for about three seconds (30
        // waits of 100 ms). A user's stop or an early end skips this, and a quitting application
        // cuts it short.
        if (!userStopped && *endedEarly == 0)
            for (int i = 0; i < 30 && !(gApplication && gApplication->IsTerminating()); ++i) PollTermination(100);
        return 0;
    } catch (const LException& e) {
        Fail(int(e.GetErrorCode()));
        scenes.reset();
        return int(e.GetErrorCode());
    } catch (const std::bad_alloc&) {
        Fail(-108);
        scenes.reset();
        return -108;
    }
}

// A failure deletes the partial recording with the last reference to it.
void FWDV_AutomaticImport::Fail(int) {
    // The importer goes first because it works on the reader closed below. The backing file must
    // be marked for deletion while this reference still holds it.
    fImporter.reset();
    if (fBacking) fBacking->SetDeleteOnClose(true);
    fBacking.reset();
    if (fReceiver) fReceiver->SetTransportState(FWDV_Transport::kStopped);
    if (fReader.IsOpen()) {
        // The tape may still be running, so it is told to stop; the answer is ignored because the
        // import has already failed.
        fReader.AVCCommand(kWind, kWindStop, true, 0, nullptr, nullptr, false);
        fReader.Close();
    }
}

void FWDV_AutomaticImport::Rewind() {
    EnterState(kRewinding);
    PollTermination(0);
    if (fReceiver) fReceiver->SetTransportState(FWDV_Transport::kRewinding);
    int code = fReader.AVCCommand(kWind, kWindRewind, true, 0, nullptr, nullptr, false);
    // A camera that rejects the command is not an error: the import goes on from where the tape
    // stands.
    if (code == FWDV_Reader::kRejected) return;
    if (code != 0) LException::Throw(code);
    const LXTimeStamp sent = LXTimeStamp::CurrentTime();
    for (;;) {
        PollTermination(250);
        int mode = 0, state = 0;
        if (int failed = fReader.AVCGetTransportState(mode, state)) LException::Throw(failed);
        if (ShouldStop()) LException::Throw(kSilentStop);
        // For the first four seconds an answer other than rewinding is not believed, since the
        // tape may not have started to move. Without this the loop could end at its first look,
        // after 250 ms.
        if (!(mode == kWind && state == kWindRewind) && Seconds(sent) >= 4.0) break;
    }
    PollTermination(500);
}

// A camcorder that goes away keeps what it sent: the tape is still there,
// but the frames already on disk need not be lost with the connection.
void FWDV_AutomaticImport::Record(TRackPtr<FWDV_StoreArray>& scenes, std::vector<SVideoSegment>& segments,
                                  bool& userStopped, int& endedEarly) {
    EnterState(kImporting);
    if (fReceiver) fReceiver->SetTransportState(FWDV_Transport::kPlaying);
    fImporter = std::make_unique<FWDV_SequenceImporter>(fReader, true, fFile, fFrameLimit);
    // This extra reference lets Fail mark the file for deletion after the importer is gone.
    fBacking = fImporter->GetBackingFile();
    for (;;) {
        SInt32 code = fImporter->GetError();
        // Any code ends the loop, the normal kEndCode included; the lines after the loop tell the
        // cases apart.
        if (code != 0) break;
        PollTermination(5);
        fImporter->IdleLoop();
        if (ShouldStop()) {
            // Stop does not leave the loop. It goes on polling and idling until the importer
            // reports its code, so this branch can run more than once.
            fImporter->Stop();
            if (fIndicator) fIndicator->BringDown();
            // With no frame recorded there is nothing to keep, so the stop takes the failure path
            // and returns 1.
            if (fImporter->GetFrameCount() == 0) LException::Throw(kSilentStop);
            userStopped = true;
        }
    }
    SInt32 code = fImporter->GetError();
    if (code == FWDV_Reader::kDeviceGone && fImporter->GetFrameCount() > 0) {
        endedEarly = code;
        fImporter->KeepAfterFailure();
    } else if (code != FWDV_SequenceImporter::kEndCode) {
        LException::Throw(code);
    }
    // The output and segments are taken from the importer before it is released.
    scenes = fImporter->GetOutput();
    fImporter->MarkSuccess();
    fImporter->GetSegments(segments);
    fImporter.reset();
    fBacking.reset();
    // Lost frames only bring up an alert; the import still counts as a success. The reader must
    // still be open to the count here, which is why DoIt closes it after Record.
    if (long dropped = fReader.GetDroppedFrames()) {
        if (fIndicator) fIndicator->BringDown();
        ErrorAlert(LException(0, TCFString(kDroppedFramesText).PlugParams(TCFString::Int(Int64(dropped)))));
    }
}

// Besides computing the fraction it moves fState between importing and end of tape, so
// PollTermination calls it before comparing states.
double FWDV_AutomaticImport::Fraction() {
    switch (fState) {
    case kRewinding: {
        // The rewind gets its share of the estimated total time. For a one-hour tape that is 140 /
        // 3740, about 0.037, and after 70 seconds half of it is shown. The share reached is kept
        // as the starting point for importing.
        double c = kRewindSeconds / (kRewindSeconds + fExpected);
        fRewindShare = std::min(c, c * Seconds(fStateBegan) / kRewindSeconds);
        return fRewindShare;
    }
    case kFinishing:
        if (fIndicator) fIndicator->SetTotalToDo(1000);
        return 1;
    case kAtEnd:
        if (fImporter && fImporter->SeemsToBeEndOfTape()) return 0;
        // Frames have come again after an apparent end of tape, so the state goes back and the
        // fraction is computed below.
        fState = kImporting;
        if (fIndicator) fIndicator->SetTotalToDo(1000);
        [[fallthrough]];
    case kImporting: {
        if (!fImporter) return 0;
        double d = fExpected;
        double m = fImporter->GetFrameCount() / (fPAL ? 25.0 : 29.97);
        // Without a frame limit the hour is only a guess, so it is extended when passed. At 3600
        // seconds recorded the expectation becomes 5400, and the bar falls back to about two
        // thirds instead of standing at the end.
        for (int i = 0; fFrameLimit < 0 && m >= d && i < kMostExtensions; ++i) d += kHalfHour;
        double f = fRewindShare + std::min(m / d, 1.0) * (1 - fRewindShare);
        if (fImporter->SeemsToBeEndOfTape()) {
            fState = kAtEnd;
            if (fIndicator) fIndicator->SetTotalToDo(0);
        }
        return f;
    }
    default:
        return 0;
    }
}

// Without an indicator there is nothing to show, but the wait still lets the
// event loop run: the frames come through it.
void FWDV_AutomaticImport::PollTermination(int sleepMilliseconds) {
    if (!fIndicator) {
        if (sleepMilliseconds >= 1) {
            FWDV_Reader::RunEventLoopOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMilliseconds));
        }
        if (gApplication && gApplication->IsTerminating()) LException::Throw(kSilentStop);
        return;
    }
    double f = Fraction();
    if (fState != fShownState) {
        // Checking and end of tape have no measurable length and keep a total of 0; the other
        // states count to 1000, matching the factor used for the progress below.
        if (fState != kChecking && fState != kAtEnd) fIndicator->SetTotalToDo(1000);
        fIndicator->SetIndString(kDocumentMessages, short(kFirstStateText + fState));
        fShownState = fState;
    }
    try {
        fIndicator->CheckCancelCondition();
        fIndicator->SetProgress(long(f * 1000));
        if (sleepMilliseconds >= 1) {
            FWDV_Reader::RunEventLoopOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(sleepMilliseconds));
        }
        if (gApplication && gApplication->IsTerminating()) LException::Throw(kSilentStop);
    } catch (const LException& e) {
        // When cancel serves as the stop request, the silent stop is swallowed and remembered for
        // ShouldStop, so that Record can end in order and keep its frames. Every other exception
        // goes on to DoIt.
        if (e.GetErrorCode() != kSilentStop || fShouldStop != kFWDV_StopByCancel) throw;
        fStopRequested = true;
    }
}

bool FWDV_AutomaticImport::ShouldStop() {
    if (!fShouldStop) return false;
    // The marker is not a real function address, so it must be compared before the pointer is
    // called.
    if (fShouldStop == kFWDV_StopByCancel) return fStopRequested;
    return fShouldStop(fArgument);
}
