// Mode pages: MODE SENSE and MODE SELECT in their 6- and 10-byte forms, for
// the write parameters page (0x05) and the capabilities page (0x2A).
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimSpeeds.h"

#include <vector>

namespace {

constexpr UInt8 kWriteParametersPage = 0x05;
constexpr UInt8 kCapabilitiesPage = 0x2A;
constexpr UInt8 kAllPages = 0x3F;
// The page's length byte counts what follows the first two bytes, 0x14 = 20, so the whole page is
// 22 bytes.
constexpr int kCapabilitiesSize = 0x14 + 2;
constexpr int kBlockDescriptorSize = 8;

enum PageControl { kCurrent = 0, kChangeable = 1, kDefault = 2, kSaved = 3 };

// The read and write bits of page 2A from the profiles the drive has.
UInt8 ReadBits(const MmcSimCapabilities& can) {
    // Two bits are set whatever the profiles: a drive with neither 0x000A nor any of 0x0010 to
    // 0x0012 gives 0x05, and one with 0x000A and 0x0010 gives 0x0F.
    return UInt8(0x01 | (can.HasProfile(0x000A) ? 0x02 : 0) | 0x04 | (can.HasProfile(0x0010) ? 0x08 : 0) |
                 (can.HasProfile(0x0011) ? 0x10 : 0) | (can.HasProfile(0x0012) ? 0x20 : 0));
}

UInt8 WriteBits(const MmcSimCapabilities& can) {
    // One bit is shared by both profiles. A drive with 0x0009, 0x000A and 0x0011 gives 0x01 + 0x02
    // + 0x04 + 0x10 = 0x17.
    bool writes = can.HasProfile(0x0009) || can.HasProfile(0x0011);
    return UInt8((can.HasProfile(0x0009) ? 0x01 : 0) | (can.HasProfile(0x000A) ? 0x02 : 0) |
                 (writes ? 0x04 : 0) | (can.HasProfile(0x0011) ? 0x10 : 0) |
                 (can.HasProfile(0x0012) ? 0x20 : 0));
}

// The caller passes kCapabilitiesSize zeroed bytes: bytes 7, 10, 11, 16 and 17 are not written
// here and must read as zero. The last field ends at byte 21, the end of the page.
void CapabilitiesPage(MmcSimDrive& drive, UInt8* page) {
    const MmcSimDrive::State& state = drive.GetState();
    page[0] = kCapabilitiesPage;
    page[1] = kCapabilitiesSize - 2;
    page[2] = ReadBits(state.capabilities);
    page[3] = WriteBits(state.capabilities);
    page[4] = 0x71; // audio play, mode 2 form 1 and 2, multi-session
    page[5] = 0x03; // CD-DA commands, accurate stream
    page[6] = UInt8(0x29 | (state.removalPrevented ? 0x02 : 0)); // tray, eject, lock
    UInt16 max = MmcSimMaxWriteRate(state);
    WriteBE16(page + 8, max); // kB/s
    WriteBE16(page + 12, UInt16(kMmcSimBufferBytes / 1024));
    WriteBE16(page + 14, MmcSimCurrentReadRate(state));
    WriteBE16(page + 18, max);
    WriteBE16(page + 20, MmcSimCurrentWriteRate(state));
}

// One page as the page control asks for it; empty for an unknown page.
std::vector<UInt8> Page(MmcSimDrive& drive, UInt8 code, int control) {
    std::vector<UInt8> page;
    if (code == kWriteParametersPage) {
        MmcSimDrive::State& state = drive.GetState();
        // Each page control starts from the stored page, and the changeable mask is laid over it
        // from byte 2 on, so the page code and length stay in front.
        page.assign(state.writeParameters, state.writeParameters + kMmcSimWriteParametersSize);
        if (control == kChangeable)
            std::fill(page.begin() + 2, page.end(), 0xFF);
        else if (control == kDefault)
            MmcSimDefaultWriteParameters(page.data());
    } else if (code == kCapabilitiesPage) {
        page.assign(kCapabilitiesSize, 0);
        CapabilitiesPage(drive, page.data());
        // Nothing on this page can be changed, which agrees with ModeSelect refusing it.
        if (control == kChangeable) std::fill(page.begin() + 2, page.end(), 0);
    }
    return page;
}

void ModeSense(MmcSimDrive& drive, MmcSimCommand& command, bool tenByte) {
    const UInt8* cdb = command.CDB();
    bool dbd = cdb[1] & 0x08;
    int control = cdb[2] >> 6;
    UInt8 code = cdb[2] & 0x3F;
    // Saved values are refused before the page code is looked at, so an unknown page asked for
    // this way gets this sense too.
    if (control == kSaved) {
        command.Fail(kSenseSavingNotSupported);
        return;
    }
    std::vector<UInt8> pages;
    // Code 0x3F collects both pages in this order, a known code picks one, and any other leaves
    // the list empty and fails below.
    for (UInt8 wanted : {kWriteParametersPage, kCapabilitiesPage})
        if (code == wanted || code == kAllPages) {
            std::vector<UInt8> page = Page(drive, wanted, control);
            pages.insert(pages.end(), page.begin(), page.end());
        }
    if (pages.empty()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    std::size_t headerSize = tenByte ? 8 : 4;
    std::size_t descriptorSize = dbd ? 0 : kBlockDescriptorSize;
    std::vector<UInt8> reply(headerSize + descriptorSize, 0);
    std::size_t total = reply.size() + pages.size();
    // The length field does not count itself, and it is two bytes wide in one form and one in the
    // other. For page 0x2A with a block descriptor the long form has 8 + 8 + 22 = 38 bytes and
    // reports 36; the short form has 4 + 8 + 22 = 34 and reports 33.
    if (tenByte) {
        WriteBE16(reply.data(), UInt16(total - 2));
        WriteBE16(reply.data() + 6, UInt16(descriptorSize));
    } else {
        reply[0] = UInt8(total - 1);
        reply[3] = UInt8(descriptorSize);
    }
    if (descriptorSize) WriteBE32(reply.data() + headerSize + 4, 2048); // block length (low three bytes)
    reply.insert(reply.end(), pages.begin(), pages.end());
    // The allocation length plays no part in the length field set above, so a host that asks for
    // the header alone still learns the full size.
    UInt16 allocation = tenByte ? ReadBE16(cdb + 7) : cdb[4];
    command.Reply(reply.data(), reply.size(), allocation);
}

enum WriteType : UInt8 { kPacket = 0, kTrackAtOnce = 1, kSessionAtOnce = 2, kRaw = 3, kLayerJump = 4 };
constexpr UInt8 kReservedMultiSession = 2;

// A page the drive can write with: a known write type and data block type,
// and on a track written at once a block type that suits the track mode
// (raw blocks for audio, a data form for data).
constexpr UInt8 kHighQualityAudio = 8;

bool ValidWriteParameters(const MmcSimCapabilities& can, const UInt8* page, std::size_t size) {
    // The size counts the two leading bytes, and byte 4 is the last one read here.
    if (size < 5) return false;
    UInt8 writeType = page[2] & 0x0F;
    UInt8 blockType = page[4] & 0x0F;
    bool data = page[3] & 0x04;
    bool rawBlock = blockType >= kMmcSimRawPQ && blockType <= kMmcSimRawPWInterleaved;
    bool knownBlock = blockType == kMmcSimRaw2352 || rawBlock ||
                      (blockType >= kMmcSimMode1 && blockType <= kMmcSimMode2Mixed);
    // High quality audio lies outside the run of types up to kLayerJump, so it is known only on a
    // drive that has it.
    bool knownType = writeType <= kLayerJump || (writeType == kHighQualityAudio && can.highQualityAudio);
    if (!knownType || !knownBlock || (page[3] >> 6) == kReservedMultiSession) return false;
    if ((writeType == kSessionAtOnce || writeType == kHighQualityAudio) && !can.sessionAtOnce) return false;
    // Raw blocks carry the host's sub-channel: only a raw write sends them.
    if (rawBlock != (writeType == kRaw)) return false;
    // The data bit must agree with the block type: with it set kMmcSimRaw2352 is refused, and with
    // it clear only kMmcSimRaw2352 passes. Other write types skip this test.
    return writeType != kTrackAtOnce || data == (blockType != kMmcSimRaw2352);
}

void StoreWriteParameters(MmcSimDrive& drive, const UInt8* page, std::size_t size) {
    UInt8* stored = drive.GetState().writeParameters;
    // The subtraction cannot go below zero because ValidWriteParameters has refused sizes under 5.
    // A longer page is cut to the stored size, and a shorter one leaves the rest of the stored
    // bytes as they were.
    std::size_t copy = std::min<std::size_t>(size, kMmcSimWriteParametersSize) - 2;
    std::copy(page + 2, page + 2 + copy, stored + 2);
    // On such a drive the block type is replaced as it is stored, so a later MODE SENSE shows
    // kMmcSimMode2Mixed instead of the value sent. The upper four bits are kept.
    if ((stored[4] & 0x0F) == kMmcSimMode2Form1Subheader && drive.GetState().capabilities.subheaderBlocksAs13)
        stored[4] = UInt8((stored[4] & 0xF0) | kMmcSimMode2Mixed);
}

void ModeSelect(MmcSimDrive& drive, MmcSimCommand& command, bool tenByte) {
    const UInt8* cdb = command.CDB();
    UInt16 length = tenByte ? ReadBE16(cdb + 7) : cdb[4];
    // An empty parameter list is no error and changes nothing.
    if (length == 0) return;
    const UInt8* data = command.Sent();
    std::size_t headerSize = tenByte ? 8 : 4;
    // This must come before the descriptor length is read, since that field lies inside the
    // header.
    if (!data || command.BufferLength() < length || length < headerSize) {
        command.Fail(kSenseParameterLength);
        return;
    }
    std::size_t descriptors = tenByte ? ReadBE16(data + 6) : data[3];
    // Block descriptors are stepped over without being read.
    std::size_t at = headerSize + descriptors;
    // Two bytes must be left for the page code and length, and the test below then makes sure the
    // whole page lies within the list. For a page at 8 with length byte 0x32, size is 52 and the
    // list must be at least 60 bytes long.
    while (at + 2 <= length) {
        // The top two bits are not part of the code and are ignored.
        UInt8 code = data[at] & 0x3F;
        std::size_t size = 2 + std::size_t(data[at + 1]);
        if (at + size > length) {
            command.Fail(kSenseParameterLength);
            return;
        }
        if (code != kWriteParametersPage ||
            !ValidWriteParameters(drive.GetState().capabilities, data + at, size)) {
            command.Fail(kSenseInvalidFieldInParameters);
            return;
        }
        StoreWriteParameters(drive, data + at, size);
        at += size;
    }
}

// The table's handlers get only the drive and the command, so each form has a wrapper that fixes
// the header size and CDB layout.
void ModeSense6(MmcSimDrive& drive, MmcSimCommand& command) {
    ModeSense(drive, command, false);
}
void ModeSense10(MmcSimDrive& drive, MmcSimCommand& command) {
    ModeSense(drive, command, true);
}
void ModeSelect6(MmcSimDrive& drive, MmcSimCommand& command) {
    ModeSelect(drive, command, false);
}
void ModeSelect10(MmcSimDrive& drive, MmcSimCommand& command) {
    ModeSelect(drive, command, true);
}

} // namespace

void RegisterModeCommands(MmcSimCommandTable& table) {
    table.Set(0x1A, ModeSense6);
    table.Set(0x5A, ModeSense10);
    table.Set(0x15, ModeSelect6);
    table.Set(0x55, ModeSelect10);
}
