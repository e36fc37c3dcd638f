/*
 * Turns requests about discs and recorders into command blocks for the device layer and checks or
 * unpacks what comes back. Nothing is kept between calls, but the drive's pending sense data is
 * shared. DeviceIsBusy, ReadCD and IsMMCCDRecorder request it, so after them a caller may find it
 * gone. The mode page readers first let TEST UNIT READY run until the drive settles and then
 * repeat their own command under the same busy loop. Disc and track records are accepted only when
 * their announced length has arrived, and the closing calls all meet in one command that differs
 * by two bits.
 */
#include "src/recording/mmc/UMMC.h"

#include "src/recording/devices/UDevices.h"
#include "src/recording/mmc/UMMC3.h"

#include "base/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kCheckCondition = 2;
constexpr OSErr kShortTransfer = 5;
constexpr tDeviceSyncMode kDefaultMode = 0;

// How long and how often a busy drive is asked again.
constexpr UInt32 kBusyWaitTicks = 600;
// At 60 ticks a second this asks four times a second, so the 600-tick limit allows about 40
// rounds.
constexpr unsigned long kBusyRetryTicks = 15;

constexpr UInt8 kSenseKeyRecovered = 1;

// Time-outs in ticks.
constexpr long kCloseTimeout = 32000;
// 3600 ticks are one minute.
constexpr long kSpeedTimeout = 3600;
// 432000 ticks are two hours, since a command that formats the whole medium may answer only when
// it is done.
constexpr long kFormatTimeout = 432000;

// READ CD's selection of sector fields by block size.
constexpr UInt8 kUserData = 0x10;
// 0x10 for the 2048 user bytes plus 0x40 for the 8-byte subheader, which gives 2056.
constexpr UInt8 kSubheaderAndUserData = 0x50;
// Sync, both headers, user data and error correction bits together, which make up the full 2352
// bytes.
constexpr UInt8 kWholeSector = 0xF8;

char* Bytes(UInt8* p) { return reinterpret_cast<char*>(p); }

// A command that reads length bytes into buffer.
OSErr ReadCommand(DeviceRef device, unsigned char* cdb, UInt8 cdbLength, long length, char* buffer,
                  tDeviceSyncMode mode = kDefaultMode) {
    return UDevices::GetData(device, length, buffer, cdb, cdbLength, mode, 0);
}

// Asks again, 15 ticks apart and for at most ten seconds, while the drive
// answers with a busy condition. read runs the command once.
template <typename Read> OSErr WhileBusy(DeviceRef device, Read read) {
    // The limit is tested only after a busy answer, so a command that succeeds late still counts.
    // Each round spends the sense data in DeviceIsBusy; when a CHECK CONDITION is finally returned
    // as not busy, its sense has already been requested once.
    UInt32 start = TickCount();
    OSErr result = read();
    while (UMMC::DeviceIsBusy(device, result)) {
        if (TickCount() - start >= kBusyWaitTicks)
            return UMMC::kTimedOutErr;
        Delay(kBusyRetryTicks, nullptr);
        result = read();
    }
    return result;
}

// Page must supply bytes, kPageCode and kSize. The wait before the command and the wait around it
// each have their own limit, so a drive that keeps turning busy can hold the caller for about
// twenty seconds.
template <typename Page> OSErr ReadModePage(DeviceRef device, Page& page) {
    OSErr result = UMMC::EatBusyConditions(device);
    if (result != 0)
        return result;
    // The drive can become busy again between the unit check and this command, for instance after
    // a reset, so the mode page read is guarded too.
    return WhileBusy(device, [&] {
        return UDevices::GetModePage(device, Bytes(page.bytes), Page::kPageCode, short(Page::kSize), 0, 0);
    });
}

} // namespace

Boolean UMMC::IsCDROM(DeviceRef device) {
    unsigned char inquiry[36];
    OSErr result = UDevices::Inquiry(device, inquiry, sizeof inquiry, 0);
    // A drive that returns fewer than 36 inquiry bytes has still answered, so a short transfer is
    // accepted.
    return result == 0 || result == kShortTransfer;
}

Boolean UMMC::IsMMCCDRecorder(DeviceRef device, Boolean* isMMC3) {
    if (!IsCDROM(device))
        return false;
    bool recorder = false;
    tCDCapabilitiesAndStatusPage capabilities;
    OSErr result = GetCapabilitiesAndStatusPage(device, capabilities);
    if (result == 0 && capabilities.WritesCDR()) {
        // isMMC3 is written only once CD-R writing is confirmed, and it stays untouched on the
        // earlier exits. A caller should set it beforehand. It may also be written when the write
        // parameters page then fails and the answer is false.
        if (isMMC3)
            *isMMC3 = UMMC3::IsMMC3(device);
        tWriteParametersPage parameters;
        result = GetWriteParametersPage(device, parameters);
        recorder = result == 0;
    }
    if (result == kCheckCondition)
        UDevices::GetSenseQ(device, nullptr, nullptr, nullptr);
    return recorder;
}

OSErr UMMC::GetCapabilitiesAndStatusPage(DeviceRef device, tCDCapabilitiesAndStatusPage& page) {
    return ReadModePage(device, page);
}

OSErr UMMC::GetWriteParametersPage(DeviceRef device, tWriteParametersPage& page) {
    return ReadModePage(device, page);
}

Boolean UMMC::DeviceIsBusy(DeviceRef device, OSErr code) {
    // Any other code is final here and costs no sense request, which leaves the sense data of
    // other failures alone.
    if (code != kCheckCondition)
        return false;
    short asc = 0, ascq = 0;
    if (UDevices::GetSenseQ(device, nullptr, &asc, &ascq) != 0)
        return false;
    // Becoming ready, medium changed, or reset.
    return asc == 0x28 || asc == 0x29 || (asc == 0x04 && ascq == 0x01);
}

OSErr UMMC::EatBusyConditions(DeviceRef device) {
    OSErr result = WhileBusy(device, [&] { return UDevices::TestUnitReady(device); });
    // Every failure but the time-out is dropped. An empty drive therefore gives 0 here, and the
    // caller's own command reports the real error.
    return result == kTimedOutErr ? result : 0;
}

OSErr UMMC::ReadCD(DeviceRef device, char* buffer, long first, long count, long blockSize, UInt8 flags,
                   UInt8 subchannel, short retries) {
    // Zero blocks succeed before the block size is looked at, and no command is sent.
    if (count == 0)
        return 0;
    // The CDB holds the count in three bytes, so 0xFFFFFF is the largest that can be asked for.
    if (count < 0 || count > 0xFFFFFF)
        return kParamErr;
    // Flags given by the caller are sent as they are, and then nothing checks that blockSize
    // matches the fields they select.
    if (flags == 0) {
        switch (blockSize) {
        case 2048: flags = kUserData; break;
        case 2056: flags = kSubheaderAndUserData; break;
        case 2352: flags = kWholeSector; break;
        default: return kParamErr;
        }
    }
    unsigned char cdb[12] = {0xBE};
    // The address is stored as a 32-bit two's complement number, so a block before zero works:
    // -150 becomes FF FF FF 6A.
    WriteBE32(cdb + 2, UInt32(first));
    cdb[6] = UInt8(count >> 16);
    cdb[7] = UInt8(count >> 8);
    cdb[8] = UInt8(count);
    cdb[9] = flags;
    cdb[10] = subchannel;

    OSErr result = 0;
    // retries counts the tries after the first, so 2 allows three. result is replaced on each
    // pass, and only the last failure is returned.
    for (short attempt = 0; attempt <= retries; ++attempt) {
        tDeviceTransferOptions options;
        options.blockCount = SInt32(count);
        options.blockSize = SInt32(blockSize);
        options.direction = kDeviceRead;
        options.buffer = buffer;
        result = UDevices::TransferBlocks(device, &options, cdb, sizeof cdb);
        if (result == 0)
            return 0;
        if (result == kCheckCondition) {
            short key = 0, asc = 0;
            UDevices::GetSenseQ(device, &key, &asc, nullptr);
            // The drive corrected the data itself, so the buffer is taken as good and no retry is
            // spent.
            if (key == kSenseKeyRecovered)
                return 0;
            // The sense code replaces the bare 2, so an unrecovered read error comes back as 0x11,
            // that is 17. With no additional code the answer stays 2.
            if (asc != 0)
                result = asc;
        }
    }
    return result;
}

OSErr UMMC::ReadTOC(DeviceRef device, UInt8 format, UInt8 trackOrSession, UInt16 length, char* buffer,
                    long* received) {
    unsigned char cdb[10] = {0x43};
    cdb[1] = format == 2 ? 0x02 : 0; // addresses as minutes, seconds and frames
    cdb[2] = format;
    cdb[6] = trackOrSession;
    WriteBE16(cdb + 7, length);
    // Starts at zero so that the caller gets a defined count even when the command fails.
    long arrived = 0;
    OSErr result = UDevices::GetReply(device, length, buffer, cdb, sizeof cdb, &arrived);
    if (received)
        *received = arrived;
    return result;
}

Boolean UMMC::ReplyIsWhole(const UInt8* reply, long asked, long received, long least) {
    // Without two bytes the length word itself has not arrived.
    if (received < 2)
        return false;
    // The length word does not count itself. A word of 32 announces 34 bytes: with 34 asked for,
    // 34 received is whole and 30 is not, while with only 4 asked for, 4 received is enough.
    long announced = long(ReadBE16(reply)) + 2;
    return announced >= least && std::min(announced, asked) <= received;
}

OSErr UMMC::ReadDiscInformation(DeviceRef device, tDiscInformationBlock& block) {
    block.Clear();
    unsigned char cdb[10] = {0x51};
    WriteBE16(cdb + 7, UInt16(block.kSize));
    long received = 0;
    OSErr result = UDevices::GetReply(device, block.kSize, Bytes(block.bytes), cdb, sizeof cdb, &received);
    // A short transfer goes on to the length check, so a cut-off record is reported as
    // kBadReplyErr and not as code 5.
    if (result == kShortTransfer)
        result = 0;
    if (result == 0 && !ReplyIsWhole(block.bytes, block.kSize, received, block.kSize)) {
        block.Clear();
        return UDevices::kBadReplyErr;
    }
    return result;
}

OSErr UMMC::ReadTrackInformation(DeviceRef device, tTrackInformationBlock& block, UInt8 track) {
    block.Clear();
    unsigned char cdb[10] = {0x52};
    cdb[1] = 1; // the address is a track number
    cdb[5] = track;
    WriteBE16(cdb + 7, UInt16(block.kSize));
    long received = 0;
    OSErr result = UDevices::GetReply(device, block.kSize, Bytes(block.bytes), cdb, sizeof cdb, &received);
    if (result == 0 && !ReplyIsWhole(block.bytes, block.kSize, received, block.kSize)) {
        // The record is emptied so that a partial reply cannot be mistaken for track data.
        block.Clear();
        return UDevices::kBadReplyErr;
    }
    return result;
}

OSErr UMMC::ReadBufferCapacity(DeviceRef device, long* bufferLength, long* blankLength) {
    UInt8 reply[12] = {};
    unsigned char cdb[10] = {0x5C};
    WriteBE16(cdb + 7, sizeof reply);
    OSErr result = ReadCommand(device, cdb, sizeof cdb, sizeof reply, Bytes(reply));
    // On failure neither output is written, so the caller's values stay as they were.
    if (result == 0) {
        if (bufferLength)
            *bufferLength = long(ReadBE32(reply + 4));
        if (blankLength)
            *blankLength = long(ReadBE32(reply + 8));
    }
    return result;
}

OSErr UMMC::CloseSessionOrTrack(DeviceRef device, Boolean immediate, Boolean session, Boolean track,
                                UInt8 number) {
    unsigned char cdb[10] = {0x5B};
    cdb[1] = immediate ? 0x01 : 0;
    // Both bits may be clear, which is the form StopBackgroundFormat relies on.
    cdb[2] = UInt8((session ? 0x02 : 0) | (track ? 0x01 : 0));
    cdb[5] = number;
    return UDevices::SendCmd(device, cdb, sizeof cdb, kCloseTimeout, kDefaultMode);
}

OSErr UMMC::CloseSession(DeviceRef device, Boolean immediate) {
    return CloseSessionOrTrack(device, immediate, true, false, 0);
}

OSErr UMMC::CloseTrack(DeviceRef device, UInt8 track, Boolean immediate) {
    return CloseSessionOrTrack(device, immediate, false, true, track);
}

OSErr UMMC::StopBackgroundFormat(DeviceRef device) { return CloseSessionOrTrack(device, false, false, false, 0); }

UInt16 UMMC::CDWriteSpeedField(short speed) {
    if (speed == 63)
        return 0xFFFF;
    if (speed == -1)
        return 0xFFF0;
    // Rounds up to whole kB/s so that the request never falls below the wanted multiple: speed 4
    // is 705600 bytes a second and gives 706, where plain division would give 705.
    return UInt16((long(speed) * 176400 + 999) / 1000);
}

UInt16 UMMC::DVDWriteSpeedField(short speed) {
    if (speed == -1)
        return 0xFFF0;
    // The same rounding up from the DVD base rate: speed 4 is 5775360 bytes a second and gives
    // 5776.
    return UInt16((long(speed) * 1443840 + 999) / 1000);
}

OSErr UMMC::SetCDWriteSpeed(DeviceRef device, short speed, Boolean optimumWriteSpeedControl) {
    unsigned char cdb[12] = {0xBB};
    WriteBE16(cdb + 2, 0xFFFF); // the fastest reading
    WriteBE16(cdb + 4, CDWriteSpeedField(speed));
    // For speed 63 the caller's flag makes no difference and the byte stays 0.
    if (!optimumWriteSpeedControl && speed != 63)
        cdb[11] = 0x80;
    return UDevices::SendCmd(device, cdb, sizeof cdb, kSpeedTimeout, kDefaultMode);
}

OSErr UMMC::SetDVDWriteSpeed(DeviceRef device, short speed) {
    unsigned char cdb[12] = {0xBB};
    WriteBE16(cdb + 2, 0xFFFF);
    WriteBE16(cdb + 4, DVDWriteSpeedField(speed));
    return UDevices::SendCmd(device, cdb, sizeof cdb, kSpeedTimeout, kDefaultMode);
}

OSErr UMMC::FormatUnit(DeviceRef device, Boolean completeList, UInt8 formatCode, char* data, long length) {
    unsigned char cdb[6] = {0x04};
    // 0x10 tells the drive that a parameter list follows, so it must agree with whether data is
    // sent below. Twelve bytes with format code 1 and no complete list give 0x11.
    cdb[1] = UInt8((length > 0 ? 0x10 : 0) | (completeList ? 0x08 : 0) | (formatCode & 0x07));
    if (length > 0)
        return UDevices::SendData(device, length, data, cdb, sizeof cdb, kDefaultMode);
    return UDevices::SendCmd(device, cdb, sizeof cdb, kFormatTimeout, kDefaultMode);
}

OSErr UMMC::WriteBuffer(DeviceRef device, UInt8 mode, UInt8 bufferID, UInt32 offset, char* data, long length,
                        long unit) {
    // Also keeps the division below from dividing by zero.
    if (unit < 1)
        return kParamErr;
    unsigned char cdb[10] = {0x3B};
    cdb[1] = mode & 0x07;
    cdb[2] = bufferID;
    // The offset goes out as given, not divided by unit, and only its low 24 bits fit.
    cdb[3] = UInt8(offset >> 16);
    cdb[4] = UInt8(offset >> 8);
    cdb[5] = UInt8(offset);
    // The division drops a remainder, so length should be a multiple of unit: 32768 bytes in units
    // of 512 are sent as 64. The count has 24 bits as well.
    long units = length / unit;
    cdb[6] = UInt8(units >> 16);
    cdb[7] = UInt8(units >> 8);
    cdb[8] = UInt8(units);
    if (length > 0)
        return UDevices::SendData(device, length, data, cdb, sizeof cdb, kDefaultMode);
    return UDevices::SendCmd(device, cdb, sizeof cdb, kFormatTimeout, kDefaultMode);
}
