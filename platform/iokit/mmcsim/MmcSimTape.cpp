/*
 * Carries out tape commands on a file opened for the life of the object. Handle picks the command
 * by opcode, and both records and file marks go through Append, which writes at fPosition and
 * moves it on. MODE SELECT sets the block length and the compression flag; MODE SENSE reports
 * both, and fixed-block writes take their record size from the block length. Compression is a
 * reported setting and does not change the bytes that are written.
 */
#include "iokit/mmcsim/MmcSimTape.h"

#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr UInt8 kCompressionPage = 0x0F;
constexpr int kCompressionPageLength = 16;
constexpr int kBlockDescriptorLength = 8;
// The longest record the drive takes.
constexpr UInt32 kMaxRecord = 0xFFFFFF;

} // namespace

std::shared_ptr<MmcSimTape> MmcSimTape::Create(const MmcSimConfig& config, std::string* error) {
    std::shared_ptr<MmcSimTape> tape(new MmcSimTape(config));
    // Rules are checked before the open, so a bad one does not leave a new file behind.
    if (!tape->AddFaultRules(config.faultRules, error)) return nullptr;
    // There is no O_TRUNC, so an existing tape keeps its entries until a write at an earlier
    // position drops them.
    tape->fFile = ::open(config.mediumPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (tape->fFile < 0) {
        *error = config.mediumPath + ": " + std::strerror(errno);
        return nullptr;
    }
    return tape;
}

MmcSimTape::~MmcSimTape() {
    if (fFile >= 0) ::close(fFile);
}

UInt32 MmcSimTape::BlockLength() {
    return fBlockLength;
}

bool MmcSimTape::CompressionEnabled() {
    return fCompression;
}

// True means the command was dealt with, including when it failed with a sense code; false means
// the opcode is not one handled here.
bool MmcSimTape::Handle(MmcSimCommand& command) {
    switch (command.Opcode()) {
    case 0x01: // REWIND
        // Rewinding just moves the position. The recorded data stays until the next Append cuts
        // the file there.
        fPosition = 0;
        return true;
    case 0x10: { // WRITE FILEMARKS(6)
        UInt32 marks = UInt32(command.CDB()[2]) << 16 | UInt32(command.CDB()[3]) << 8 | command.CDB()[4];
        UInt8 word[4];
        WriteBE32(word, kFileMark);
        // A count of zero leaves the tape as it is, and marks written before a failure remain.
        for (UInt32 i = 0; i < marks; ++i)
            if (!Append(word, nullptr, 0)) {
                command.Fail(kSenseWriteError);
                return true;
            }
        return true;
    }
    case 0x0A:
        Write(command);
        return true;
    case 0x15:
    case 0x55:
        ModeSelect(command, command.Opcode() == 0x55);
        return true;
    case 0x1A:
    case 0x5A:
        ModeSense(command, command.Opcode() == 0x5A);
        return true;
    default:
        return false;
    }
}

// Writes one entry, header word first. Null data means a header alone and needs a length of 0, or
// the size check fails.
bool MmcSimTape::Append(const UInt8* header, const UInt8* data, UInt32 length) {
    if (::ftruncate(fFile, fPosition) != 0) return false;
    iovec parts[2] = {{const_cast<UInt8*>(header), 4}, {const_cast<UInt8*>(data), length}};
    ssize_t written = ::pwritev(fFile, parts, data ? 2 : 1, fPosition);
    // The position moves after a complete write only, so the next Append cuts off whatever a short
    // one left. A 512-byte record written at 0 moves it to 516.
    if (written != ssize_t(4 + length)) return false;
    fPosition += written;
    return true;
}

void MmcSimTape::Write(MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    bool fixed = cdb[1] & 0x01;
    UInt32 count = UInt32(cdb[2]) << 16 | UInt32(cdb[3]) << 8 | cdb[4];
    // Fixed mode counts blocks, which has no meaning until MODE SELECT has set a block length.
    if (fixed && fBlockLength == 0) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    // Both factors can have 24 bits, so the product needs 64.
    UInt64 bytes = fixed ? UInt64(count) * fBlockLength : count;
    if (!command.DataOut() || command.BufferLength() < bytes || (!fixed && count > kMaxRecord)) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    // Four fixed blocks of 512 become four records and 2064 bytes in the file. A variable write
    // makes one record, or none when the count is zero.
    UInt32 records = fixed ? count : (count ? 1 : 0);
    UInt32 length = fixed ? fBlockLength : count;
    for (UInt32 i = 0; i < records; ++i) {
        UInt8 word[4];
        WriteBE32(word, length);
        if (!Append(word, command.Sent() + UInt64(i) * length, length)) {
            command.Fail(kSenseWriteError);
            return;
        }
    }
    command.SetRealized(bytes);
}

void MmcSimTape::ModeSelect(MmcSimCommand& command, bool tenByte) {
    const UInt8* cdb = command.CDB();
    UInt32 length = tenByte ? ReadBE16(cdb + 7) : cdb[4];
    const UInt8* data = command.Sent();
    UInt32 header = tenByte ? 8 : 4;
    // An empty parameter list is accepted and changes nothing.
    if (length == 0) return;
    if (!data || command.BufferLength() < length || length < header) {
        command.Fail(kSenseParameterLength);
        return;
    }
    UInt32 descriptors = tenByte ? ReadBE16(data + 6) : data[3];
    if (descriptors != 0 && descriptors != kBlockDescriptorLength) {
        command.Fail(kSenseInvalidFieldInParameters);
        return;
    }
    UInt32 offset = header + descriptors;
    if (offset > length) {
        command.Fail(kSenseParameterLength);
        return;
    }
    // New values wait in locals until the whole list has passed, so a refused list leaves the
    // drive's settings untouched.
    UInt32 blockLength = fBlockLength;
    if (descriptors) {
        const UInt8* descriptor = data + header;
        // Bytes 5 to 7 hold the block length, high byte first: 00 02 00 is 512. Zero makes later
        // fixed-block writes fail.
        blockLength = UInt32(descriptor[5]) << 16 | UInt32(descriptor[6]) << 8 | descriptor[7];
    }
    bool compression = fCompression;
    while (offset + 2 <= length) {
        UInt8 code = data[offset] & 0x3F;
        // The page's length byte leaves out its own two-byte header, so the compression page
        // carries 14 for a size of 16.
        UInt32 size = 2u + data[offset + 1];
        if (offset + size > length || code != kCompressionPage || size != kCompressionPageLength) {
            command.Fail(kSenseInvalidFieldInParameters);
            return;
        }
        compression = (data[offset + 2] & 0x80) != 0;
        offset += size;
    }
    fBlockLength = blockLength;
    fCompression = compression;
    command.SetRealized(length);
}

void MmcSimTape::ModeSense(MmcSimCommand& command, bool tenByte) {
    const UInt8* cdb = command.CDB();
    bool noDescriptors = cdb[1] & 0x08;
    UInt8 page = cdb[2] & 0x3F;
    // 0x3F asks for all pages, and the compression page is the one there is.
    if (page != kCompressionPage && page != 0x3F) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt32 header = tenByte ? 8 : 4;
    UInt32 descriptors = noDescriptors ? 0 : kBlockDescriptorLength;
    std::vector<UInt8> reply(header + descriptors + kCompressionPageLength, 0);
    if (tenByte) {
        // The length field does not count itself: with a descriptor the ten-byte form has 32 bytes
        // and reports 30, the six-byte form 28 and 27.
        WriteBE16(reply.data(), UInt16(reply.size() - 2));
        WriteBE16(reply.data() + 6, UInt16(descriptors));
    } else {
        reply[0] = UInt8(reply.size() - 1);
        reply[3] = UInt8(descriptors);
    }
    if (descriptors) {
        UInt8* descriptor = reply.data() + header;
        descriptor[5] = UInt8(fBlockLength >> 16);
        descriptor[6] = UInt8(fBlockLength >> 8);
        descriptor[7] = UInt8(fBlockLength);
    }
    UInt8* compression = reply.data() + header + descriptors;
    compression[0] = kCompressionPage;
    compression[1] = kCompressionPageLength - 2;
    compression[2] = UInt8(0x40 | (fCompression ? 0x80 : 0)); // DCC: the drive can compress
    compression[3] = 0x80;                                    // DDE: it decompresses on reading
    WriteBE32(compression + 4, 1);                            // its own compression algorithm
    WriteBE32(compression + 8, 1);
    UInt32 allocation = tenByte ? ReadBE16(cdb + 7) : cdb[4];
    // The length fields give the full reply size even when the host's allocation is shorter.
    command.Reply(reply.data(), reply.size(), allocation);
}
