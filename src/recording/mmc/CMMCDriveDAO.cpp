// Disc-at-once writing on an MMC recorder. Session at once: the drive gets a
// cue sheet and writes lead-in, pregaps and lead-out itself, the host only
// the CD-Text of the lead-in as R-W sub-channel. When the drive refuses
// that, raw: the host sends every block from the start of the lead-in to the
// end of the lead-out with the sub-channel the generators make.
#include "src/recording/PauseForDrive.h"
#include "src/recording/mmc/CMMCDrive.h"

#include "src/recording/cdtext/CDTextGroup.h"
#include "src/recording/cdtext/UCDText.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/ApplicationCode.h"
#include "src/recording/mmc/UMMC.h"

#include "base/Endian.h"
#include "base/MacErrors.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/text/MSF.h"
#include "src/foundation/threads/LXThread.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// SCSI CHECK CONDITION: the command was refused and sense data waits in the drive. Only this
// result leads to GetSenseData or to the raw fallback in DAOModeSelect.
constexpr OSErr kCheckCondition = 2;
// The two seconds (150 blocks at 75 a second) before block 0. Disc-at-once positions start here,
// and WriteAudio recognizes the first write of the program by this address.
constexpr SInt32 kProgramStart = -150;
// Four seconds at 75 blocks a second, the least a track may occupy in the cue sheet.
constexpr long kMinExtent = 300;
// Ninety seconds at 75 blocks a second.
constexpr long kRawLeadOutBlocks = 6750;
// RawDAOWriteEmptySectors clears this many blocks of fSectorBuffer at once, so the buffer must
// hold 27 * 2448 = 66096 bytes.
constexpr long kRawBlocksPerWrite = 27;
constexpr long kCDTextBlocksPerWrite = 64;
constexpr short kRawTextBlock = 96;
constexpr short kAudioBlock = 2352;
constexpr short kAudioTrackType = 1;
constexpr short kMaxMarkers = 49;
constexpr long kCommandTicks = 32000;
constexpr long kLongOperationTicks = 432000;
constexpr long kLeadOutPollTicks = 36000;
constexpr tDeviceSyncMode kPolledMode = 1;
constexpr short kLeadInItem = 14;
constexpr short kStoppingItem = 24;

enum : UInt8 { kSessionAtOnce = 2, kRaw = 3, kHighQualityAudio = 8 };
// Block layouts on the wire: 2352 bytes of audio alone, 16 bytes of PQ after it (2368), or 96
// bytes of raw P-W after it (2448).
enum : UInt8 { kRaw2352 = 0, kRawPQ = 1, kRawPW = 2 };

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

// The cue sheet, one 8-byte entry at a time.
class CueSheet {
public:
    // The sheet knows no capacity: the caller's buffer must hold 8 bytes for every entry added.
    explicit CueSheet(UInt8* buffer) : fOut(buffer) {}
    // Returns the entry itself, so that the caller can derive the next index from its control,
    // track and index bytes.
    UInt8* Add(UInt8 control, UInt8 track, UInt8 index, UInt8 form, long block) {
        UInt8* entry = fOut + fLength;
        entry[0] = control;
        entry[1] = track;
        entry[2] = index;
        entry[3] = form;
        entry[4] = 0;
        Long2MSF(block, entry + 5);
        fLength += 8;
        return entry;
    }
    // Seven or six characters after the first byte.
    void AddText(UInt8 first, UInt8 second, const unsigned char* text, int count) {
        UInt8* entry = fOut + fLength;
        std::memset(entry, 0, 8);
        entry[0] = first;
        int at = 1;
        // A nonzero second byte pushes the text to byte 2, leaving room for six characters;
        // without it seven fit. A larger count would run into the next entry.
        if (second) entry[at++] = second;
        std::memcpy(entry + at, text, size_t(count));
        fLength += 8;
    }
    long Length() const { return fLength; }

private:
    UInt8* fOut;
    long fLength = 0;
};

} // namespace

// ---- the write parameters page

void CMMCDrive::FillDAOPage(tWriteParametersPage& page, CDisc* disc, bool raw) {
    // The page comes from the drive's own answer; the top two bits of its first byte are not part
    // of the page code and go back as zero.
    page.bytes[0] &= 0x3F;
    // A drive with the JustLink flag never gets this bit here; DAOModeSelect calls SetupJustLink
    // once the page is accepted.
    page.SetBufferUnderrunFree(HasBurnProof() && fBurnProofEnabled && !(fMMC.flagsB & kHasJustLink));
    page.SetTestWrite(cSimulationMode);
    page.SetWriteType(raw ? kRaw : disc->GetUseHQAudio() ? kHighQualityAudio : kSessionAtOnce);
    // Raw writing always closes the disc, whatever fCloseDisc says; only session at once can leave
    // it open for another session (3).
    page.SetMultiSession(raw || fCloseDisc ? 0 : 3);
    page.SetTrackMode(0);
    // Must agree with the block size PrepareRawDAO picks: P-W goes with 2448 bytes, PQ with 2368.
    page.SetDataBlockType(!raw ? kRaw2352 : disc->GetWriteCDText() ? kRawPW : kRawPQ);
    page.SetHostApplicationCode(gApplicationCode);
    page.SetSessionFormat(GetDiscType(disc));
    page.SetAudioPauseLength(150);
}

// Overlays the disc's settings on the page the drive reports and sends it. It may switch fRawDAO
// on by itself, so DAOPrepare has to look at that flag again after the call.
short CMMCDrive::DAOModeSelect(CDisc* disc) {
    tWriteParametersPage page;
    page.Clear();
    short result = HandleSCSIError(UMMC::GetWriteParametersPage(fDevice, page), true);
    if (result != 0) return result;
    FillDAOPage(page, disc, fRawDAO);
    result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    // Only a refusal by the drive leads to raw writing; other errors, and a refusal of the raw
    // page itself, go on to HandleSCSIError below.
    if (!fRawDAO && result == kCheckCondition) {
        // A drive without session at once gets every block from the host.
        GetSenseData();
        fRawDAO = true;
        FillDAOPage(page, disc, true);
        result = UDevices::SetModePage(fDevice, Bytes(page.bytes), 0);
    } else if (!fRawDAO && result == 0) {
        fMMC.flagsA |= kSessionAtOnceAccepted;
    }
    result = HandleSCSIError(result, true);
    if (result != 0) return result;

    short mediaType = GetMediaType();
    bool dvd = IsDVDMedia(UInt8(mediaType));
    short speed = dvd ? disc->GetDVDWriteSpeed() : disc->GetCDWriteSpeed();
    Boolean owsc = IsOWSCEnabled();
    // For high quality audio the general setting is replaced, not combined: control is on at speed
    // 63, or at speed 4 over USB, and off otherwise.
    if (disc->GetUseHQAudio() && HasOptimumWriteSpeedControl())
        owsc = speed == 63 || (OnUSBBus() && speed == 4);
    // A refused speed is reported but does not stop the recording.
    if (SetSpeed(speed, mediaType, owsc) == kCheckCondition) ReportSenseData();
    SetupJustLink();
    return 0;
}

// ---- preparation

short CMMCDrive::DAOGetLeadInInfo() {
    tDiscInformationBlock info;
    info.Clear();
    short result = HandleSCSIError(UMMC::ReadDiscInformation(fDevice, info), true);
    if (result != 0) return result;
    fNextWriteAddress = MSF2Long(info.LeadInStart());
    // The blocks from the lead-in's start up to the program area at -150. A start of -11000 gives
    // 11000 - 150 = 10850 blocks.
    fLeadInBlocks = -fNextWriteAddress + kProgramStart;
    return 0;
}

short CMMCDrive::RawDAOGetSessionInfo(SInt32& lastLeadOutStart, Boolean& rewritable) {
    tDiscInformationBlock info;
    info.Clear();
    short result = HandleSCSIError(UMMC::ReadDiscInformation(fDevice, info), true);
    if (result != 0) return result;
    fNextWriteAddress = MSF2Long(info.LeadInStart());
    fLeadInBlocks = -fNextWriteAddress + kProgramStart;
    fLeadOutBlocks = kRawLeadOutBlocks;
    // PrepareRawDAO hands this limit, the rewritable flag and the new fNextWriteAddress to the PQ
    // generator, so this call has to come before the generators are set up.
    lastLeadOutStart = MSF2Long(info.LastPossibleLeadOutStart());
    rewritable = info.IsErasable();
    return 0;
}

// Entries follow the order of the disc: catalog number, lead-in, then for each track its ISRC,
// pause, start and further indexes, and last the lead-out.
long CMMCDrive::DAOPrepareTOC(CDisc* disc, UInt8* buffer) {
    CueSheet sheet(buffer);
    unsigned char upc[256] = {};
    disc->GetUPC(upc);
    // The first byte is the length. Only a full 13-digit code is written, split over two entries
    // as 7 and 6 digits.
    if (upc[0] == 13) {
        sheet.AddText(0x02, 0, upc + 1, 7);
        sheet.AddText(0x02, 0, upc + 8, 6);
    }
    // With CD-Text the form byte also announces that the host supplies the sub-channel of the
    // lead-in, which DAOWriteCDText then sends.
    sheet.Add(0x01, 0x00, 0x00, disc->GetWriteCDText() ? 0x41 : 0x01, 0);
    // The lead-in entry carries no time. Add has already moved the length past it, so its last
    // three bytes lie just before the end.
    std::memset(buffer + sheet.Length() - 3, 0, 3);

    // Running position of the sheet. A first track with a pause of 150 and 15000 sectors gets
    // index 0 at -150 and index 1 at 0, and the next track begins at 15000.
    long start = kProgramStart;
    for (short n = 1; n <= disc->GetNumTracks(); ++n) {
        CTrack* track = disc->NthTrack(n);
        // Bit 0x20 means that copying is permitted, so it is set when the track is not
        // copy-prohibited.
        UInt8 control = UInt8((track->GetPreEmphasis() ? 0x10 : 0) | (track->IsCopyProhibited() ? 0 : 0x20));
        unsigned char isrc[256] = {};
        track->GetISRC(isrc);
        if (isrc[0] == 12) {
            sheet.AddText(UInt8(control | 0x03), UInt8(n), isrc + 1, 6);
            sheet.AddText(UInt8(control | 0x03), UInt8(n), isrc + 7, 6);
        }
        long pause = track->GetPauseBeforeTrack();
        // A track without a pause gets no index 0 entry and starts directly at index 1.
        if (pause > 0) {
            sheet.Add(UInt8(control | 0x01), UInt8(n), 0, 0, start);
            start += pause;
        }
        UInt8* index = sheet.Add(UInt8(control | 0x01), UInt8(n), 1, 0, start);
        // A track's pause after it belongs to its extent. A track of 200 sectors with no such
        // pause still takes 300, and the following track moves back accordingly.
        long extent = std::max(track->GetNumSectors() + track->GetPauseAfterTrack(), kMinExtent);
        if (track->GetTrackType() == kAudioTrackType && CanAudioIndexing()) {
            unsigned long markers[kMaxMarkers] = {};
            // A negative count means no markers, and a larger one cannot lead past the array.
            short count = std::clamp<short>(track->GetMarkers(kMaxMarkers, markers), 0, kMaxMarkers);
            for (short m = 0; m < count; ++m) {
                // A marker at or beyond the extent would fall into the next track. Skipping it
                // uses up no index number, since the next number is taken from the last entry
                // added.
                if (long(markers[m]) >= extent) continue;
                UInt8* next = sheet.Add(index[0], index[1], UInt8(index[2] + 1), 0, start + long(markers[m]));
                index = next;
            }
        }
        start += extent;
    }
    sheet.Add(0x01, 0xAA, 0x01, 0x01, start);
    return sheet.Length();
}

short CMMCDrive::DAOSendTOC(CDisc* disc) {
    long length = DAOPrepareTOC(disc, reinterpret_cast<UInt8*>(fSectorBuffer));
    // Nonzero, so that DAOPrepare does not take a sheet without entries for success.
    if (length == 0) return 1;
    unsigned char cdb[10] = {0x5D};
    // The sheet's length in bytes, big-endian over three bytes: 300 goes as 00 01 2C.
    cdb[6] = UInt8(length >> 16);
    cdb[7] = UInt8(length >> 8);
    cdb[8] = UInt8(length);
    short result = UDevices::SendData(fDevice, length, fSectorBuffer, cdb, sizeof cdb, 0);
    if (result == kCheckCondition) GetSenseData();
    return result;
}

short CMMCDrive::PrepareRawDAO(CDisc* disc) {
    SInt32 lastLeadOut = 0;
    Boolean rewritable = false;
    short result = RawDAOGetSessionInfo(lastLeadOut, rewritable);
    if (result != 0) return result;
    try {
        fPQ.Initialize(disc, rewritable, fNextWriteAddress, lastLeadOut);
        fPW.Initialize(disc);
    } catch (const LException& e) {
        // An error the generators throw becomes an ordinary result code, as DAOPrepare works with
        // codes.
        return short(e.GetErrorCode());
    }
    // 2352 bytes of audio plus 96 of P-W or 16 of PQ. The raw writers accept only these two sizes.
    fRawBlockSize = disc->GetWriteCDText() ? 2448 : 2368;
    if (fProgress) fProgress->SetTotalToDo(fLeadInBlocks + fLeadOutBlocks + fPQ.LeadOutStart());
    SetupProgressTimer(-1, false);
    return 0;
}

short CMMCDrive::DAOPrepare(CDisc* disc, unsigned char closeDisc) {
    CRecorder::DAOPrepare(disc, closeDisc);
    fNextWriteAddress = kProgramStart;
    InvalidateBufferEstimate();
    fRawDAO = false;
    const bool cdText = disc->GetWriteCDText();
    if (cdText && (fMMC.flagsC & kRawWithCDText)) fRawDAO = true;
    // A drive that loses CD-Text written session at once goes raw at once.
    if (cdText && (fMMC.flagsC & kNoSessionAtOnceWithCDText)) fRawDAO = true;

    // The first round tries session at once unless a flag chose raw. When any of its steps fails,
    // the cue sheet included, the second round starts over in raw mode. A failure in raw mode is
    // final.
    for (int round = 0; round < 2; ++round) {
        short result = DAOModeSelect(disc);
        if (result == 0 && fRawDAO) {
            result = PrepareRawDAO(disc);
        } else if (result == 0) {
            // The host writes the lead-in only for CD-Text. Without it fNextWriteAddress stays at
            // -150 and the drive makes the lead-in.
            if (cdText) result = DAOGetLeadInInfo();
            if (result == 0) {
                SetupProgressTimer(disc->GetCDWriteSpeed(), false);
                result = DAOSendTOC(disc);
            }
        }
        if (result == 0 || fRawDAO) return result;
        fRawDAO = true;
        // Takes back the lead-in addresses DAOGetLeadInInfo may have set, so that the raw round
        // starts from the same state.
        fNextWriteAddress = kProgramStart;
        fLeadInBlocks = 0;
    }
    return paramErr;
}

// ---- lead-in and lead-out

short CMMCDrive::DAOWriteCDText(CDisc* disc) {
    std::vector<UInt8> symbols(UCDText::kSymbolBufferSize, 0);
    long count = UCDText::SubcodeSymbolsFromDisc(disc, symbols.data());
    if (fSuppressCDTextLeadIn) return 0;
    long position = 0;
    // Covers the whole lead-in however short the text is. A lead-in of 10850 blocks goes as 169
    // writes of 64 and a last one of 34. A cancel ends the loop and returns 0, so the caller has
    // to look at fCancelled.
    for (long left = fLeadInBlocks; left > 0 && !fCancelled;) {
        long run = std::min(left, kCDTextBlocksPerWrite);
        CopyFromSubcodeBuffer(symbols.data(), count, position, reinterpret_cast<UInt8*>(fSectorBuffer),
                              run * kRawTextBlock);
        if (short result = Write(fSectorBuffer, run, kRawTextBlock)) return result;
        left -= run;
    }
    return 0;
}

short CMMCDrive::DAOWriteLeadIn(CDisc* disc) {
    short result = 0;
    if (fRawDAO) {
        SetProgressText(kLeadInItem);
        result = RawDAOWriteLeadIn();
    } else if (disc->GetWriteCDText()) {
        SetProgressText(kLeadInItem);
        result = DAOWriteCDText(disc);
    } else {
        // Plain session at once: the drive writes the lead-in from the cue sheet and fLeadInDone
        // stays as it was.
        return 0;
    }
    fLeadInDone = true;
    return result;
}

short CMMCDrive::DAOWriteLeadOut(CDisc*) {
    fDataWritten = false;
    short result = fRawDAO ? RawDAOWriteLeadOut() : 0;
    // Runs even after a failed raw lead-out, so that the drive finishes what it has buffered
    // before the failure is returned.
    short flushed =
        (fMMC.flagsB & kWriteContinueAudio) ? PollForCompletion(0, kLeadOutPollTicks, true, false) : FlushCache();
    // Blocks of the lead-out that never went leave the disc unfinished.
    return result != 0 ? short(kWriteCloseFailed) : flushed;
}

short CMMCDrive::DAOStopWriteSimulation() {
    SetProgressText(kStoppingItem);
    PauseForDrive(10000);
    TestUnitReady();
    // SYNCHRONIZE CACHE, to end the simulated write before ResetSimulationMode puts the default
    // write page back.
    unsigned char cdb[10] = {0x35};
    if (UDevices::SendCmd(fDevice, cdb, sizeof cdb, kLongOperationTicks, fSyncMode) == kCheckCondition)
        GetSenseData();
    TestUnitReady();
    ResetSimulationMode();
    PauseForDrive(2000);
    fDataWritten = false;
    return 0;
}

// ---- blocks

short CMMCDrive::WriteAudio(char* buffer, long count) {
    if (!fDiscAtOnce) return CRecorder::WriteAudio(buffer, count);
    // Taken before writing, because the write moves fNextWriteAddress and the test below needs the
    // address this call began at.
    const SInt32 first = fNextWriteAddress;
    const bool writeContinue = (fMMC.flagsB & kWriteContinueAudio) != 0;
    short result = writeContinue ? WriteContinue(buffer, count, kAudioBlock)
                   : fRawDAO     ? RawDAOWrite(buffer, count)
                                 : CRecorder::WriteAudio(buffer, count);
    if (result == 0 && first == kProgramStart && (fMMC.flagsB & kStartAfterFirstWrite)) {
        // The drive starts writing the disc only when told to.
        unsigned char cdb[12] = {};
        // The ten-byte form is a WRITE with all other bytes zero, so it transfers no blocks. Its
        // result is not looked at.
        cdb[0] = writeContinue ? 0x1E : 0x2A;
        UDevices::SendCmd(fDevice, cdb, writeContinue ? 12 : 10, kCommandTicks, kPolledMode);
    }
    return result;
}

short CMMCDrive::WriteContinue(char* buffer, long count, short blockSize) {
    if (count == 0) return 0;
    unsigned char cdb[12] = {0xE1};
    // This command counts bytes, not blocks: 27 audio blocks go as 63504.
    WriteBE32(cdb + 6, UInt32(count * blockSize));
    return SendWrite(cdb, sizeof cdb, buffer, count, blockSize, true);
}

// Interleaves audio and sub-channel in fSectorBuffer. The caller's buffer must be a different one:
// the targets lie further apart than the sources and would overwrite audio not yet read.
short CMMCDrive::RawDAOWrite(char* buffer, long count) {
    if (fRawBlockSize != 2368 && fRawBlockSize != 2448) return paramErr;
    const long perWrite = kSectorBufferSize / fRawBlockSize;
    for (long done = 0; done < count;) {
        long run = std::min(count - done, perWrite);
        for (long i = 0; i < run; ++i) {
            const char* source = buffer + (done + i) * kAudioBlock;
            char* target = fSectorBuffer + i * fRawBlockSize;
            // Each block's sub-channel carries its own address. Write has to have moved
            // fNextWriteAddress on before the next run, or addresses would repeat.
            SInt32 address = fNextWriteAddress + SInt32(i);
            if (fRawBlockSize == 2368)
                fPQ.AddPQSubcode(address, source, target);
            else
                fPW.AddPWSubcode(address, source, target);
        }
        if (short result = Write(fSectorBuffer, run, fRawBlockSize)) return result;
        done += run;
    }
    return 0;
}

short CMMCDrive::RawDAOWriteEmptySectors(long count) {
    if (fRawBlockSize != 2368 && fRawBlockSize != 2448) return paramErr;
    // Cleared once, before the loop: later runs rewrite only the sub-channel and the audio part
    // stays silent. The 6750 blocks of the lead-out take 250 such runs.
    std::memset(fSectorBuffer, 0, size_t(kRawBlocksPerWrite * fRawBlockSize));
    for (long left = count; left > 0 && !fCancelled;) {
        long run = std::min(left, kRawBlocksPerWrite);
        for (long i = 0; i < run; ++i) {
            UInt8* subcode = reinterpret_cast<UInt8*>(fSectorBuffer + i * fRawBlockSize + kAudioBlock);
            SInt32 address = fNextWriteAddress + SInt32(i);
            if (fRawBlockSize == 2368)
                fPQ.GetPQSubcode(address, subcode);
            else
                fPW.GetPWSubcode(address, subcode);
        }
        if (short result = Write(fSectorBuffer, run, fRawBlockSize)) return result;
        if (fProgress) fProgress->UpdateProgress(run);
        left -= run;
    }
    return 0;
}

// ---- reading CD-Text

short CMMCDrive::ReadCDText(CDTextGroup& group) {
    if (IsDVDMedia()) return -1;
    constexpr UInt8 kCDTextFormat = 5;
    constexpr long kHeader = 4;
    std::vector<UInt8> reply;
    short result = ReadWholeTOC(kCDTextFormat, 0, false, reply, 0xFFFF + 2);
    if (result != 0) return result;
    // An empty reply is how ReadWholeTOC reports a disc without this table, and four bytes are the
    // header alone; either way there is no text.
    if (long(reply.size()) <= kHeader) return -1;
    group.ParseCDTextGroup(reply.data() + kHeader, long(reply.size()) - kHeader);
    return group.GetBlockCount() > 0 ? 0 : -1;
}
