/*
 * Poses as a local recorder so that the normal disc-writing code can burn on another machine.
 * Connect starts a session through the link, waits until the user accepts the medium, then runs
 * the write, whose blocks Write copies into fQueue for the session thread to send. GetDataSize
 * fixes the number of bytes announced to the peer, and the data queued afterwards has to add up to
 * it. Failures inside the write are gathered in fFailed and the failure fields, which Connect
 * settles once the link has finished.
 */
#include "src/network/client/CSizzlevoireRecorder.h"

#include "src/disc/CDisc.h"
#include "src/disc/tWriteOptions.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/core/CApplication.h"
#include "src/network/client/CSizzlevoireExchanger.h"
#include "src/network/client/CSizzlevoireRecorderLink.h"
#include "src/network/protocol/CSizzlevoireIO.h"
#include "src/network/protocol/USizzlevoireText.h"
#include "src/ui/recordersettings/CRecorderMediaInfo.h"
#include "src/images/CImageFileRecorder.h"
#include "files/folders/Folders.h"
#include "src/foundation/core/Fail.h"
#include "src/foundation/files/CBigFile.h"
#include "src/foundation/files/UFSSpec.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr short kDocumentStrings = 8101;
constexpr short kRecorderNameItem = 72;
constexpr short kErrorTexts = 8121;
constexpr short kFinishingItem = 33;
// GetDataSize counts these blocks and RecordTrack writes them, so both must use the same value or
// the announced size is wrong.
constexpr long kGapBlocks = 150;
constexpr short kRawBlockSize = 2352;
constexpr short kAudioTrackType = 1;
constexpr int kQueueWaitMilliseconds = 100;
constexpr long kPaddingChunk = 65536;


} // namespace

CSizzlevoireRecorder::CSizzlevoireRecorder(const CSizzlevoireAddress* address) {
    if (address) fAddress = *address;
    // Within a constructor this call reaches this class's own version, not that of a derived
    // class.
    CheckRecorderCapabilities();
    SetHasBarcodeReader(false);
    SetName(kDocumentStrings, kRecorderNameItem);
}

CSizzlevoireRecorder::~CSizzlevoireRecorder() {
    // The session reads fQueue through a plain pointer in its job, so the link goes before the
    // queue is emptied.
    fLink.reset();
    fQueue.Clear();
}

void CSizzlevoireRecorder::GetDescription(TCFString& name, TCFString& text) {
    name = GetName();
    text = fAddress.GetFullName();
}

// The demo recorder's, without reading and without post-gaps: the server
// writes those itself.
void CSizzlevoireRecorder::CheckRecorderCapabilities() {
    // The base class fills in its values first; the two lines below then replace what differs
    // here.
    CDemoRecorder::CheckRecorderCapabilities();
    fCanRead = false;
    fDefaultGap = 0;
}

// Three tracks have two gaps, or 300 blocks: a disc of 10000 blocks of 2048 bytes gives 10300 *
// 2048 = 21094400 bytes. The first track's sector size is applied to the whole disc, which must
// have at least one track. fBlockSize is set on the way, and WriteDisc relies on it.
Int64 CSizzlevoireRecorder::GetDataSize(CDisc* disc) {
    fBlockSize = disc->NthTrack(1)->GetSectorSize();
    const long gaps = kGapBlocks * std::max(0, disc->GetNumTracks() - 1);
    return Int64(fBlockSize) * Int64(disc->CalcDiscSize(false, false) + gaps);
}

// Also tells the link not to store the password, so it has to run while the link still exists.
void CSizzlevoireRecorder::NoteFailure() {
    fFailed = true;
    if (fLink) fLink->SetStorePassword(false);
}

void CSizzlevoireRecorder::Connect(CDisc* disc, CProgressIndicator* pane, const CSizzlevoireAddress* address,
                                   CSizzlevoireExchanger* exchanger, const TCFString& userInfo,
                                   const LXSocketAddress& local, const TCFString& password) {
    if (!disc || disc->GetNumTracks() == 0) return;
    // State left by an earlier write is reset here; RecordTrack needs the counter at 1 to
    // recognise the first track.
    fTrackCounter = 1;
    fQueue.Clear();
    fFailed = false;
    fFailure = 0;
    fFailureText = TCFString();
    fHeader = {0, 2, 0, 2};
    fQueued = 0;
    if (address) fAddress = *address;
    fSize = GetDataSize(disc).Value();
    fLink.reset();
    fExchanger = exchanger;

    CSizzlevoireClient::Job job;
    job.kind = CSizzlevoireCommand::kBurn;
    job.queue = &fQueue;
    job.total = fSize;
    job.password = password;
    job.address = fAddress;
    job.exchanger = exchanger;
    job.userInfo = userInfo;
    // The session closes after the last byte is sent, so Connect does not follow the burn on the
    // other machine.
    job.waitForStatus = false;
    if (disc->IsAudioDisc()) job.resourceFork = BuildResourceFork(disc);
    // Done before the session starts, so that a cancel during the wait below is noticed as
    // belonging to this write.
    ForgetWriteCancelled();
    fLink = std::make_unique<CSizzlevoireRecorderLink>(job, local, kTeardownSeconds);
    try {
        while (!exchanger || !exchanger->RunDialog()) {
            // A cancel while the other machine is asked is this write's
            // own: the write below would forget it.
            if (WriteWasCancelled()) {
                // The callback answers true at once, which asks the link to cut the session off
                // rather than wait for it.
                fLink->Finish([] { return true; });
                LException::Throw(CSizzlevoireIO::kSilentCode);
            }
            if (!fLink->IsClientAlive()) {
                if (exchanger) exchanger->SessionEnded();
                TCFString text;
                // Code 0 means the session ended without a reason to show, so the silent code is
                // thrown instead.
                const SInt32 code = fLink->GetFailure(text);
                if (code != 0) CSizzlevoireClient::ThrowFailure(code, text);
                LException::Throw(CSizzlevoireIO::kSilentCode);
            }
            // Connect blocks its caller, so events are handled here to let the user cancel and the
            // windows redraw.
            if (gApplication) gApplication->Process1Event();
            LXThreadSleep(20);
        }
        tWriteOptions options;
        // Options not named below stay zero.
        std::memset(&options, 0, sizeof options);
        options.pane = pane;
        options.drivelessWrite = true;
        options.noDiscAtOnceNote = true;
        options.afterWriteOption = 2;
        const short result = CDiscWriteThread::WriteDisc(disc, options);
        // The exchanger belongs to the caller, so the pointer is dropped once the write is over;
        // media queries then give their defaults.
        fExchanger = nullptr;
        // Results 0 and 1 both pass; other values or a cancel count as a failure.
        if ((result != 0 && result != 1) || BurnCancelled()) NoteFailure();
    } catch (...) {
        fExchanger = nullptr;
        // Before the reset, since NoteFailure reaches the link through fLink.
        NoteFailure();
        fLink.reset();
        throw;
    }
    // Whatever the pipeline wrote short of the measured size is padding.
    if (!fFailed && fQueued < fSize) {
        // The session sends until it reaches the announced total, so without these zero bytes it
        // would keep waiting. A shortfall of 100000 bytes becomes chunks of 65536 and 34464. A
        // session that has ended stops the loop.
        while (fQueued < fSize && fLink->IsClientAlive()) {
            const long length = long(std::min<SInt64>(kPaddingChunk, fSize - fQueued));
            fQueue.Put(std::make_shared<std::vector<UInt8>>(size_t(length), 0));
            fQueued += length;
        }
    }
    // The teardown waits for the session to send what is queued; a session
    // that did not get all of it across failed the write.
    if (fFailed) fLink->SetStorePassword(false);
    // The queue may take long to cross the network: a cancel meanwhile cuts
    // the session off, so that the other machine does not write the disc.
    fLink->Finish([this] {
        if (gApplication) gApplication->Process1Event();
        return WriteWasCancelled();
    });
    fFailure = fLink->GetFailure(fFailureText);
    // A cancel comes first: it marks the write as failed but clears code and text, as the error
    // that cutting the session off may cause is not news to the user.
    if (WriteWasCancelled()) {
        fFailed = true;
        fFailure = 0;
        fFailureText = TCFString();
    } else if (fFailure != 0 || fLink->GetClientStage() < CSizzlevoireClient::kDataSent) {
        fFailed = true;
        if (fFailure == 0) {
            // No error was reported, yet the image did not get across whole, so it is treated as a
            // lost connection.
            fFailure = CSizzlevoireClient::kConnectionBroken;
            fFailureText = TCFString();
        }
    }
    fLink.reset();
}

// Returns 0 when the block was queued and 2 to make the pipeline stop.
short CSizzlevoireRecorder::Write(char* buffer, long count, short blockSize) {
    LXThreadYield();
    if (blockSize == kRawBlockSize && fTocType != 0) USector::PatchHeader(buffer, count, fHeader);
    // A session that ended takes no more: the pipeline stops at once.
    for (;;) {
        // Checked on each round, so that a cancel or a dead session also ends the wait for a full
        // queue.
        if (BurnCancelled() || (fLink && !fLink->IsClientAlive())) return 2;
        // Holds the pipeline back when the network is slower than the disc reading, which bounds
        // the memory the queue takes.
        if (fQueue.GetSize() <= kMostQueuedBuffers) break;
        LXThreadSleep(kQueueWaitMilliseconds);
    }
    const size_t bytes = size_t(count) * size_t(blockSize);
    // The session sends the data after this call has returned, so it gets a copy of its own: 16
    // blocks of 2048 bytes make one buffer of 32768.
    auto made = std::make_shared<std::vector<UInt8>>(reinterpret_cast<UInt8*>(buffer),
                                                     reinterpret_cast<UInt8*>(buffer) + bytes);
    fQueue.Put(made);
    fQueued += SInt64(bytes);
    return BurnCancelled() ? 2 : 0;
}

short CSizzlevoireRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                                      CProgressIndicator* progress) {
    const Int64 size = GetDataSize(disc);
    // This releases the session waiting in the exchanger's ExchangeHints, so it has to happen
    // before the first block is written.
    if (fExchanger) fExchanger->SetImageSize(size.Value());
    // Progress counts blocks, gaps included, to match the gap blocks that RecordTrack reports.
    if (progress && fBlockSize > 0) progress->SetTotalToDo(long((size / Int64(fBlockSize)).Value()));
    const short result = CDemoRecorder::WriteDisc(disc, closeDisc, discAtOnce, progress);
    // Failure is carried by fFailed and not by the return value, which is 0 either way; Connect
    // reads the flag and then skips the padding.
    if (result != 0 || WriteWasCancelled()) fFailed = true;
    return 0;
}

short CSizzlevoireRecorder::RecordTrack(CTrack* track, long sectors) {
    // The gap goes in front of the second and later tracks, which gives one gap fewer than there
    // are tracks, as GetDataSize counted.
    if (fTrackCounter > 1) {
        if (RecordEmptySectors(track, kGapBlocks) != 0) return kWriteTrackFailed;
        if (fProgress) fProgress->UpdateProgress(kGapBlocks);
    }
    ++fTrackCounter;
    return CRecorder::RecordTrack(track, sectors);
}

short CSizzlevoireRecorder::WriteTrack(CTrack* track) {
    if (fTocType != 0 && track->GetTrackType() == kAudioTrackType) return 0;
    return CRecorder::WriteTrack(track);
}

// No cue sheet goes anywhere: the server lays the disc out itself.
short CSizzlevoireRecorder::DAOPrepare(CDisc*, unsigned char) {
    // No lead-in or lead-out blocks are added, as neither is part of the announced size.
    fLeadInBlocks = 0;
    fLeadOutBlocks = 0;
    return 0;
}

short CSizzlevoireRecorder::DAOWriteLeadIn(CDisc*) {
    // Marks the step as done although nothing is sent.
    fLeadInDone = true;
    return 0;
}

short CSizzlevoireRecorder::DAORecordTrack(CTrack* track, long sectors) {
    if (fFirstTrack) {
        // The first track's pause is skipped and taken off the count: 1150 sectors with a pause of
        // 150 leave 1000 to record.
        const long pause = track->GetPauseBeforeTrack();
        SkipSectors(pause);
        sectors -= pause;
    }
    return CRecorder::DAORecordTrack(track, sectors);
}

short CSizzlevoireRecorder::FinishWriting(short, unsigned char) {
    if (fProgress) fProgress->SetIndString(kErrorTexts, kFinishingItem);
    return 0;
}

// The sound file's resource fork of an audio disc: the sample format, the
// program's track and disc records and the CD-Text, made in a temporary
// file, which goes once its fork has been read.
std::vector<UInt8> CSizzlevoireRecorder::BuildResourceFork(CDisc* disc) {
    short volume = 0;
    long folder = 0;
    FailOSErr(FindFolder(kOnSystemDisk, kTemporaryFolderType, kCreateFolder, &volume, &folder));
    // A unique name keeps this from touching a file that is already in the temporary folder.
    const TFSSpec spec = UFSSpec::MakeUniqueName(TFSSpec(volume, UInt32(folder), TCFString("Kavor resource fork")));
    std::vector<UInt8> fork;
    try {
        CImageFileRecorder::WriteAudioResources(spec, disc);
        CBigFile file(spec, false);
        file.OpenResFork(fsRdPerm);
        fork.resize(size_t(file.GetLength().Value()));
        // An empty fork is returned as an empty vector, for which the client sends no SETRESFORK.
        if (!fork.empty()) file.Read(fork.data(), long(fork.size()), 0);
        file.Close();
        file.ThrowOut();
    } catch (...) {
        try {
            // An error while removing the file is swallowed, so that the caller gets the first
            // one.
            CBigFile(spec, false).ThrowOut();
        } catch (...) {
        }
        throw;
    }
    return fork;
}

// ---- the medium, as the server last reported it

tMediaInfo CSizzlevoireRecorder::GetMediaInfo() {
    tMediaInfo info;
    if (!fExchanger) {
        // Without an exchanger there is no report from the server, so fixed values stand in for
        // it.
        info.unitStatus = 1;
        info.mediaType = 255;
        return info;
    }
    const CRecorderMediaInfo remote(fExchanger->GetLatestServerHints().GetText());
    info.unitStatus = remote.TestUnitReadyResult;
    info.mediaType = remote.MediaType;
    info.blank = remote.IsBlank;
    info.writable = remote.IsWritable;
    info.erasable = remote.IsErasable;
    // Clamped before the unsigned conversion, where -1 would turn into 4294967295 free blocks.
    info.freeBlocks = UInt32(std::max<SInt32>(0, remote.FreeSectors));
    return info;
}

short CSizzlevoireRecorder::TestUnitReady() { return fExchanger ? short(GetMediaInfo().unitStatus) : 1; }

short CSizzlevoireRecorder::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    // Read once, so that the three flags come from the same report even if the session stores a
    // newer one meanwhile.
    const tMediaInfo info = GetMediaInfo();
    writable = fExchanger && info.writable;
    blank = fExchanger && info.blank;
    erasable = fExchanger && info.erasable;
    return 0;
}

short CSizzlevoireRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = fExchanger ? long(GetMediaInfo().freeBlocks) : kFreeSectorsWithoutUpload;
    return 0;
}

short CSizzlevoireRecorder::GetMediaType() { return fExchanger ? short(GetMediaInfo().mediaType) : 0; }

// ---- jobs without data

void CSizzlevoireRecorder::TrayJob(SInt32 kind) {
    CSizzlevoireClient::Job job;
    job.kind = CSizzlevoireCommand::Command(kind);
    job.address = fAddress;
    CSizzlevoireRecorderLink link(job, LXSocketAddress::sInvalid, kTeardownSeconds);
}

short CSizzlevoireRecorder::Eject() {
    TrayJob(CSizzlevoireCommand::kEject);
    return 0;
}

short CSizzlevoireRecorder::CloseTray() {
    TrayJob(CSizzlevoireCommand::kCloseTray);
    return 0;
}
