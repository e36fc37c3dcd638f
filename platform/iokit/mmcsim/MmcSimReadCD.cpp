// READ CD: the user data of data sectors, with or without the mode 2
// subheader (all 2336 bytes of a mode 2 sector when the host expects mode 2),
// or whole 2352-byte sectors as the disc carries them (audio sectors are
// always whole), these with the raw P-W sub-channel when asked. The other
// header and error field selections are not offered.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimRawSector.h"
#include "iokit/mmcsim/MmcSimSubChannel.h"

#include <vector>

namespace {

constexpr UInt32 kUserDataSize = 2048;
constexpr UInt8 kUserDataFlags = 0x10, kSubheaderFlags = 0x50, kWholeSectorFlags = 0xF8;
constexpr UInt32 kSyncAndHeaderSize = 16, kSubheaderSize = 8, kForm2DataSize = 2324;
constexpr UInt8 kForm2Bit = 0x20;
constexpr UInt8 kExpectMode2 = 3;
constexpr UInt32 kMode2DataSize = 2336;

// A mode 2 sector's subheader and user data; a mode 1 sector has no
// subheader, so only its user data comes.
bool AppendSubheaderAndData(UInt8 blockType, const UInt8* written, UInt32 block, std::vector<UInt8>& data) {
    UInt8 raw[kMmcSimRawSectorSize];
    if (!MmcSimMakeRawSector(blockType, written, block, raw)) return false;
    const UInt8* from = raw + kSyncAndHeaderSize;
    UInt32 size = kUserDataSize;
    if (raw[15] == 2) size = kSubheaderSize + (raw[18] & kForm2Bit ? kForm2DataSize : kUserDataSize);
    else if (raw[15] != 1) return false;
    data.insert(data.end(), from, from + size);
    return true;
}

// One sector in the form the flags ask for, put after `data`; false with the
// sense set.
bool ReadSector(const MmcSimDisc& disc, const MmcSimTrack& track, UInt32 block, UInt8 flags, UInt8 expected,
                std::vector<UInt8>& data, MmcSimCommand& command) {
    std::vector<UInt8> written(kMmcSimRawSectorSize, 0);
    UInt8 blockType = disc.IsCD() ? track.blockType : UInt8(kMmcSimMode1);
    UInt32 size = MmcSimBlockSize(blockType);
    if (!disc.ReadBlocks(block, 1, size, written.data())) {
        command.Fail(kSenseUnrecoveredRead);
        return false;
    }
    bool done;
    if (expected == kExpectMode2 && track.audio) {
        done = false;
    } else if (track.audio || flags == kWholeSectorFlags) {
        data.resize(data.size() + kMmcSimRawSectorSize);
        done = MmcSimMakeRawSector(blockType, written.data(), block, data.data() + data.size() - kMmcSimRawSectorSize);
    } else if (expected == kExpectMode2) {
        UInt8 raw[kMmcSimRawSectorSize];
        done = MmcSimMakeRawSector(blockType, written.data(), block, raw) && raw[15] == 2;
        if (done) data.insert(data.end(), raw + kSyncAndHeaderSize, raw + kSyncAndHeaderSize + kMode2DataSize);
    } else if (flags == kSubheaderFlags) {
        done = AppendSubheaderAndData(blockType, written.data(), block, data);
    } else {
        int at = MmcSimUserDataOffset(blockType, written.data());
        done = at >= 0;
        if (done) data.insert(data.end(), written.begin() + at, written.begin() + at + kUserDataSize);
    }
    if (!done) command.Fail(kSenseIllegalModeForTrack);
    return done;
}

void ReadCD(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    UInt32 first = ReadBE32(cdb + 2);
    UInt32 count = (UInt32(cdb[6]) << 16) | (UInt32(cdb[7]) << 8) | cdb[8];
    UInt8 flags = cdb[9];
    UInt8 expected = (cdb[1] >> 2) & 7;
    bool rawSubChannel = cdb[10] == 1;
    if ((flags != kUserDataFlags && flags != kSubheaderFlags && flags != kWholeSectorFlags) ||
        (cdb[10] != 0 && !(rawSubChannel && flags == kWholeSectorFlags))) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    if (count == 0) return;
    const MmcSimDisc& disc = drive.GetState().disc;
    if (drive.Faults().IsUnreadable(first, count)) {
        command.Fail(kSenseUnrecoveredRead);
        return;
    }
    std::vector<UInt8> data;
    for (UInt32 block = first; block - first < count; ++block) {
        const MmcSimTrack* track = disc.TrackReadAt(block);
        if (!track) {
            command.Fail(kSenseBlockOutOfRange);
            return;
        }
        if (!ReadSector(disc, *track, block, flags, expected, data, command)) return;
        if (rawSubChannel) {
            data.resize(data.size() + kMmcSimSubChannelSize);
            MmcSimMakeSubChannel(*track, block, data.data() + data.size() - kMmcSimSubChannelSize);
        }
    }
    command.Reply(data.data(), data.size(), data.size());
}

} // namespace

void RegisterReadCDCommand(MmcSimCommandTable& table) {
    table.Set(0xBE, ReadCD);
}
