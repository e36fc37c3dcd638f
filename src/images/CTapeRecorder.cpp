/*
 * Writes a disc of a single Mode 1 track to a tape drive as a labelled set of files for DVD
 * mastering: a volume label, then DDPID, CONTROL.DAT and MAIN.DAT, each between header and trailer
 * labels. WriteToTape finds and holds the drive and starts the disc write; WriteDisc then puts the
 * label and the two small files on the tape itself and leaves the track's sectors to the inherited
 * write, which hands them to Write. Sectors collect in one tape buffer that goes out in whole
 * blocks, while labels and DDP records go straight to the drive, so the buffer has to be empty
 * before a trailer is written. Failures during the write are carried in fFailed, because WriteDisc
 * itself answers 0.
 */
#include "src/images/CTapeRecorder.h"

#include "base/Endian.h"
#include "src/disc/CDisc.h"
#include "src/disc/writing/CDiscWriteThread.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/messages/CACurs.h"
#include "src/foundation/messages/CProgressIndicator.h"
#include "src/foundation/messages/UMessenger.h"
#include "src/foundation/threads/LXThread.h"
#include "src/images/UTapeDrive.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr short kTapeMessages = 248;
constexpr short kNotOneTrackItem = 1;
constexpr short kNoTapeDriveItem = 2;
constexpr short kRewindingItem = 3;
constexpr short kDDPItem = 4;
constexpr short kLeadinItem = 5;
constexpr short kRecorderNames = 201;
constexpr short kTapeNameItem = 4;
constexpr short kDocumentMessages = 8101;
constexpr short kCannotAcquireItem = 39;
// Thrown where the user has already had a message, so that the error is not reported a second
// time.
constexpr short kSilent = 1;
constexpr short kSequentialAccess = 1;
constexpr long kFreeBlocks = 0x3FFFFFFF;
constexpr long kMinBlocksPerWrite = 64;
constexpr long kControlSectors = 16;
constexpr long kDDPRecords = 3;
// Where the control data and the data area start on a DVD.
constexpr unsigned long kControlStart = 0x2F200;
constexpr unsigned long kDataStart = 0x30000;
constexpr int kDescriptionWidth = 48;

void FillSpaces(char* bytes, long length) { std::memset(bytes, ' ', size_t(length)); }

// Labels are ASCII: a character outside it becomes "?". At most width
// characters.
std::string LabelText(const TCFString& text, size_t width) {
    // Four bytes for each character plus one for the terminator; the vector starts zeroed, so the
    // loop below finds an end.
    std::vector<char> utf8(size_t(text.Length()) * 4 + 1);
    text.UTF8(long(utf8.size()) - 1, utf8.data());
    std::string out;
    for (const char* at = utf8.data(); *at && out.size() < width; ++at) {
        // UTF-8 continuation bytes (10xxxxxx) match neither branch and are skipped, which gives
        // one "?" per character and not one per byte: "Café" arrives as five bytes and becomes
        // "Caf?". Control characters turn into spaces.
        auto byte = UInt8(*at);
        if (byte < 0x80)
            out += byte >= 0x20 ? char(byte) : ' ';
        else if ((byte & 0xC0) != 0x80)
            out += '?';
    }
    return out;
}

} // namespace

CTapeRecorder::CTapeRecorder() : fTapeBuffer(size_t(kTapeBlockSize), 0) {
    CheckRecorderCapabilities();
    // The current recorder is remembered before this one takes its place, so that the destructor
    // can put it back.
    fPreviousRecorder = gRecorder;
    gRecorder = this;
    fWaitDialogID = kTapeWaitDialogID;
    fTrackNumber = 1;
    SetHasBarcodeReader(false);
    SetName(kRecorderNames, kTapeNameItem);
}

CTapeRecorder::~CTapeRecorder() {
    // Restores only while this recorder is still the current one; a recorder installed since then
    // stays in place.
    if (gRecorder == this) gRecorder = fPreviousRecorder;
}

void CTapeRecorder::CheckRecorderCapabilities() {
    // The inherited settings come first, as the lines below override some of them: the tape is
    // written a track at a time and is not read back.
    CDemoRecorder::CheckRecorderCapabilities();
    fCanWriteDAO = false;
    fCanWriteTAO = true;
    fCanRead = false;
    fMinBlocksPerWriteCmd = kMinBlocksPerWrite;
}

void CTapeRecorder::GetDescription(TCFString& name, TCFString& text) {
    name = GetName();
    text = TCFString();
}

// The answer is a fixed large number, not measured on the tape, so a caller cannot use it to tell
// whether the disc fits.
short CTapeRecorder::GetFreeSpace(long* freeSectors) {
    *freeSectors = kFreeBlocks;
    return 0;
}

long CTapeRecorder::GetImageSize(CDisc* disc) {
    long sectors = disc->NthTrack(1)->GetNumSectors();
    // Rounds up to whole tape blocks, because FlushTapeBuffer pads the last one with zeros. With
    // 16 sectors to a block, 100 sectors become (100 + 15) / 16 * 16 = 112. The labels, the DDP
    // map and the control sector all announce this rounded size, so they have to change together.
    return (sectors + kSectorsPerBlock - 1) / kSectorsPerBlock * kSectorsPerBlock;
}

// ---- finding the drive and the write

void CTapeRecorder::FindTapeDrive(DeviceRef& device, unsigned char) {
    // The known devices are searched first, and the bus is scanned only when they hold no tape
    // drive; the second pass then looks through the refreshed list. Counting down means that the
    // last drive listed wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (long i = UDeviceList::NumDevices() - 1; i >= 0; --i) {
            CDeviceInfo& info = UDeviceList::NthDevice(i);
            // The low five bits of the SCSI peripheral byte are the device type; the upper three
            // are a qualifier and must not take part in the comparison.
            if ((info.Peripheral() & 0x1F) == kSequentialAccess) {
                device = info.Device();
                return;
            }
        }
        if (pass == 0) UDeviceList::Scan(nullptr, 1);
    }
    UMessenger::PostMessage(kTapeMessages, kNoTapeDriveItem);
    LException::Throw(kSilent);
}

// Checks the disc, takes the drive, rewinds the tape and runs the write. A result of 0 does not
// prove success: fFailed has to be looked at as well.
short CTapeRecorder::WriteToTape(CDisc* disc, DeviceRef, unsigned char flag, CProgressIndicator* pane) {
    if (!disc->IsMode1SingleTrack()) {
        UMessenger::PostMessage(kTapeMessages, kNotOneTrackItem);
        LException::Throw(kSilent);
    }
    fFailed = false;
    CACurs::StopSpinning();
    FindTapeDrive(fDevice, flag);
    if (UDevices::AcquireDevice(fDevice, true) != 0) {
        UMessenger::PostMessage(kDocumentMessages, kCannotAcquireItem);
        LException::Throw(kSilent);
    }
    short result = 0;
    // From here on the drive is held, so every way out releases it; the throws above happen before
    // it was acquired.
    try {
        short ready = TestUnitReady();
        // Up to three tries in all, as a SCSI drive answers the first command after a reset or a
        // change of medium with an error that merely announces the event. Only a drive still not
        // ready after that leads to waiting for a tape.
        for (int i = 0; i < 2 && ready != 0; ++i)
            ready = TestUnitReady();
        if (ready != 0 && WaitForDisc() != 0) LException::Throw(kSilent);
        if (CheckTapeError(UTapeDrive::Rewind(fDevice, false)) != 0) LException::Throw(kSilent);
        UTapeDrive::DisableDLTCompression(fDevice);
        TestUnitReady();

        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        options.pane = pane;
        options.drivelessWrite = true;
        result = CDiscWriteThread::WriteDisc(disc, options);
        if (result != 0 || WriteWasCancelled()) fFailed = true;
    } catch (...) {
        UDevices::ReleaseDevice(fDevice, true);
        fFailed = true;
        throw;
    }
    UDevices::ReleaseDevice(fDevice, true);
    return result;
}

// On the write thread: the whole tape.
short CTapeRecorder::WriteDisc(CDisc* disc, unsigned char closeDisc, unsigned char discAtOnce,
                               CProgressIndicator* progress) {
    fRegionCode = disc->GetRegionCode();
    long imageSize = GetImageSize(disc);
    if (progress) progress->SetTotalToDo(imageSize);
    fProgress = progress;
    // Sectors left over from an earlier, broken-off write must not end up at the front of this
    // tape's first file.
    fSectorsInBuffer = 0;
    fTrackSectors = disc->NthTrack(1)->GetNumSectors();
    short status = WriteVolumeHeaderLabel();
    if (status == 0 && progress) progress->SetIndString(kTapeMessages, kDDPItem);
    if (status == 0) status = WriteDDP(disc);
    if (progress) progress->WaitUntilStringWasVisible();
    if (status == 0) {
        if (progress) progress->SetIndString(kTapeMessages, kLeadinItem);
        status = WriteLeadin(disc);
        if (progress) progress->WaitUntilStringWasVisible();
    }
    // Has to come directly before the track data, since the header labels also switch the drive
    // from the label size to the data block size.
    if (status == 0) status = WriteFileLabels("MAIN.DAT", imageSize, kSectorSize, kTapeBlockSize, true);
    if (status != 0) {
        fFailed = true;
        return 0;
    }
    short result = CDemoRecorder::WriteDisc(disc, closeDisc, discAtOnce, progress);
    if (result == 0 && !WriteWasCancelled()) {
        status = WriteFileLabels("MAIN.DAT", imageSize, kSectorSize, kTapeBlockSize, false);
        // The trailer labels already end with a file mark; a second one straight after it marks
        // the end of the recorded tape.
        UTapeDrive::WriteFileMark(fDevice, false);
        if (progress) progress->SetIndString(kTapeMessages, kRewindingItem);
        if (status == 0) status = CheckTapeError(UTapeDrive::Rewind(fDevice, false));
    }
    if (result != 0 || status != 0 || WriteWasCancelled()) {
        fFailed = true;
        result = 0;
    }
    return result;
}

short CTapeRecorder::SetupTrack(CTrack* track) {
    // Write counts from here to find where the track ends, so the count starts again with the
    // track.
    fSectorsWritten = 0;
    return CRecorder::SetupTrack(track);
}

// MAIN.DAT holds the track's sectors only: the empty sectors the write adds
// after a short track are no part of the image its labels announce.
short CTapeRecorder::Write(char* buffer, long count, short) {
    LXThreadYield();
    // For a track of 100 sectors with 96 already taken, a call with 32 passes on min(32, 4) = 4.
    // The count then stands at 128, and later calls get max(0, -28) = 0 and write nothing.
    long wanted = std::min(count, std::max(0L, fTrackSectors - fSectorsWritten));
    short status = wanted > 0 ? WriteToTapeBuffer(buffer, wanted) : 0;
    fSectorsWritten += count;
    if (BurnCancelled()) return 2;
    return status;
}

// Sends out the last, partly filled block. This must happen before the trailer labels of MAIN.DAT,
// which bypass the buffer and would otherwise land ahead of the remaining sectors.
short CTapeRecorder::FlushCache() {
    FlushTapeBuffer();
    return 0;
}

// ---- labels and files

void CTapeRecorder::SetTapeLabelTextField(char* label, int first, int last, const char* text) {
    size_t width = size_t(last - first + 1);
    size_t length = std::min(std::strlen(text), width);
    std::memset(label + first - 1, ' ', width);
    std::memcpy(label + first - 1, text, length);
}

// Fills the field from the right with decimal digits and leading zeros: 7 in columns 55 to 60
// gives "000007". Digits beyond the width are dropped from the left, so a value has to fit its
// field.
void CTapeRecorder::SetTapeLabelNumericField(char* label, int first, int last, unsigned long value) {
    for (int column = last; column >= first; --column) {
        label[column - 1] = char('0' + value % 10);
        value /= 10;
    }
}

short CTapeRecorder::WriteLabel(const char* label) {
    return UTapeDrive::Write(fDevice, const_cast<char*>(label), 1, kLabelSize);
}

short CTapeRecorder::WriteVolumeHeaderLabel() {
    char label[kLabelSize];
    FillSpaces(label, kLabelSize);
    SetTapeLabelTextField(label, 1, 4, "VOL1");
    SetTapeLabelTextField(label, 5, 10, "KAVOR");
    SetTapeLabelTextField(label, 80, 80, "4");
    short status = UTapeDrive::SetBlockSize(fDevice, kLabelSize);
    if (status == 0) status = WriteLabel(label);
    return CheckTapeError(status);
}

// Each file lies on the tape as HDR1, HDR2, file mark, data, file mark, EOF1, EOF2, file mark.
// This writes the part before the data or the part after it; both calls for a file need the same
// name and lengths.
short CTapeRecorder::WriteFileLabels(const char* name, long sectors, long recordLength, long blockLength,
                                     bool header) {
    char first[kLabelSize], second[kLabelSize];
    FillSpaces(first, kLabelSize);
    SetTapeLabelTextField(first, 1, 4, header ? "HDR1" : "EOF1");
    SetTapeLabelTextField(first, 5, 21, name);
    SetTapeLabelTextField(first, 22, 27, "DVD");
    SetTapeLabelTextField(first, 28, 47, "00010001000101000000");
    SetTapeLabelTextField(first, 48, 53, "000000");
    // The trailer gives the number of tape blocks, not of sectors: 112 sectors at 16 to a block
    // are 7. The header is written before the data and carries 0.
    SetTapeLabelNumericField(first, 55, 60, header ? 0 : static_cast<unsigned long>(sectors / (blockLength / recordLength)));
    FillSpaces(second, kLabelSize);
    SetTapeLabelTextField(second, 1, 5, header ? "HDR2F" : "EOF2F");
    SetTapeLabelNumericField(second, 6, 10, static_cast<unsigned long>(blockLength));
    SetTapeLabelNumericField(second, 11, 15, static_cast<unsigned long>(recordLength));
    SetTapeLabelTextField(second, 51, 52, "00");

    short status = UTapeDrive::SetBlockSize(fDevice, kLabelSize);
    // Closes the data before the trailer labels; a header has no data in front of it.
    if (status == 0 && !header) status = UTapeDrive::WriteFileMark(fDevice, false);
    if (status == 0) status = WriteLabel(first);
    if (status == 0) status = WriteLabel(second);
    if (status == 0) status = UTapeDrive::WriteFileMark(fDevice, false);
    if (status == 0 && header) status = UTapeDrive::SetBlockSize(fDevice, static_cast<unsigned long>(blockLength));
    return CheckTapeError(status);
}

// Fills three records: the identifier, then one map record each for CONTROL.DAT and MAIN.DAT, with
// their length and start in sectors.
void CTapeRecorder::MakeDDPID(char* records, const TCFString& description, short regionCode, long imageSize) {
    FillSpaces(records, kDDPRecords * kDDPRecordSize);
    char* identifier = records;
    SetTapeLabelTextField(identifier, 1, 8, "DDV 1.00");
    SetTapeLabelTextField(identifier, 39, 86, LabelText(description, kDescriptionWidth).c_str());
    SetTapeLabelTextField(identifier, 88, 98, "DV1010IB00V");
    SetTapeLabelTextField(identifier, 99, 100, regionCode != 0 ? "01" : "00");
    char region[3];
    // The mask keeps the code to two hex digits. A code of -2 gives "FE"; unmasked it would print
    // as "FFFFFFFE" and be cut to "FF".
    std::snprintf(region, sizeof region, "%02X", unsigned(regionCode) & 0xFF);
    SetTapeLabelTextField(identifier, 101, 102, region);

    struct MapEntry {
        const char* type;
        unsigned long length, start;
        const char* name;
    };
    const MapEntry entries[] = {{"D2", kControlSectors, kControlStart, "CONTROL.DAT"},
                                {"D0", static_cast<unsigned long>(imageSize), kDataStart, "MAIN.DAT"}};
    for (int i = 0; i < 2; ++i) {
        // Record 0 is the identifier, so map entry i goes into record i + 1.
        char* map = records + (i + 1) * kDDPRecordSize;
        SetTapeLabelTextField(map, 1, 4, "VVVM");
        SetTapeLabelTextField(map, 5, 6, entries[i].type);
        SetTapeLabelNumericField(map, 15, 22, entries[i].length);
        SetTapeLabelNumericField(map, 23, 30, entries[i].start);
        SetTapeLabelTextField(map, 39, 42, "DV00");
        SetTapeLabelTextField(map, 72, 74, "017");
        SetTapeLabelTextField(map, 75, 91, entries[i].name);
    }
}

void CTapeRecorder::MakeControlSector(char* sector, long imageSize) {
    std::memset(sector, 0, size_t(kSectorSize));
    auto* bytes = reinterpret_cast<UInt8*>(sector);
    bytes[0] = 0x01; // book type 0, part version 1
    bytes[2] = 0x01; // one layer, parallel track path, embossed
    WriteBE32(bytes + 4, UInt32(kDataStart));
    // This is the number of the last data sector, not a length, hence the - 1: an image of 112
    // sectors ends at 0x3006F.
    WriteBE32(bytes + 8, UInt32(kDataStart + imageSize - 1));
}

// Takes the region code from fRegionCode, which WriteDisc sets beforehand. The records go out as
// separate blocks of the size that the header labels have just set.
short CTapeRecorder::WriteDDP(CDisc* disc) {
    short status = WriteFileLabels("DDPID", kDDPRecords, kDDPRecordSize, kDDPRecordSize, true);
    if (status != 0) return status;
    TCFString title, description;
    disc->GetDescription(title, description);
    char records[kDDPRecords * kDDPRecordSize];
    MakeDDPID(records, description, fRegionCode, GetImageSize(disc));
    status = CheckTapeError(UTapeDrive::Write(fDevice, records, kDDPRecords, kDDPRecordSize));
    if (status != 0) return status;
    return WriteFileLabels("DDPID", kDDPRecords, kDDPRecordSize, kDDPRecordSize, false);
}

// One control sector followed by zeroed ones up to kControlSectors. The flush empties the buffer
// before the trailer, so MAIN.DAT also starts on a fresh block.
short CTapeRecorder::WriteLeadin(CDisc* disc) {
    short status = WriteFileLabels("CONTROL.DAT", kControlSectors, kSectorSize, kTapeBlockSize, true);
    if (status != 0) return status;
    std::vector<char> sector(size_t(kSectorSize), 0);
    MakeControlSector(sector.data(), GetImageSize(disc));
    status = WriteToTapeBuffer(sector.data(), 1);
    std::fill(sector.begin(), sector.end(), 0);
    for (long i = 1; i < kControlSectors && status == 0; ++i)
        status = WriteToTapeBuffer(sector.data(), 1);
    if (status == 0) status = FlushTapeBuffer();
    if (status != 0) return status;
    return WriteFileLabels("CONTROL.DAT", kControlSectors, kSectorSize, kTapeBlockSize, false);
}

// ---- the tape buffer

short CTapeRecorder::WriteToTapeBuffer(char* data, long sectors) {
    while (sectors > 0) {
        // Takes what still fits into the current block. With 16 sectors to a block and 10 waiting,
        // a call with 20 copies 6, writes the block and keeps the other 14 for later.
        long room = std::min(sectors, kSectorsPerBlock - fSectorsInBuffer);
        std::memcpy(fTapeBuffer.data() + fSectorsInBuffer * kSectorSize, data, size_t(room * kSectorSize));
        fSectorsInBuffer += room;
        data += room * kSectorSize;
        sectors -= room;
        if (fSectorsInBuffer == kSectorsPerBlock) {
            short status = FlushTapeBuffer();
            if (status != 0) return status;
        }
    }
    return 0;
}

// Writes one block of full size even when it is only partly filled; with an empty buffer it does
// nothing, so an extra call adds no block.
short CTapeRecorder::FlushTapeBuffer() {
    if (fSectorsInBuffer == 0) return 0;
    // The rest of the buffer still holds sectors of the block before, which would otherwise be
    // written again as data.
    std::fill(fTapeBuffer.begin() + fSectorsInBuffer * kSectorSize, fTapeBuffer.end(), 0);
    short status = UTapeDrive::Write(fDevice, fTapeBuffer.data(), 1, kTapeBlockSize);
    // Reset whatever the outcome, so a block that failed is not sent a second time.
    fSectorsInBuffer = 0;
    return CheckTapeError(status);
}

// Runs at task level, as the reports show alerts.
short CTapeRecorder::CheckTapeError(short status) {
    if (status == 0) return 0;
    // Status 2 is the SCSI CHECK CONDITION: the reason has to be fetched as sense data before it
    // can be judged or reported.
    if (status == 2) {
        GetSenseData();
        // A file mark or the early warning of the tape's end: no error.
        if (fSenseASC == 0 && fSenseASCQ == 0) return 0;
        ReportSenseData();
    } else {
        ReportSCSIError(status);
    }
    // Every reported error becomes 1, so callers can test for nonzero but cannot tell the causes
    // apart.
    return 1;
}
