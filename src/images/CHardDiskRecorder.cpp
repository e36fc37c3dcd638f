/*
 * Copies a single-track disc image onto a raw block device and brackets the copy with checks, a
 * completion marker and cleanup. WriteToHardDisk picks and checks the target on the caller's side,
 * then starts the write; WriteDisc, on the write thread, takes the device, lets the inherited
 * write feed sectors through Write to ReadWriteHardDisk, and marks or erases the medium. The two
 * sides share fPrepared, fAcquired and fFailed, which tell the cleanup how far things got. Unwrite
 * has to run before Finish, since Finish gives the device up.
 */
#include "src/images/CHardDiskRecorder.h"

#include "base/Endian.h"
#include "carbon/processes/Sound.h"
#include "src/disc/CDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXThread.h"
#include "src/foundation/threads/StXTaskLevel.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr short kHardDiskMessages = 253;
constexpr short kNotOneTrackItem = 1;
constexpr short kNameItem = 2;
constexpr short kTextItem = 3;
constexpr short kDoneItem = 4;
constexpr short kStatusStrings = 204;
constexpr short kEjectingItem = 21;
constexpr short kDocumentMessages = 8101;
constexpr short kCannotAcquireItem = 39;
constexpr short kSilent = 1;
constexpr short kParamErr = -50;
constexpr short kDiskFull = -34;
constexpr short kNotReady = -36;
constexpr long kFreeBlocks = 0x3FFFFFFF;
constexpr long kMinBlocksPerWrite = 64;
constexpr int kTransferTries = 4;
// A SCSI status byte, whereas kNotReadyKey is a sense key; the equal values are not
// interchangeable.
constexpr short kCheckCondition = 2;
constexpr short kNotReadyKey = 2;

// The file the disc is read from, when its track has one (a disc image).
std::vector<std::string> SourcePaths(CDisc* disc) {
    std::vector<std::string> paths;
    CTrackData* content = disc->NthTrack(1)->GetTrackData();
    TFSSpec spec;
    if (!content || !content->GetFSSpec(spec)) return paths;
    paths.push_back(spec.GetPosixPath());
    return paths;
}

} // namespace

CHardDiskRecorder::CHardDiskRecorder() {
    CheckRecorderCapabilities();
    fPreviousRecorder = gRecorder;
    gRecorder = this;
    SetHasBarcodeReader(false);
    SetName(kHardDiskMessages, kNameItem);
}

CHardDiskRecorder::~CHardDiskRecorder() {
    // A recorder installed after this one stays current.
    if (gRecorder == this) gRecorder = fPreviousRecorder;
}

void CHardDiskRecorder::CheckRecorderCapabilities() {
    // The inherited settings come first so that the ones below override them.
    CDemoRecorder::CheckRecorderCapabilities();
    fCanWriteDAO = false;
    fCanWriteTAO = true;
    fCanRead = false;
    fMinBlocksPerWriteCmd = kMinBlocksPerWrite;
}

void CHardDiskRecorder::GetDescription(TCFString& name, TCFString& text) {
    name = GetName();
    text = TCFString(kHardDiskMessages, kTextItem);
}

// A fixed, very large answer that never looks at the medium; the real capacity check is in
// WriteToHardDisk.
short CHardDiskRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = kFreeBlocks;
    return 0;
}

long CHardDiskRecorder::GetImageSize(CDisc* disc) { return disc->NthTrack(1)->GetNumSectors(); }

void CHardDiskRecorder::SetTarget(DeviceRef device, long blockSize, long size2K) {
    fDevice = device;
    fDeviceBlockSize = blockSize;
    fDeviceSize = size2K;
}

short CHardDiskRecorder::WriteToHardDisk(CDisc* disc, DeviceRef, unsigned char, CProgressIndicator* pane) {
    if (!disc->IsMode1SingleTrack()) {
        UMessenger::PostMessage(kHardDiskMessages, kNotOneTrackItem);
        LException::Throw(kSilent);
    }
    fFailed = fPrepared = fAcquired = false;
    // A target given through SetTarget is kept; otherwise FindDVDRAM sets one or throws, so the
    // checks below always have a device.
    if (fDevice == 0) FindDVDRAM();
    UHardDisk::RefuseSystemDisk(fDevice, SourcePaths(disc));
    if (fDeviceBlockSize != 512 && fDeviceBlockSize != 2048) LException::Throw(kParamErr);
    // Capacity in 2048-byte sectors: 4000 blocks of 512 bytes hold 1000 sectors.
    long capacity = fDeviceBlockSize == 512 ? fDeviceSize / 4 : fDeviceSize;
    if (disc->CalcDiscSize(false, false) > capacity) LException::Throw(kDiskFull);
    short result = 0;
    try {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.pane = pane;
        options.drivelessWrite = true;
        result = CDiscWriteThread::WriteDisc(disc, options);
        // fPrepared is still false when the write ended before WriteDisc reached the device, so a
        // result of 0 alone does not count as success.
        if (result != 0 || WriteWasCancelled() || !fPrepared) fFailed = true;
        if (fFailed) Unwrite();
        if (!fFailed) {
            PlayHardDiskBING();
            UMessenger::PostMessage(kHardDiskMessages, kDoneItem);
        }
        if (pane) pane->SetIndString(kStatusStrings, kEjectingItem);
        Finish();
    } catch (...) {
        // Each cleanup step has its own try, so a second failure neither skips the next step nor
        // replaces the exception rethrown at the end.
        fFailed = true;
        // A write stopped from outside may have ended its thread before the
        // thread could clean up after itself.
        try {
            Unwrite();
        } catch (...) {
        }
        if (fPrepared && pane) pane->SetIndString(kStatusStrings, kEjectingItem);
        try {
            Finish();
        } catch (...) {
        }
        throw;
    }
    return result;
}

// What a failed write leaves: no marker, and a start that mounts as nothing.
void CHardDiskRecorder::Unwrite() {
    // Without the device held, this recorder has written nothing that needs undoing.
    if (!fAcquired) return;
    UHardDisk::UnMark(fDevice);
    UHardDisk::EraseFirstSectors(fDevice);
}

// The driver takes the medium back (and ejects it when it was prepared);
// the device is released.
void CHardDiskRecorder::Finish() {
    UHardDisk::DoneWriting(fDevice, fPrepared);
    if (fAcquired) UDevices::ReleaseDevice(fDevice, true);
    // Makes a later Unwrite do nothing and keeps a second Finish from releasing the device again.
    fAcquired = false;
}

// On the write thread.
short CHardDiskRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                                   CProgressIndicator* progress) {
    {
        // Held only for the setup: the scope closes before the long inherited write, and another
        // is taken after it.
        StXTaskLevel taskLevel;
        // Comes before the acquisition, so a refused device leaves fPrepared set with fAcquired
        // false; Finish then still calls DoneWriting but releases nothing.
        UHardDisk::PrepareToWrite(fDevice, fPrepared);
        if (UDevices::AcquireDevice(fDevice, true) != 0) {
            UMessenger::PostMessage(kDocumentMessages, kCannotAcquireItem);
            LException::Throw(kSilent);
        }
        fAcquired = true;
        // An old marker goes before the first sector is written, so an interrupted write cannot
        // pass for a complete one.
        UHardDisk::UnMark(fDevice);
        if (progress) progress->SetTotalToDo(GetImageSize(disc));
    }
    short result;
    try {
        result = CDemoRecorder::WriteDisc(disc, closeDisc, discAtOnce, progress);
    } catch (...) {
        UHardDisk::UnMark(fDevice);
        UHardDisk::EraseFirstSectors(fDevice);
        throw;
    }
    StXTaskLevel taskLevel;
    if (result != 0 || WriteWasCancelled()) {
        fFailed = true;
        // The failure travels in fFailed, not in the result; WriteToHardDisk tests it once the
        // write returns.
        result = 0;
        UHardDisk::EraseFirstSectors(fDevice);
    }
    if (!fFailed) {
        // A Pascal string: one length byte and up to 255 characters.
        unsigned char name[256];
        disc->GetName().PString(name, 255);
        // fNextBlock now equals the number of device blocks sent, four per sector on a 512-byte
        // medium.
        UHardDisk::Mark(fDevice, (unsigned long)fNextBlock, name);
    }
    return result;
}

short CHardDiskRecorder::SetupTrack(CTrack* track) {
    // The only track starts at the medium's block 0. Write relies on both fields being set here
    // first.
    fNextBlock = 0;
    fTrackSectors = track->GetNumSectors();
    return CRecorder::SetupTrack(track);
}

// The empty sectors a write adds after a short track are no part of the
// disc's image: they would only reach past the size the medium was checked
// against.
short CHardDiskRecorder::Write(char* buffer, long count, short) {
    LXThreadYield();
    long perSector = fDeviceBlockSize == 512 ? 4 : 1;
    // fNextBlock counts device blocks, count and fTrackSectors count sectors. With 512-byte
    // blocks, a 100-sector track and fNextBlock at 256, 64 sectors are done; of 64 more only 36
    // are sent, as 144 blocks, and fNextBlock becomes 400. Past the track's end the count is 0 and
    // no command goes out.
    long sectors = std::min(count, std::max(0L, fTrackSectors - fNextBlock / perSector));
    short status = ReadWriteHardDisk(buffer, sectors * perSector, fNextBlock, fDeviceBlockSize, true);
    fNextBlock += sectors * perSector;
    // A cancel takes precedence over the transfer's own status.
    return BurnCancelled() ? 2 : status;
}

short CHardDiskRecorder::ReadWriteHardDisk(char* data, long blockCount, long firstBlock, long blockSize,
                                           unsigned char write) {
    if (blockCount == 0) return 0;
    // Bytes 2 to 5 hold the first block and 7 to 8 the count, both big-endian: block 256 and 144
    // blocks give 00 00 01 00 and 00 90. The count field has 16 bits, so blockCount must not
    // exceed 65535.
    unsigned char cdb[10] = {UInt8(write ? 0x2A : 0x28)};
    WriteBE32(cdb + 2, UInt32(firstBlock));
    WriteBE16(cdb + 7, UInt16(blockCount));
    tDeviceTransferOptions options;
    options.blockCount = SInt32(blockCount);
    options.blockSize = SInt32(blockSize);
    options.direction = write ? kDeviceWrite : kDeviceRead;
    options.syncMode = fSyncMode;
    options.buffer = data;
    // Only a check condition whose sense data reports nothing, and whose key is not "not ready",
    // is tried again; any other status ends the loop at once.
    for (int attempt = 0; attempt < kTransferTries; ++attempt) {
        short status = UDevices::TransferBlocks(fDevice, &options, cdb, sizeof cdb);
        if (status == 0) return 0;
        if (status != kCheckCondition) {
            ReportSCSIError(status);
            return status;
        }
        GetSenseData();
        short reported = ReportSenseData();
        if (reported != 0) return reported;
        if (fSenseKey == kNotReadyKey) return kNotReady;
    }
    // Four refusals that said nothing: the data did not reach the medium.
    return kNotReady;
}

// The program plays no sounds of its own: the beep stands for the finishing
// sound.
void PlayHardDiskBING() { SysBeep(1); }
