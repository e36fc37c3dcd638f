// Capacity and block transfers: READ CAPACITY, READ(10), WRITE(10).
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UInt32 kUserDataSize = 2048;

// The reply holds the address of the last block, not the number of blocks: an end of 1000 is sent
// as 999. An end of 0 is sent as 0, since subtracting would wrap around.
void ReadCapacity(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const MmcSimDisc& disc = drive.GetState().disc;
    // A DVD-RAM is formatted over its whole capacity, written or not.
    UInt32 end = disc.Medium() == MmcSimMedium::DVDRAM ? disc.Capacity() : disc.RecordedEnd();
    UInt8 data[8];
    WriteBE32(data, end ? end - 1 : 0);
    WriteBE32(data + 4, kUserDataSize);
    command.Reply(data, sizeof data, sizeof data);
}

// Every block must lie in a recorded data track.
bool CheckReadable(const MmcSimDisc& disc, UInt32 first, UInt32 count, MmcSimCommand& command) {
    // The loop goes track by track, not block by block. The unsigned difference from first ends it
    // once block has passed the range.
    for (UInt32 block = first; block - first < count; ++block) {
        const MmcSimTrack* track = disc.TrackAt(block);
        if (!track) {
            command.Fail(kSenseBlockOutOfRange);
            return false;
        }
        if (track->audio || MmcSimBlockSize(track->blockType) != kUserDataSize) {
            command.Fail(kSenseIllegalModeForTrack);
            return false;
        }
        // Jumps to the track's last block, and the loop's increment then enters the next one: a
        // track at 0 with length 300 sets 299, and block 300 is looked up next.
        block = track->start + track->length - 1;
    }
    return true;
}

void Read10(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    UInt32 first = ReadBE32(cdb + 2);
    UInt32 count = ReadBE16(cdb + 7);
    // A count of zero is a valid request that moves no data and succeeds.
    if (count == 0) return;
    MmcSimDisc& disc = drive.GetState().disc;
    // A DVD-RAM is formatted whole: blocks never written read as zeros.
    bool formatted = disc.Medium() == MmcSimMedium::DVDRAM && UInt64(first) + count <= disc.Capacity();
    if (UInt64(first) + count > 0xFFFFFFFFu || (!formatted && !CheckReadable(disc, first, count, command))) return;
    if (drive.Faults().IsUnreadable(first, count)) {
        command.Fail(kSenseUnrecoveredRead);
        return;
    }
    std::vector<UInt8> data(std::size_t(count) * kUserDataSize);
    // On a formatted disc only the part before the recorded end is read, and the rest keeps the
    // vector's zeros: with an end of 100, a read of 20 blocks from 90 fetches 10 and leaves 10 as
    // zeros.
    UInt32 recorded = formatted ? std::min(count, disc.RecordedEnd() > first ? disc.RecordedEnd() - first : 0) : count;
    if (recorded && !disc.ReadBlocks(first, recorded, kUserDataSize, data.data())) {
        command.Fail(kSenseUnrecoveredRead);
        return;
    }
    command.Reply(data.data(), data.size(), data.size());
}

// On a CD the low four bits of byte 4 of the write parameters choose the block type, and with it
// the bytes the host sends per block.
UInt32 WriteBlockSize(MmcSimDrive& drive) {
    MmcSimDrive::State& state = drive.GetState();
    return state.disc.IsCD() ? MmcSimBlockSize(state.writeParameters[4] & 0x0F) : kUserDataSize;
}

constexpr UInt8 kTestWriteBit = 0x10;

// Where a write-once medium takes the next block, checked for this write.
bool AtWritableAddress(const MmcSimDrive::State& state, UInt32 first, UInt8 control) {
    const MmcSimDisc& disc = state.disc;
    if (disc.IsRandomWritable()) return true;
    if (!disc.IsAppendable()) return false;
    // Bit 2 of the control nibble marks a data track on a CD, so the argument is true for audio.
    UInt32 next = disc.NextWritable(!(control & 0x04));
    // A test write records nothing, so the drive's address never moves on;
    // every block from there on is taken.
    if (state.disc.IsCD() && (state.writeParameters[2] & kTestWriteBit)) return first >= next;
    return first == next;
}

void Write10(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    // The disc-at-once path gets the first look; when it returns true it has dealt with the
    // command, and nothing below may touch it.
    if (MmcSimWriteAtOnce(drive, command)) return;
    MmcSimDrive::State& state = drive.GetState();
    MmcSimDisc& disc = state.disc;
    if (!disc.IsWritable()) {
        command.Fail(kSenseWriteProtected);
        return;
    }
    const UInt8* cdb = command.CDB();
    UInt32 first = ReadBE32(cdb + 2);
    UInt32 count = ReadBE16(cdb + 7);
    if (count == 0) return;
    UInt32 size = WriteBlockSize(drive);
    // The host must supply every byte before anything is recorded: 16 blocks of 2048 need a buffer
    // of at least 32,768 bytes. The 64-bit product cannot overflow.
    if (!command.Sent() || command.BufferLength() < UInt64(count) * size) {
        command.Fail(kSenseParameterLength);
        return;
    }
    // Other media have no such write parameters here and always record as data, with mode 1 as
    // block type.
    UInt8 control = disc.IsCD() ? UInt8(state.writeParameters[3] & 0x0F) : UInt8(0x04);
    if (UInt64(first) + count > disc.Capacity() || !AtWritableAddress(state, first, control)) {
        command.Fail(kSenseBlockOutOfRange);
        return;
    }
    bool test = disc.IsCD() && (state.writeParameters[2] & kTestWriteBit);
    UInt8 blockType = disc.IsCD() ? UInt8(state.writeParameters[4] & 0x0F) : UInt8(kMmcSimMode1);
    // A test write passes all the checks above and still fills the buffer below, but leaves the
    // disc as it was.
    if (!test && !disc.WriteBlocks(first, count, size, command.Sent(), blockType, control)) {
        command.Fail(kSenseWriteError);
        return;
    }
    // The data waits in the buffer until the drive has written it.
    drive.DrainBuffer();
    // Draining comes first, so the new bytes add to what is left, and the sum is capped at the
    // buffer's size.
    state.bufferFill = std::min<UInt64>(state.bufferFill + UInt64(count) * size, kMmcSimBufferBytes);
    command.SetRealized(UInt64(count) * size);
}

} // namespace

void RegisterBlockCommands(MmcSimCommandTable& table) {
    table.Set(0x25, ReadCapacity);
    table.Set(0x28, Read10);
    table.Set(0x2A, Write10);
}
