// Events and features: GET EVENT STATUS NOTIFICATION (media class, polled)
// and GET CONFIGURATION with the basic features.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <vector>

namespace {

constexpr UInt8 kMediaClassBit = 0x10;
constexpr UInt8 kMediaClass = 0x04;
constexpr UInt8 kNoEventAvailable = 0x80;

// Profiles this drive claims, in the order the profile list gives them.
constexpr UInt16 kProfiles[] = {0x0012, 0x001A, 0x001B, 0x0014, 0x0011, 0x0010, 0x000A, 0x0009, 0x0008};

void GetEventStatus(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    if (!(cdb[1] & 0x01)) {
        command.Fail(kSenseInvalidFieldInCDB); // only polled operation
        return;
    }
    UInt16 allocation = ReadBE16(cdb + 7);
    UInt8 reply[8] = {};
    reply[3] = kMediaClassBit;
    if (!(cdb[4] & kMediaClassBit)) {
        reply[2] = kNoEventAvailable;
        command.Reply(reply, 4, allocation);
        return;
    }
    MmcSimDrive::State& state = drive.GetState();
    WriteBE16(reply, 6);
    reply[2] = kMediaClass;
    reply[4] = state.mediaEvent;
    reply[5] = UInt8((state.trayOpen ? 0x01 : 0) | (state.disc.Medium() != MmcSimMedium::None ? 0x02 : 0));
    state.mediaEvent = 0;
    command.Reply(reply, sizeof reply, allocation);
}

void AddFeature(std::vector<UInt8>& out, UInt16 code, UInt8 version, bool persistent, bool current,
                const std::vector<UInt8>& body) {
    std::size_t at = out.size();
    out.resize(at + 4, 0);
    WriteBE16(out.data() + at, code);
    out[at + 2] = UInt8((version << 2) | (persistent ? 0x02 : 0) | (current ? 0x01 : 0));
    out[at + 3] = UInt8(body.size());
    out.insert(out.end(), body.begin(), body.end());
}

struct Feature {
    UInt16 code;
    bool current;
    std::vector<UInt8> body;
    UInt8 version;
    bool persistent;
};

std::vector<Feature> Features(MmcSimDrive& drive) {
    MmcSimDrive::State& state = drive.GetState();
    bool medium = !state.trayOpen && state.disc.Medium() != MmcSimMedium::None;
    UInt16 current = medium ? state.disc.Profile() : 0;
    std::vector<UInt8> profiles;
    for (UInt16 profile : kProfiles) {
        UInt8 entry[4] = {UInt8(profile >> 8), UInt8(profile), UInt8(profile == current ? 1 : 0), 0};
        profiles.insert(profiles.end(), entry, entry + 4);
    }
    std::vector<UInt8> core(8, 0);
    WriteBE32(core.data(), 1);                   // SCSI family
    std::vector<UInt8> removable{0x29, 0, 0, 0}; // tray, eject, lock
    if (state.removalPrevented) removable[0] |= 0x04;
    std::vector<UInt8> random(8, 0);
    WriteBE32(random.data(), 2048);
    WriteBE16(random.data() + 4, state.disc.IsCD() ? 1 : 16);
    return {
        {0x0000, true, profiles, 0, true},
        {0x0001, true, core, 0, true},
        {0x0003, true, removable, 0, true},
        {0x0010, medium, random, 0, false},
        {0x001E, medium && state.disc.IsCD(), {}, 1, false},
        {0x001F, medium && !state.disc.IsCD(), {}, 0, false},
    };
}

void GetConfiguration(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    UInt8 requestType = cdb[1] & 0x03;
    UInt16 start = ReadBE16(cdb + 2);
    if (requestType == 3) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    MmcSimDrive::State& state = drive.GetState();
    bool medium = !state.trayOpen && state.disc.Medium() != MmcSimMedium::None;
    std::vector<UInt8> reply(8, 0);
    WriteBE16(reply.data() + 6, medium ? state.disc.Profile() : 0);
    for (const Feature& feature : Features(drive)) {
        bool wanted = requestType == 2 ? feature.code == start
                                       : feature.code >= start && (requestType == 0 || feature.current);
        if (wanted)
            AddFeature(reply, feature.code, feature.version, feature.persistent, feature.current,
                       feature.body);
    }
    WriteBE32(reply.data(), UInt32(reply.size() - 4));
    command.Reply(reply.data(), reply.size(), ReadBE16(cdb + 7));
}

} // namespace

void RegisterEventCommands(MmcSimCommandTable& table) {
    table.Set(0x4A, GetEventStatus);
    table.Set(0x46, GetConfiguration);
}
