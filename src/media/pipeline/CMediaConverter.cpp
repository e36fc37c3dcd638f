/*
 * Holds the sources and settings of a conversion, plans it, and gives its passes a common frame of
 * threads, progress and cancelling. Changing a source or the settings clears fPrepared; DoPrepare
 * then classifies the sources, decides what to re-encode and estimates the passes. A pass starts
 * with OpenPass, adds and starts its stages, and waits in WaitForCompletion, which keeps the main
 * thread serving events and requests. A failure caught there or recorded by the controller becomes
 * one code in PassError and is thrown. Cleanup drops the pass's objects.
 */
#include "src/media/pipeline/CMediaConverter.h"

#include "base/Clock.h"
#include "base/MacErrors.h"
#include "codecs/DoreVur.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXMainThreadSwitcher.h"
#include "src/foundation/threads/LXThreadController.h"
#include "src/framework/core/CApplication.h"
#include "src/media/analysis/CFileInfo.h"
#include "src/media/pipeline/CMediaConverterProgressHandler.h"
#include "src/media/pipeline/CMediaConverterSupervisor.h"
#include "src/media/pipeline/CMediaThread.h"

namespace {

constexpr UInt64 kEventInterval = 66;
constexpr UInt64 kDumpInterval = 2000;
constexpr int kTickMilliseconds = 16;

// The list of requests to the main thread is the thread library's, kept under
// its critical lock.
bool RequestsWaiting() {
    LXThread::EnterCritical();
    const bool waiting = LXMainThreadSwitcher::sRequests != nullptr;
    LXThread::ExitCritical();
    return waiting;
}

bool IsOneOf(OSType format, std::initializer_list<OSType> formats) {
    for (OSType f : formats)
        if (f == format) return true;
    return false;
}

} // namespace

CMediaConverter::CMediaConverter() : fMediaInformation(std::make_unique<CMediaInformation>()) {
    DoreVurWrapperInit();
}

CMediaConverter::~CMediaConverter() {
    Cleanup();
}

// --- What to convert

void CMediaConverter::SetVideoTFSSpec(const TFSSpec* spec, bool still) {
    fVideoAnalysis.reset();
    fHasVideo = spec != nullptr;
    fPrepared = false;
    if (!spec) return;
    fVideoSource = *spec;
    fVideoAnalysis = std::make_unique<CFileInfo>(*spec);
    fVideoIsStill = still;
}

void CMediaConverter::SetAudioTFSSpec(const TFSSpec* spec) {
    fAudioAnalysis.reset();
    fHasAudio = spec != nullptr;
    fPrepared = false;
    if (!spec) return;
    fAudioSource = *spec;
    fAudioAnalysis = std::make_unique<CFileInfo>(*spec);
}

void CMediaConverter::SetSettings(const TMediaSettingsSystem& settings) {
    fSettings = settings;
    fMediaInformation->SetVideoSettings(settings.video);
    fMediaInformation->SetAudioSettings(settings.audio);
    fMediaInformation->SetMuxSettings(settings.mux);
    // The plan depends on the settings through the re-encoding choices, the temporary files and
    // the time estimates, so it must be made again.
    fPrepared = false;
}

void CMediaConverter::SetProgressIndicator(CProgressIndicator* indicator, long progressBase) {
    fProgress = indicator;
    fProgressBase = progressBase;
}

void CMediaConverter::SetNV_PCKInfoTFSSpec(const TFSSpec* spec) {
    fHasNavInfo = spec != nullptr;
    if (spec) fNavInfoSpec = *spec;
}

void CMediaConverter::SetNV_PCKDataTFSSpec(const TFSSpec* spec) {
    fHasNavData = spec != nullptr;
    if (spec) fNavDataSpec = *spec;
}

// For 720 × 480, the 4:2:2 types take 691200 bytes, 4:2:0 takes 518400, and the wide form twice
// that, 1036800, as its samples have 16 bits.
SInt32 CMediaConverter::GetBytesPerYUVFrame(MediaEncoderBufferType type, long width, long height) {
    switch (type) {
    case kMediaBufferYUV422:
    case kMediaBufferUYVY:
    case kMediaBufferYUYV: return SInt32(width * height * 2);
    case kMediaBufferYUV420: return SInt32(width * height * 3 / 2);
    case kMediaBufferYUV420Wide: return SInt32(width * height * 3);
    default: LException::Throw(paramErr);
    }
}

// --- Preparation

void CMediaConverter::DoPrepare() {
    // Emptied so that PassError cannot name a source of an earlier conversion.
    fDemuxedSource.SetName(TCFString());
    fCurrentPass = -1;
    fSameFile = false;
    fVideoKind = fAudioKind = kNoSource;
    fHandlerAttached = false;
    fAudioHeaderSkip = false;
    const bool dvTarget = fSettings.systemType == mediaSettingsSystem_DV;
    if (fHasVideo) {
        const OSType format = fVideoAnalysis->GetMediaFormat();
        fVideoKind = IsOneOf(format, {'m1s ', 'm2s '}) ? kMultiplexed
                     : IsOneOf(format, {'m1v ', 'm2v '}) ? kElementary
                                                         : kMovie;
        // A DV target re-encodes whatever the source is; otherwise the analysis compares the
        // source with the settings.
        fReEncodeVideo = fSettings.video.format == mediaSettingsVideoFormat_DV || dvTarget ||
                         fVideoAnalysis->VideoNeedsReEncoding(fSettings.video);
    }
    if (fHasAudio) {
        const OSType format = fAudioAnalysis->GetMediaFormat();
        fAudioKind = IsOneOf(format, {'m1s ', 'm2s '})                                        ? kMultiplexed
                     : IsOneOf(format, {'aiff', 'ac3 ', 'SDII', 'm1a ', 'm2a ', 'pcm '}) ? kElementary
                                                                                           : kMovie;
        if (format == 'aiff') fAudioHeaderSkip = true;
        fReEncodeAudio = fSettings.audio.format == mediaSettingsAudioFormat_DV || dvTarget ||
                         fAudioAnalysis->AudioNeedsReEncoding(fSettings.audio);
    }
    // The test for kNoSource matters because a cleared source leaves its old file specification
    // behind, which could still compare equal.
    fSameFile = fVideoKind == fAudioKind && fVideoKind != kNoSource && fVideoSource == fAudioSource;
    // The second pass reads the source itself, unless the stream is re-encoded, in which case it
    // reads the temporary file.
    fPass2Video = fVideoSource;
    if (fHasVideo && fReEncodeVideo) fPass2Video = GetTempVideoTFSSpec(fVideoSource, fSettings.video);
    fPass2Audio = fAudioSource;
    if (fHasAudio && fReEncodeAudio) fPass2Audio = GetTempAudioTFSSpec(fAudioSource, fSettings.audio);

    // Whole seconds from 90 kHz durations; the video's length counts when there is video, even if
    // the audio is longer.
    const SInt64 seconds = fHasVideo ? fVideoAnalysis->GetDuration() / 90000
                                     : (fHasAudio ? fAudioAnalysis->GetDuration() / 90000 : 0);
    const bool mpegVideo = fVideoKind == kMultiplexed || fVideoKind == kElementary;
    fPassTimes[0] = 0;
    // The estimate for pass 0 is non-zero only for MPEG video to be re-encoded whose frame count
    // is not yet known.
    if (fHasVideo && fReEncodeVideo && mpegVideo && fVideoFrames <= 0)
        fPassTimes[0] = SInt32(seconds * (fVideoAnalysis->GetVideoFormat() == 'm1v ' ? 5 : 10));
    SInt64 pass1 = 0;
    if (fHasVideo && fReEncodeVideo)
        pass1 += seconds * (fSettings.video.format == mediaSettingsVideoFormat_MPEG1 ? 50 : 100);
    if (fHasAudio && fReEncodeAudio) pass1 += seconds * 100;
    // A minute of video encoded to something other than MPEG-1, with re-encoded audio, gives 6000
    // + 6000 = 12000. With nothing to encode it gives 60 × 5 = 300.
    fPassTimes[1] = SInt32(pass1 != 0 ? pass1 : seconds * 5);
    fPassTimes[2] = SInt32(seconds * 8);
    fPrepared = true;
}

void CMediaConverter::ThrowIfNotPrepared() const {
    if (!fPrepared) LException::Throw(paramErr);
}

MediaEncoderBufferType CMediaConverter::PictureType() const {
    return fSettings.systemType == mediaSettingsSystem_DV ? kMediaBufferYUV420 : kMediaBufferYUV420Wide;
}

// --- The pass frame

void CMediaConverter::OpenPass(SInt32 estimate) {
    // Removes what an earlier pass left, including one that ended in a throw.
    Cleanup();
    fController = new LXThreadController(kPassCapacity, false);
    fSupervisor = new CMediaConverterSupervisor(fController);
    fProgressHandler = std::make_unique<CMediaConverterProgressHandler>(estimate);
    // No value shown yet, so that a first progress of 0 is also passed on.
    fShownProgress = -1;
}

// Needs an open pass. The stage's thread must be known to the controller, whose count decides in
// PassIsRunning whether the pass goes on.
void CMediaConverter::AddStage(CMediaThread* stage) {
    if (!fController) LException::Throw(paramErr);
    fController->AddThreadID(stage->GetThreadID());
}

void CMediaConverter::StartStage(CMediaThread* stage) {
    // A stage that cannot initialize is never started; its status is thrown as it is.
    if (OSStatus status = stage->Initialize()) LException::Throw(status);
    stage->Start();
}

bool CMediaConverter::PassIsRunning() const {
    return fController->GetState() == LXThreadController::kActive && fController->GetCount() > 0;
}

// Events, progress and the user's cancel, at most every 66 microseconds. A
// program that is ending (a quit signal) cancels the pass as the user would.
void CMediaConverter::ServeEvents() {
    gSleepTime = 0;
    if (gApplication) gApplication->Process1Event();
    if (fProgress && fProgressHandler) {
        SInt32 value = fProgressHandler->GetValue();
        if (value != fShownProgress) {
            fShownProgress = value;
            // The base shifts the pass's own value within the whole conversion: with a base of
            // 600, a value of 50 is shown as 650.
            fProgress->SetProgress(value + fProgressBase);
        }
    }
    if (fProgress) fProgress->CheckCancelCondition();
    if (gApplication && gApplication->IsTerminating()) LException::Throw(userCanceledErr);
}

long CMediaConverter::WaitForCompletion() {
    if (!fController) LException::Throw(paramErr);
    long caught = 0;
    try {
        UInt64 lastEvents = 0, lastDump = 0;
        while (PassIsRunning()) {
            // A tick's sleep that gives up the task level: a stage that
            // fails needs it to raise its code. A sleep does not end for a
            // stage's request to the main thread (a movie's next picture),
            // so the tick is slept in steps of a millisecond, each followed
            // by the requests that came: a picture waits a millisecond at
            // most, not a tick.
            for (int step = 0; step < kTickMilliseconds; ++step) {
                LXThreadSleep(1);
                while (RequestsWaiting())
                    LXThreadYield();
            }
            UInt64 now = MicrosecondsNow();
            if (now - lastEvents > kEventInterval) {
                lastEvents = now;
                ServeEvents();
            }
            if (now - lastDump >= kDumpInterval) {
                lastDump = now;
                fSupervisor->DumpStatus();
            }
        }
    } catch (const LException& failure) {
        caught = failure.GetErrorCode();
        // A zero code would read as success in PassError, so it is turned into a cancel.
        if (caught == 0) caught = userCanceledErr;
    }
    // PassError still asks the controller, so Cleanup must not run before it.
    long error = PassError(caught);
    if (error != 0) LException::Throw(SInt32(error));
    return 0;
}

// The silent code 1 follows the note that names a source which ended early.
long CMediaConverter::PassError(long caught) const {
    // A failure caught on the main thread goes before the controller's code, which is asked only
    // when nothing was caught.
    long error = caught != 0 ? caught : fController->GetKillCode();
    if (error == kSourceEndedErr && !fDemuxedSource.GetName().IsEmpty()) {
        UMessenger::ParamText(fDemuxedSource.GetName(), TCFString(), TCFString(), TCFString());
        UMessenger::PostMessage(kMessagesID, kSourceEndedItem);
        error = 1;
    }
    return error;
}

void CMediaConverter::Cleanup() {
    // The supervisor was built on the controller and therefore goes first.
    delete fSupervisor;
    fSupervisor = nullptr;
    fController = nullptr;
    fProgressHandler.reset();
    fVirtualQueue = nullptr;
    CloseSideFiles();
}

// True just for the first caller after each DoPrepare, which resets the flag; OpenPass does not,
// so later passes of the same conversion get false.
bool CMediaConverter::AttachHandler() {
    if (fHandlerAttached) return false;
    fHandlerAttached = true;
    return true;
}
