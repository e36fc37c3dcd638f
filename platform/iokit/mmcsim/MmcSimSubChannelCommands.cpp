// READ SUB-CHANNEL: the media catalogue number (format 2) and a track's ISRC
// (format 3), as written; the current position (format 1) reads as stopped
// at the disc's start.
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <cstring>

namespace {

enum : UInt8 { kCurrentPosition = 1, kCatalogNumber = 2, kTrackISRC = 3 };
constexpr UInt8 kNoAudioStatus = 0x15;

// Track numbers are searched across the sessions in order; null means that none matches.
const MmcSimTrack* FindTrack(const MmcSimDisc& disc, int number) {
    for (const MmcSimSession& session : disc.Sessions())
        for (const MmcSimTrack& track : session.tracks)
            if (track.number == number) return &track;
    return nullptr;
}

void ReadSubChannel(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const UInt8* cdb = command.CDB();
    UInt16 allocation = UInt16(cdb[7] << 8 | cdb[8]);
    UInt8 reply[24] = {0, kNoAudioStatus};
    // Without the sub-Q bit only the header comes.
    if (!(cdb[2] & 0x40)) return command.Reply(reply, 4, allocation);
    const MmcSimDisc& disc = drive.GetState().disc;
    UInt8 format = cdb[3];
    reply[4] = format;
    if (format == kCurrentPosition) {
        // The length leaves out the 4-byte header, so 12 goes with a 16-byte reply and 20 with a
        // 24-byte one. The position fields stay zero.
        reply[3] = 12;
        return command.Reply(reply, 16, allocation);
    }
    reply[3] = 20;
    if (format == kCatalogNumber) {
        // Without a 13-digit number the reply keeps its full length, but the valid bit in byte 8
        // stays clear.
        if (disc.IsCD() && disc.Catalog().size() == 13) {
            reply[8] = 0x80;
            std::memcpy(reply + 9, disc.Catalog().data(), 13);
        }
        return command.Reply(reply, 24, allocation);
    }
    if (format == kTrackISRC) {
        const MmcSimTrack* track = disc.IsCD() ? FindTrack(disc, cdb[6]) : nullptr;
        // A CD refuses a track number it does not have, while another medium gets a reply without
        // an ISRC.
        if (!track && disc.IsCD()) return command.Fail(kSenseInvalidFieldInCDB);
        reply[6] = cdb[6];
        if (track) {
            // Control goes in the high four bits and 3, the Q mode that carries an ISRC, in the
            // low four.
            reply[5] = UInt8(track->control << 4 | 3);
            if (track->isrc.size() == 12) {
                reply[8] = 0x80;
                std::memcpy(reply + 9, track->isrc.data(), 12);
            }
        }
        return command.Reply(reply, 24, allocation);
    }
    // Reached for an unknown format when the sub-Q bit is set; with the bit clear, the header has
    // already been returned.
    command.Fail(kSenseInvalidFieldInCDB);
}

} // namespace

void RegisterSubChannelCommands(MmcSimCommandTable& table) {
    table.Set(0x42, ReadSubChannel);
}
