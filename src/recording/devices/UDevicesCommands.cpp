// The SCSI commands every kind of device understands, and the texts made
// from a device's inquiry data.
#include "base/Endian.h"
#include "src/recording/devices/UDevices.h"
#include "src/recording/devices/XDeviceSupport.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr OSErr kParamErr = -50;
constexpr OSErr kCheckCondition = 2;
// The largest page leaves 16 of the 300 work bytes free, the room that a ten-byte form's header
// and one eight-byte block descriptor take. Change this and kModeWorkSize together, or the largest
// request outgrows the buffer.
constexpr short kMaxModePage = 284;
constexpr int kModeWorkSize = 300;
constexpr int kInquirySize = 36;
constexpr tDeviceSyncMode kSyncMode = 1;

// Flags of GetModePage and SetModePage.
constexpr unsigned long kSkipTenByteForms = 0x01;
constexpr unsigned long kNoPageFormat = 0x08;
constexpr unsigned long kOnlyWithoutBlockDescriptors = 0x10;

// Inquiry bytes 8-31 (vendor and product) as a counted string without
// trailing blanks.
void IdentificationFrom(const UInt8* inquiry, unsigned char* out) {
    out[0] = 24;
    std::memcpy(out + 1, inquiry + 8, 24);
    // Only the end is trimmed. Blanks that pad the vendor stay, so the product still begins at
    // character 9, where DeviceNameFromDeviceID looks for it.
    UDevices::RemoveTrailingBlanks(out);
}

void CountedField(const UInt8* bytes, int length, unsigned char* out) {
    out[0] = UInt8(length);
    std::memcpy(out + 1, bytes, std::size_t(length));
    UDevices::RemoveTrailingBlanks(out);
}

// Reads and discards the sense after a CHECK CONDITION.
void DiscardSense(DeviceRef device, OSErr status) {
    if (status == kCheckCondition) UDevices::GetSenseQ(device, nullptr, nullptr, nullptr);
}

// Room for the header and a block descriptor before a page of length bytes,
// as the command's allocation field holds it.
long ModeSenseAllocation(bool tenByte, short length) {
    // The casts repeat the narrowing of the command's own field. A six-byte request for a 250-byte
    // page needs 262 bytes, which its one-byte field holds as 6, so CopyPage compares what arrived
    // with 6.
    return tenByte ? UInt16(length + 16) : UInt8(length + 12);
}

OSErr ModeSense(DeviceRef device, UInt8* work, bool tenByte, bool dbd, short pageCode, short length,
                tModeSensePageControl control, long* received) {
    // Zeroing makes bytes the device did not send read as zero when the header is examined and the
    // page copied.
    std::memset(work, 0, kModeWorkSize);
    unsigned char cdb[10] = {};
    cdb[1] = dbd ? 0x08 : 0;
    // The page control goes into the top two bits and the page code into the lower six: control 2
    // with page 0x2A gives 0xAA.
    cdb[2] = UInt8(((control & 0x03) << 6) | (pageCode & 0x3F));
    long allocation = tenByte ? length + 16 : length + 12;
    if (tenByte) {
        cdb[0] = 0x5A;
        WriteBE16(cdb + 7, UInt16(allocation));
    } else {
        cdb[0] = 0x1A;
        cdb[4] = UInt8(allocation);
    }
    OSErr status = UDevices::GetReply(device, allocation, reinterpret_cast<char*>(work), cdb, tenByte ? 10 : 6,
                                      received);
    // Data that came with a CHECK CONDITION is taken as its header says, as before.
    if (status != 0) *received = allocation;
    return UDevices::CheckModeSenseError(device, status, work, tenByte ? 8 : 4);
}

// Copies the page that follows the header and block descriptors, if it lies
// within the work buffer. The header's lengths must hold within what
// arrived, and the page there must be the one asked for.
OSErr CopyPage(const UInt8* work, long received, bool tenByte, short pageCode, char* page, short length) {
    std::size_t header = tenByte ? 8 : 4;
    if (received < long(header)) return UDevices::kBadReplyErr;
    // The length field does not count itself, so its own one or two bytes are added. A ten-byte
    // reply with 26 in that field and an eight-byte block descriptor announces 28 bytes and has
    // its page at 8 + 8 = 16.
    std::size_t announced = tenByte ? 2 + std::size_t(ReadBE16(work)) : 1 + std::size_t(work[0]);
    std::size_t offset = tenByte ? 8 + std::size_t(ReadBE16(work + 6)) : 4 + std::size_t(work[3]);
    std::size_t arrived = std::min(announced, std::size_t(received));
    // A reply shorter than announced is accepted only if the device filled the allocation. With
    // the ten-byte form and length 20 the allocation is 36: of 60 announced bytes, 36 received are
    // enough and 30 are not.
    if (announced > std::size_t(received) && received < ModeSenseAllocation(tenByte, length))
        return UDevices::kBadReplyErr;
    if (offset + 2 > arrived || (work[offset] & 0x3F) != (pageCode & 0x3F)) return UDevices::kBadReplyErr;
    // This bounds the copy by the buffer, not by what arrived. If fewer than length bytes came,
    // the rest of the page is the zeros from ModeSense.
    if (offset + std::size_t(length) > kModeWorkSize) return kParamErr;
    std::memcpy(page, work + offset, std::size_t(length));
    return 0;
}

} // namespace

OSErr UDevices::Inquiry(DeviceRef device, unsigned char* buffer, unsigned char length, unsigned char flag) {
    // Cleared first because byte 8, the start of the vendor, later serves as the sign that the
    // drive answered.
    std::memset(buffer, 0, length);
    unsigned char cdb[6] = {0x12, 0, 0, 0, length, UInt8(flag ? 0x80 : 0)};
    OSErr status = GetData(device, length, reinterpret_cast<char*>(buffer), cdb, 6, kSyncMode, 0);
    DiscardSense(device, status);
    // A drive that names itself has answered, whatever its status said.
    if (length > 8 && buffer[8] != 0) return 0;
    return status;
}

OSErr UDevices::TestUnitReady(DeviceRef device) {
    unsigned char cdb[6] = {};
    return SendCmd(device, cdb, 6, 0, kSyncMode);
}

OSErr UDevices::RezeroUnit(DeviceRef device, tDeviceSyncMode mode) {
    unsigned char cdb[6] = {0x01};
    return SendCmd(device, cdb, 6, 0, mode);
}

OSErr UDevices::RequestSense(DeviceRef device, short length, char* buffer) {
    unsigned char cdb[6] = {0x03, 0, 0, 0, UInt8(length)};
    return GetData(device, length, buffer, cdb, 6, kSyncMode, 0);
}

// Each output may be null; DiscardSense passes three nulls because issuing the command is all it
// needs. If the sense cannot be read, key becomes kUnreadableSenseKey and the other two become 0.
OSErr UDevices::GetSenseQ(DeviceRef device, short* key, short* asc, short* ascq) {
    char sense[30] = {};
    OSErr status = RequestSense(device, 18, sense);
    // Fixed-form sense, current or deferred; anything else (nothing came, or
    // zeros for a drive that gave none) tells nothing about the failure.
    const UInt8 response = UInt8(sense[0]) & 0x7F;
    if (status == 0 && response != 0x70 && response != 0x71) status = kBadReplyErr;
    if (status != 0) std::memset(sense, 0, sizeof sense);
    if (key) *key = status != 0 ? kUnreadableSenseKey : short(sense[2] & 0x0F);
    if (asc) *asc = short(UInt8(sense[12]));
    if (ascq) *ascq = short(UInt8(sense[13]));
    return status;
}

OSErr UDevices::ReadCapacity(DeviceRef device, unsigned long* blockCount, unsigned short* blockSize,
                             tDeviceSyncMode mode) {
    *blockCount = 0;
    *blockSize = 0;
    unsigned char cdb[10] = {0x25};
    UInt8 reply[8] = {};
    OSErr status = GetData(device, sizeof reply, reinterpret_cast<char*>(reply), cdb, 10, mode, 0);
    if (status == 0) {
        UInt32 lastBlock = ReadBE32(reply);
        // The device reports the number of its last block, so 359999 means 360000 blocks. A last
        // block of 0 leaves the count at 0.
        if (lastBlock > 0) *blockCount = lastBlock + 1;
        *blockSize = UInt16(ReadBE32(reply + 4));
        return 0;
    }
    // Ask the block layer for the size of the disc instead.
    io_service_t service = XDeviceSupport::GetObject(device);
    std::shared_ptr<SCSIDeviceBackend> backend = IOServiceGetBackend(service);
    IOObjectRelease(service);
    UInt64 count = 0;
    UInt32 size = 0;
    // If this gives no size either, the caller gets the error of the SCSI command. Otherwise that
    // error is dropped, the count is capped at 0xFFFFFFFF, and a block size of 2352 is given as
    // 2048.
    if (!backend || !backend->GetMediaSize(&count, &size)) return status;
    *blockCount = (unsigned long)std::min<UInt64>(count, 0xFFFFFFFFu);
    *blockSize = UInt16(size == 2352 ? 2048 : size);
    return 0;
}

OSErr UDevices::ReadWriteBlocks(DeviceRef device, char* buffer, long firstBlock, long blockCount,
                                short blockSize, tDeviceIODirection direction, tDeviceTransferMode mode,
                                unsigned char retries) {
    if (blockCount == 0) return 0;
    if (blockCount < 0) return kParamErr;
    OSErr result = 0;
    // Makes up to retries + 1 attempts, so 0 still transfers once. The last attempt's result is
    // the one returned.
    for (int attempt = 0; attempt <= retries; ++attempt) {
        unsigned char cdb[10] = {UInt8(direction == kDeviceRead ? 0x28 : 0x2A)};
        WriteBE32(cdb + 2, UInt32(firstBlock));
        WriteBE16(cdb + 7, UInt16(blockCount));
        tDeviceTransferOptions options;
        options.blockCount = SInt32(blockCount);
        options.blockSize = blockSize;
        options.direction = direction;
        options.transferMode = mode;
        options.syncMode = kSyncMode;
        options.buffer = buffer;
        result = TransferBlocks(device, &options, cdb, 10);
        if (result == 0) return 0;
        // The additional sense code replaces the plain 2, so 0x3A reaches the caller as 58. If it
        // is 0 or the sense is unreadable, the 2 stays.
        if (result == kCheckCondition) {
            short key = 0, asc = 0;
            GetSenseQ(device, &key, &asc, nullptr);
            if (key == 1) return 0; // recovered error
            if (asc != 0) result = asc;
        }
    }
    return result;
}

OSErr UDevices::CheckModeSenseError(DeviceRef device, short status, unsigned char* header,
                                    unsigned char headerLength) {
    if (status == kCheckCondition) {
        // The length field leaves itself out, so a bare header announces 6 in the ten-byte form
        // and 3 in the six-byte form. Anything larger means more than the header came; the sense
        // is then cleared and the command counts as successful.
        bool delivered = headerLength == 8 ? ReadBE16(header) > 6 : header[0] > 3;
        if (delivered) {
            GetSenseQ(device, nullptr, nullptr, nullptr);
            return 0;
        }
    }
    if (status == 5) return 0;
    return status;
}

OSErr UDevices::GetModePage(DeviceRef device, char* page, short pageCode, short length,
                            tModeSensePageControl control, unsigned long flags) {
    if (length < 0 || length > kMaxModePage) return kParamErr;
    std::memset(page, 0, std::size_t(length));
    UInt8 work[kModeWorkSize];
    OSErr status = -1;
    bool tried = false;
    // Tries the ten-byte form before the six-byte one, each first with block descriptors allowed
    // and then with them disabled. The first command that succeeds ends the search, even if
    // CopyPage refuses its reply. No flag skips the last combination, so at least one command is
    // sent.
    for (bool tenByte : {true, false}) {
        if (tenByte && (flags & kSkipTenByteForms)) continue;
        for (bool dbd : {false, true}) {
            if (!dbd && (flags & kOnlyWithoutBlockDescriptors)) continue;
            // The sense of a failed attempt is read before the next command. That of the last
            // attempt is left unread, so the caller can still ask for the reason.
            if (tried) DiscardSense(device, status);
            tried = true;
            long received = 0;
            status = ModeSense(device, work, tenByte, dbd, pageCode, length, control, &received);
            if (status == 0) return CopyPage(work, received, tenByte, pageCode, page, length);
        }
    }
    return status;
}

OSErr UDevices::SetModePage(DeviceRef device, char* page, unsigned long flags) {
    // Byte 1 counts what follows the page's first two bytes. At most that makes 255 + 2 = 257,
    // which is what data has room for after an eight-byte header.
    int pageLength = UInt8(page[1]) + 2;
    UInt8 pageFormat = (flags & kNoPageFormat) ? 0 : 0x10;
    UInt8 data[8 + 257] = {};
    OSErr status = -1;
    if (!(flags & kSkipTenByteForms)) {
        // A page with 50 in byte 1 is 52 bytes long and goes out as 60 bytes here, or as 56 in the
        // six-byte form. The header stays zero and so announces no block descriptors.
        std::memcpy(data + 8, page, std::size_t(pageLength));
        unsigned char cdb[10] = {0x55, pageFormat};
        WriteBE16(cdb + 7, UInt16(pageLength + 8));
        status = SendData(device, pageLength + 8, reinterpret_cast<char*>(data), cdb, 10, kSyncMode);
        if (status == 0) return 0;
        DiscardSense(device, status);
    }
    std::memset(data, 0, sizeof data);
    std::memcpy(data + 4, page, std::size_t(pageLength));
    unsigned char cdb[6] = {0x15, pageFormat, 0, 0, UInt8(pageLength + 4)};
    return SendData(device, pageLength + 4, reinterpret_cast<char*>(data), cdb, 6, kSyncMode);
}

void UDevices::RemoveTrailingBlanks(unsigned char* text) {
    while (text[0] > 0 && text[text[0]] == ' ')
        --text[0];
}

OSErr UDevices::GetDeviceIdentString(DeviceRef device, unsigned char* out) {
    UInt8 inquiry[64] = {};
    out[0] = 0;
    OSErr status = Inquiry(device, inquiry, kInquirySize, 0);
    // The status can be 0 here too, so callers must look at out[0] to learn whether there is a
    // name. Past this line it is 0, because Inquiry reports success whenever byte 8 is set.
    if (inquiry[8] == 0) return status;
    IdentificationFrom(inquiry, out);
    return status;
}

void UDevices::ExtractDeviceIdentString(const tDeviceInquiryData& inquiry, unsigned char* out) {
    out[0] = 0;
    if (inquiry.bytes[8] != 0) IdentificationFrom(inquiry.bytes, out);
}

// The two buffers must not overlap, since the product is read after out has been written. A full
// identification needs 26 bytes in out: the count, 8 vendor characters, a blank and 16 product
// characters.
void UDevices::DeviceNameFromDeviceID(const unsigned char* identification, unsigned char* out) {
    int length = identification[0];
    int vendorLength = std::min(length, 8);
    CountedField(identification + 1, vendorLength, out);
    // A vendor longer than four characters keeps only its first capital: "EXAMPLE DVD-RW" becomes
    // "Example DVD-RW", while "ACME" stays as it is.
    if (out[0] > 4)
        for (int i = 2; i <= out[0]; ++i)
            if (out[i] >= 'A' && out[i] <= 'Z') out[i] = UInt8(out[i] - 'A' + 'a');
    if (length <= 8) return;
    out[++out[0]] = ' ';
    std::memcpy(out + out[0] + 1, identification + 9, std::size_t(length - 8));
    out[0] = UInt8(out[0] + length - 8);
    RemoveTrailingBlanks(out);
}

OSErr UDevices::GetDeviceInfo(tDeviceInfo& info) {
    DeviceRef device = info.reference;
    info = tDeviceInfo();
    info.reference = device;
    UInt8 inquiry[kInquirySize];
    OSErr status = Inquiry(device, inquiry, kInquirySize, 0);
    if (status != 0) {
        info.peripheralType = -1;
        return status;
    }
    // Values from 12 up become 11, and 11 becomes 10. The whole byte is compared, including the
    // qualifier in its top bits, so 0x7F also ends as 11.
    info.peripheralType = inquiry[0] >= 12 ? 11 : inquiry[0] == 11 ? 10 : SInt16(inquiry[0]);
    info.removable = (inquiry[1] & 0x80) != 0;
    IdentificationFrom(inquiry, info.identification);
    DeviceNameFromDeviceID(info.identification, info.displayName);
    CountedField(inquiry + 8, 8, info.vendor);
    CountedField(inquiry + 16, 16, info.product);
    std::memcpy(info.revision, inquiry + 32, 4);
    switch (info.peripheralType) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 7:
        break;
    default:
        return 0;
    }
    status = TestUnitReady(device);
    // A SCSI device may fail one command merely to report a unit attention, such as a changed
    // medium, so the second answer is the one that counts.
    if (status != 0) status = TestUnitReady(device);
    info.ready = status == 0;
    if (!info.ready) return status;
    unsigned long blockCount = 0;
    unsigned short blockSize = 0;
    status = ReadCapacity(device, &blockCount, &blockSize, kSyncMode);
    info.blockCount = UInt32(blockCount);
    info.blockSize = blockSize;
    return status;
}

const char* UDevices::BusName(long busType) {
    switch (busType) {
    case 0:
        return "SCSI";
    case 1:
        return "ATA";
    case 2:
    case 3:
        return "USB";
    case 5:
        return "FireWire";
    case kBusEmulated:
        return "Emulated";
    default:
        return "Unknown Bus";
    }
}

// The longest bus name has 11 characters, so out needs 12 bytes with the count.
void UDevices::MakeIDString(DeviceRef device, unsigned char* out, unsigned char wanted) {
    out[0] = 0;
    if (!wanted) return;
    const char* name = BusName(GetDeviceBusType(device));
    out[0] = UInt8(std::strlen(name));
    std::memcpy(out + 1, name, out[0]);
}
