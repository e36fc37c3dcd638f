/*
 * Writes DVD-R on two generations of drive, told apart by the firmware revision. CheckFirmware
 * sets fNewFirmware, so it has to run before the other methods, which hand over to CDVDRecorder
 * when the flag is set. Otherwise DAOModeSelect sets the vendor write type, DAOSendTOC describes
 * the coming track in a structure sent to the drive, and Write sends the data itself and advances
 * fNextWriteAddress.
 */
#include "src/recording/dvd/CPioneerDVDRecorder.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC.h"

#include "base/Endian.h"
#include "src/disc/CDisc.h"

namespace {

constexpr OSErr kCheckCondition = 2;
constexpr UInt8 kVendorWriteType = 4;
constexpr UInt32 kDataAreaStart = 0x00030000;
constexpr int kWriteTries = 4;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

} // namespace

short CPioneerDVDRecorder::CheckFirmware() {
    short result = CDVDRecorder::CheckFirmware();
    unsigned char revision[256] = {};
    GetFirmware(revision);
    // The revision is a length-prefixed text, so its first character is at index 1: \"1.00\"
    // counts as new, \"0.90\" and an empty text as old.
    fNewFirmware = revision[0] > 0 && revision[1] > '0';
    if (!fNewFirmware) fCanRead = false;
    return result;
}

short CPioneerDVDRecorder::GetFreeSpace(long* freeSectors) {
    if (fNewFirmware) return CDVDRecorder::GetFreeSpace(freeSectors);
    unsigned long blocks = 0;
    unsigned short blockSize = 0;
    // The older drives are asked for the medium's capacity instead of track information, and that
    // capacity is taken as the free space.
    short result = UDevices::ReadCapacity(fDevice, &blocks, &blockSize, fSyncMode);
    if (result == kCheckCondition) GetSenseData();
    *freeSectors = result == 0 ? long(blocks) : 0;
    return result;
}

short CPioneerDVDRecorder::GetDiscStatus(bool& writable, bool& blank, bool& erasable) {
    if (fNewFirmware || !IsDVDMedia()) return CDVDRecorder::GetDiscStatus(writable, blank, erasable);
    // No track is looked at: with older firmware a DVD in the drive is reported as blank and
    // writable.
    writable = blank = true;
    erasable = false;
    return 0;
}

short CPioneerDVDRecorder::DAOModeSelect(CDisc* disc) {
    if (fNewFirmware) return CDVDRecorder::DAOModeSelect(disc);
    tWriteParametersPage page;
    short result = HandleSCSIError(UMMC::GetWriteParametersPage(fDevice, page), true);
    if (result != 0) return result;
    page.bytes[0] &= 0x3F;
    page.SetTestWrite(cSimulationMode);
    page.SetWriteType(kVendorWriteType);
    result = HandleSCSIError(UDevices::SetModePage(fDevice, Bytes(page.bytes), 0), true);
    if (result != 0) return result;
    fWritePage = page;
    return SetSpeed(disc->GetDVDWriteSpeed(), kMediaDVDMinusR, true);
}

void CPioneerDVDRecorder::MakePreWriteStructure(UInt8* s, long blocks) {
    // The length field does not count its own two bytes: 24 - 2 = 22.
    WriteBE16(s, kPreWriteLength - 2);
    WriteBE16(s + 4, 0x0012);
    s[6] = 0x01;
    s[7] = 0x02;
    // The top bit stays as the drive reported it; the other seven are replaced.
    s[8] = UInt8((s[8] & 0x80) | 0x01);
    s[9] = 0x00;
    WriteBE32(s + 10, kDataAreaStart);
    // The end is the last sector, not the one after it: 16 blocks run from 0x30000 to 0x3000F.
    WriteBE32(s + 14, kDataAreaStart + UInt32(blocks) - 1);
    WriteBE32(s + 18, 0);
}

short CPioneerDVDRecorder::DAOSendTOC(CDisc* disc) {
    if (fNewFirmware) return CDVDRecorder::DAOSendTOC(disc);
    UInt8 structure[kPreWriteLength] = {};
    // The structure is read first because MakePreWriteStructure overwrites only part of it, and
    // the rest goes back as the drive gave it.
    short result = ReadDVDStructure(0, Bytes(structure), kPreWriteLength, true);
    if (result != 0) return result;
    MakePreWriteStructure(structure, ReservedBlocks(disc));
    unsigned char cdb[12] = {0xBF};
    WriteBE16(cdb + 8, kPreWriteLength);
    result = UDevices::SendData(fDevice, kPreWriteLength, Bytes(structure), cdb, sizeof cdb, 0);
    if (result == kCheckCondition) {
        GetSenseData();
        return ReportSenseData();
    }
    if (result != 0) ReportSCSIError(result);
    return result;
}

short CPioneerDVDRecorder::Write(char* buffer, long count, short blockSize) {
    if (fNewFirmware) return CDVDRecorder::Write(buffer, count, blockSize);
    if (count == 0) return 0;
    unsigned char cdb[12] = {0xAA};
    // The command is built once, before the loop. The address moves only on success, so each retry
    // writes the same blocks again.
    WriteBE32(cdb + 2, UInt32(fNextWriteAddress));
    WriteBE32(cdb + 6, UInt32(count));
    tDeviceTransferOptions options;
    options.blockCount = SInt32(count);
    options.blockSize = blockSize;
    options.direction = kDeviceWrite;
    options.transferMode = fTransferMode;
    options.syncMode = fSyncMode;
    options.buffer = buffer;
    short result = 0;
    for (int tries = 0; tries < kWriteTries; ++tries) {
        result = UDevices::TransferBlocks(fDevice, &options, cdb, sizeof cdb);
        if (result == 0) {
            fNextWriteAddress += SInt32(count);
            return 0;
        }
        // Only a check condition can lead to another try; other errors end the write at once.
        if (result != kCheckCondition) {
            ReportSCSIError(result);
            return result;
        }
        GetSenseData();
        short reported = ReportSenseData();
        if (reported != 0) return reported;
        // With no sense key there is no cause to retry for, and the check condition itself is
        // returned.
        if (fSenseKey == 0) break;
    }
    return result;
}
