// Speeds and the write buffer: SET CD SPEED, GET PERFORMANCE (performance
// and write speed descriptors) and READ BUFFER CAPACITY.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimSpeeds.h"

#include <vector>

namespace {

constexpr int kDescriptorSize = 16;
constexpr int kPerformanceHeaderSize = 8;
enum PerformanceType : UInt8 { kPerformance = 0x00, kWriteSpeeds = 0x03 };

void SetCDSpeed(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    const UInt8* cdb = command.CDB();
    UInt16 read = ReadBE16(cdb + 2);
    UInt16 write = ReadBE16(cdb + 4);
    // The buffer is drained while the old speeds are still in the state; after the assignments
    // below it would be drained under the new ones.
    drive.DrainBuffer();
    // A read speed at or above the write maximum is stored as 0, so 0xFFFF always ends up as 0.
    state.readSpeed = read >= MmcSimMaxWriteRate(state) ? 0 : read;
    state.writeSpeed = MmcSimChooseWriteRate(state, write);
}

UInt32 MediumEnd(const MmcSimDrive::State& state) {
    UInt32 capacity = state.disc.Capacity();
    // Capacity is a count, so 360000 blocks end at 359999. The test for 0 keeps an empty disc from
    // wrapping to 0xFFFFFFFF.
    return capacity ? capacity - 1 : 0;
}

// Nominal performance: the current speed from the first block to the last.
void AddPerformance(const MmcSimDrive::State& state, std::vector<UInt8>& reply) {
    // Bytes 0 to 3 stay zero as the first block, and the same rate at both ends describes a flat
    // curve.
    UInt8 entry[kDescriptorSize] = {};
    UInt32 rate = MmcSimCurrentWriteRate(state);
    WriteBE32(entry + 4, rate);
    WriteBE32(entry + 8, MediumEnd(state));
    WriteBE32(entry + 12, rate);
    reply.insert(reply.end(), entry, entry + sizeof entry);
}

void AddWriteSpeeds(const MmcSimDrive::State& state, std::vector<UInt8>& reply, UInt16 most) {
    bool dvd = !state.disc.IsCD();
    std::vector<UInt16> speeds = MmcSimWriteSpeeds(state);
    for (std::size_t i = 0; i < speeds.size() && i < most; ++i) {
        UInt8 entry[kDescriptorSize] = {};
        entry[0] = 0x04; // RDD: the drive's default rotation control
        WriteBE32(entry + 4, MediumEnd(state));
        // Each descriptor repeats the first speed of the list here; only the field after it
        // changes from one to the next.
        WriteBE32(entry + 8, MmcSimSpeedRate(speeds.front(), dvd));
        WriteBE32(entry + 12, MmcSimSpeedRate(speeds[i], dvd));
        reply.insert(reply.end(), entry, entry + sizeof entry);
    }
}

void GetPerformance(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    // This comes before the ready check, so a drive without mmc3 refuses the opcode whether or not
    // it is ready.
    if (!state.capabilities.mmc3) {
        command.Fail(kSenseInvalidOpcode);
        return;
    }
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    // The CDB limits the number of descriptors, not bytes. With 0 only the eight-byte header goes
    // back.
    UInt16 most = ReadBE16(cdb + 8);
    std::vector<UInt8> reply(kPerformanceHeaderSize, 0);
    if (cdb[10] == kPerformance) {
        reply[4] = UInt8(cdb[1] & 0x04 ? 0x02 : 0); // the write bit as asked
        if (most) AddPerformance(state, reply);
    } else if (cdb[10] == kWriteSpeeds) {
        AddWriteSpeeds(state, reply, most);
    } else {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    // The length leaves out its own four bytes: two descriptors make 8 + 32 = 40 bytes and a value
    // of 36.
    WriteBE32(reply.data(), UInt32(reply.size() - 4));
    command.Reply(reply.data(), reply.size(), reply.size());
}

void ReadBufferCapacity(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    // The drain has to come before the fill is read, or the free space would be that of an earlier
    // moment.
    drive.DrainBuffer();
    UInt32 blank = UInt32(kMmcSimBufferBytes - state.bufferFill);
    UInt8 reply[12] = {};
    WriteBE16(reply, sizeof reply - 2);
    if (command.CDB()[1] & 0x01) {
        // Block form: the free space in 2048-byte blocks.
        reply[3] = 0x01;
        // Only whole blocks count, so 5000 free bytes give 2. Bytes 4 to 7 stay zero in this form.
        WriteBE32(reply + 8, blank / 2048);
    } else {
        WriteBE32(reply + 4, kMmcSimBufferBytes);
        WriteBE32(reply + 8, blank);
    }
    command.Reply(reply, sizeof reply, ReadBE16(command.CDB() + 7));
}

} // namespace

void RegisterPerformanceCommands(MmcSimCommandTable& table) {
    table.Set(0xBB, SetCDSpeed);
    table.Set(0xAC, GetPerformance);
    table.Set(0x5C, ReadBufferCapacity);
}
