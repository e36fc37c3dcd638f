// READ CD: the user data of data sectors, or whole 2352-byte sectors as the
// disc carries them (audio sectors are always whole). Sub-channel data and
// the other header and error fields are not offered.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimRawSector.h"

#include <cstring>
#include <vector>

namespace {

constexpr UInt32 kUserDataSize = 2048;
constexpr UInt8 kUserDataFlags = 0x10, kWholeSectorFlags = 0xF8;

// One sector in the form the flags ask for; false with the sense set.
bool ReadSector(const MmcSimDisc& disc, const MmcSimTrack& track, UInt32 block, UInt8 flags, UInt8* out,
                MmcSimCommand& command) {
    std::vector<UInt8> written(kMmcSimRawSectorSize, 0);
    UInt8 blockType = disc.IsCD() ? track.blockType : UInt8(kMmcSimMode1);
    UInt32 size = MmcSimBlockSize(blockType);
    if (!disc.ReadBlocks(block, 1, size, written.data())) {
        command.Fail(kSenseUnrecoveredRead);
        return false;
    }
    if (track.audio || flags == kWholeSectorFlags) {
        if (!MmcSimMakeRawSector(blockType, written.data(), block, out)) {
            command.Fail(kSenseIllegalModeForTrack);
            return false;
        }
        return true;
    }
    int at = MmcSimUserDataOffset(blockType, written.data());
    if (at < 0) {
        command.Fail(kSenseIllegalModeForTrack);
        return false;
    }
    std::memcpy(out, written.data() + at, kUserDataSize);
    return true;
}

void ReadCD(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    UInt32 first = ReadBE32(cdb + 2);
    UInt32 count = (UInt32(cdb[6]) << 16) | (UInt32(cdb[7]) << 8) | cdb[8];
    UInt8 flags = cdb[9];
    if ((flags != kUserDataFlags && flags != kWholeSectorFlags) || cdb[10] != 0) {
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
        const MmcSimTrack* track = disc.TrackAt(block);
        if (!track) {
            command.Fail(kSenseBlockOutOfRange);
            return;
        }
        UInt32 size = track->audio || flags == kWholeSectorFlags ? kMmcSimRawSectorSize : kUserDataSize;
        std::size_t at = data.size();
        data.resize(at + size);
        if (!ReadSector(disc, *track, block, flags, data.data() + at, command)) return;
    }
    command.Reply(data.data(), data.size(), data.size());
}

} // namespace

void RegisterReadCDCommand(MmcSimCommandTable& table) {
    table.Set(0xBE, ReadCD);
}
