/*
 * Plays a tape and writes its frames one after another to a single backing file, with each scene a
 * view onto a stretch of it. The constructor takes over as the reader's receiver, starts reading
 * and then the tape. ReceiveData stores the frames and cuts the scenes, while IdleLoop, called
 * repeatedly, watches for the end. Either one records an end or failure in fError, after which
 * GetOutput gives the scenes. MarkSuccess must be called for the file to be kept.
 */
#include "src/assets/dv/FWDV_SequenceImporter.h"

#include "src/foundation/core/LException.h"

namespace {

constexpr int kWind = 0xC4, kWindStop = 0x60, kPlay = 0xC3, kPlayForward = 0x75;
constexpr SInt64 kNanosPerMilli = 1000000;
// The wait gives the camcorder time to start playing before a transport that is not playing can
// end the import.
constexpr SInt64 kFirstPollDelay = 4000 * kNanosPerMilli;
constexpr SInt64 kPollPeriod = 200 * kNanosPerMilli;
// Fifteen seconds without a frame end the import; five only make SeemsToBeEndOfTape answer true.
constexpr SInt64 kSilenceEnds = 15000 * kNanosPerMilli;
constexpr SInt64 kSilenceSeemsEnd = 5000 * kNanosPerMilli;
// After the tape stops, frames it sent before stopping may still wait in the
// receiving ring; the import ends once none has come for this long.
constexpr SInt64 kDrainQuiet = 1000 * kNanosPerMilli;

LXTimeStamp Later(const LXTimeStamp& from, SInt64 nanos) { return LXTimeStamp(from.Nanos() + nanos); }

} // namespace

FWDV_SequenceImporter::FWDV_SequenceImporter(FWDV_Reader& reader, bool splitScenes, const TFSSpec* file,
                                             int frameLimit)
    : fReader(reader), fLastFrame(LXTimeStamp::CurrentTime()), fNextPoll(Later(fLastFrame, kFirstPollDelay)),
      fPreviousReceiver(nullptr), fFrameLimit(frameLimit), fSplitScenes(splitScenes) {
    if (!reader.IsOpen()) LException::Throw(-50);
    fBacking = TRackPtr<FWDV_FileStore>(file ? new FWDV_FileStore(*file) : new FWDV_FileStore());
    // Until MarkSuccess the file goes with its store, even one the caller named.
    fBacking->SetDeleteOnClose(true);
    fOutput = TRackPtr<FWDV_StoreArray>(new FWDV_StoreArray);
    fPreviousReceiver = reader.GetReceiver();
    reader.SetReceiver(this);
    // Reading starts before the tape does, so that its first frames are not missed.
    int code = reader.StartReading();
    const bool started = code == 0;
    if (code == 0) code = reader.AVCCommand(kPlay, kPlayForward, true, 0, nullptr, nullptr, false);
    // The destructor does not run when the constructor throws, so the reader is put back by hand.
    if (code != 0) {
        if (started) reader.StopReading();
        reader.SetReceiver(fPreviousReceiver);
        LException::Throw(code);
    }
}

FWDV_SequenceImporter::~FWDV_SequenceImporter() {
    fReader.AVCCommand(kWind, kWindStop, true, 0, nullptr, nullptr, false);
    // Reading stops before the earlier receiver returns.
    fReader.StopReading();
    fReader.SetReceiver(fPreviousReceiver);
}

bool FWDV_SequenceImporter::ReceiveData(const unsigned char* data, int length) {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (Ended()) return false;
    fLastFrame = LXTimeStamp::CurrentTime();
    if (fScene) {
        const int fps = fReader.IsOpen() && fReader.GetInputStandard() == 1 ? 25 : 30;
        const int flags = fDetector.Detect(data, length, fps);
        // The first frame of all only opens a scene, so detection starts with the second. The
        // format it finds is entered for byte 0.
        if (fSplits.empty())
            fSplits.push_back({0, fDetector.GetSampleSize(), fDetector.GetSamplingRate()});
        // Closing the scene before the write makes this frame the first of the next one.
        if ((flags & FWDV_SceneDetector::kSceneBreak) && fSplitScenes) CloseCurrentScene();
        // The backing file does not hold this frame yet, so its length is where the new format
        // begins.
        if (flags & FWDV_SceneDetector::kAudioChange) MarkAudioSplit();
    }
    if (!Ended() && !fScene) {
        try {
            // The scene starts empty at the file's present end. In 625/50, after 100 frames, that
            // is byte 14400000.
            fScene = TRackPtr<FWDV_DVStore>(new FWDV_DVStore(fBacking, fBacking->GetLength(), 0));
        } catch (...) {
            fError.DoSetError(-108);
        }
    }
    if (!Ended()) {
        if (int code = fScene->Write(data, fScene->GetLength(), length)) {
            fError.DoSetError(code);
        } else {
            ++fFrames;
            // The limit is exact: frames already on their way are not kept.
            if (fFrameLimit > 0 && fFrames >= fFrameLimit) fError.DoSetError(kEndCode);
            // The earlier receiver sees only frames that were stored, and its answer is ignored,
            // so it cannot stop the import.
            if (fPreviousReceiver) fPreviousReceiver->ReceiveData(data, length);
        }
    }
    return !Ended();
}

void FWDV_SequenceImporter::CloseCurrentScene() {
    const SInt32 error = fError.GetError();
    // After a failure the open scene is not added unless fKeepAfterFailure is set; a normal end
    // always lets it through.
    if ((error != 0 && error != kEndCode && !fKeepAfterFailure) || !fScene) return;
    if (fScene->GetLength() > Int64(0) && !fOutput->InsertMember(fScene, fOutput->GetMemberCount()))
        fError.DoSetError(-108);
    fScene.reset();
}

void FWDV_SequenceImporter::MarkAudioSplit() {
    fSplits.push_back({fBacking->GetLength(), fDetector.GetSampleSize(), fDetector.GetSamplingRate()});
}

void FWDV_SequenceImporter::MarkSuccess() {
    fBacking->SetDeleteOnClose(false);
    // This closing mark at the file's end gives GetSegments the end of the last stretch.
    MarkAudioSplit();
}

void FWDV_SequenceImporter::GetSegments(std::vector<SVideoSegment>& segments) const {
    segments.clear();
    // Each segment runs between two marks and has the format of the first. Marks at 0, 1200000 and
    // 3000000 give lengths of 1200000 and 1800000; fewer than two marks give none.
    for (std::size_t i = 1; i < fSplits.size(); ++i)
        segments.push_back({fSplits[i].bytes - fSplits[i - 1].bytes, fSplits[i - 1].quantisation,
                            fSplits[i - 1].samplingRate});
}

TRackPtr<FWDV_StoreArray> FWDV_SequenceImporter::GetOutput() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    // Null while the import runs. Later calls find no open scene and return the same array.
    if (!Ended()) return nullptr;
    CloseCurrentScene();
    return fOutput;
}

void FWDV_SequenceImporter::IdleLoop() {
    // Frames that came before the camcorder went away are taken in first.
    if (fReader.DeviceGone()) fReader.SpendTime(EventRecord{});
    bool poll = false;
    {
        std::lock_guard<std::recursive_mutex> lock(fLock);
        const LXTimeStamp now = LXTimeStamp::CurrentTime();
        if (fReader.DeviceGone()) fError.DoSetError(FWDV_Reader::kDeviceGone);
        if (fOutput->GetMemberCount() >= kMostScenes || now.Nanos() - fLastFrame.Nanos() > kSilenceEnds)
            fError.DoSetError(kEndCode);
        if (fFrameLimit > 0 && fFrames >= fFrameLimit) fError.DoSetError(kEndCode);
        if (now >= fNextPoll) {
            // Counted from the planned time, not from now, so a late idle does not shift the
            // schedule.
            fNextPoll = Later(fNextPoll, kPollPeriod);
            poll = true;
        }
    }
    if (!poll || Ended()) return;
    int mode = 0, state = 0;
    // A camcorder that fails to answer ends the import with its code.
    if (int code = fReader.AVCGetTransportState(mode, state)) {
        fError.DoSetError(code);
    } else if ((mode != kPlay || state != kPlayForward) && Quiet(kDrainQuiet)) {
        fError.DoSetError(kEndCode);
    }
}

bool FWDV_SequenceImporter::Quiet(SInt64 nanos) {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return LXTimeStamp::CurrentTime().Nanos() - fLastFrame.Nanos() > nanos;
}

bool FWDV_SequenceImporter::SeemsToBeEndOfTape() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    return fOutput->GetMemberCount() >= kMostScenes ||
           LXTimeStamp::CurrentTime().Nanos() - fLastFrame.Nanos() > kSilenceSeemsEnd;
}

void FWDV_SequenceImporter::Stop() {
    std::lock_guard<std::recursive_mutex> lock(fLock);
    if (int code = fReader.AVCCommand(kWind, kWindStop, true, 0, nullptr, nullptr, false)) fError.DoSetError(code);
    // The end is set even when the stop command fails.
    fError.DoSetError(kEndCode);
}
