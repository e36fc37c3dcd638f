// Events: GET EVENT STATUS NOTIFICATION (media class, polled).
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <vector>

namespace {

constexpr UInt8 kMediaClassBit = 0x10;
constexpr UInt8 kMediaClass = 0x04;
constexpr UInt8 kNoEventAvailable = 0x80;

// Only byte 4 of the CDB says which event classes are wanted, and of those only the media class is
// answered.
void GetEventStatus(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    if (!(cdb[1] & 0x01)) {
        command.Fail(kSenseInvalidFieldInCDB); // only polled operation
        return;
    }
    UInt16 allocation = ReadBE16(cdb + 7);
    UInt8 reply[8] = {};
    reply[3] = kMediaClassBit;
    // Without the media class in the request only the four-byte header goes back, and a pending
    // event stays for a later poll.
    if (!(cdb[4] & kMediaClassBit)) {
        reply[2] = kNoEventAvailable;
        command.Reply(reply, 4, allocation);
        return;
    }
    MmcSimDrive::State& state = drive.GetState();
    // The length leaves out its own two bytes: 8 - 2 = 6.
    WriteBE16(reply, 6);
    reply[2] = kMediaClass;
    reply[4] = state.mediaEvent;
    reply[5] = UInt8((state.trayOpen ? 0x01 : 0) | (state.disc.Medium() != MmcSimMedium::None ? 0x02 : 0));
    // Reporting uses the event up, whatever the allocation length, while the tray and medium bits
    // are worked out anew on each poll.
    state.mediaEvent = 0;
    command.Reply(reply, sizeof reply, allocation);
}

} // namespace

void RegisterEventCommands(MmcSimCommandTable& table) {
    table.Set(0x4A, GetEventStatus);
}
