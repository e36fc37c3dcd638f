// A CD written at once. Session at once: SEND CUE SHEET describes the disc,
// then WRITE(10) takes the lead-in's CD-Text as 96-byte R-W blocks (when the
// sheet's lead-in asks for them) and every block from -150 on. Raw: every
// block from the start of the lead-in through the lead-out, each with the
// sub-channel the host made, from whose lead-in Q the disc's table of
// contents is read back. SYNCHRONIZE CACHE ends the write and records the
// session; READ TOC then answers from it.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <algorithm>
#include <map>
#include <string>

namespace {

constexpr UInt8 kSessionAtOnce = 2;
constexpr UInt8 kRaw = 3;
constexpr UInt8 kHighQualityAudio = 8;
// MSF 00:00:00 as a block address. The 150 blocks from here to address 0 are written by the host
// but have no place in the medium file.
constexpr SInt64 kProgramStart = -150;
constexpr UInt32 kAudioBlock = 2352;
constexpr UInt32 kTextBlock = 96;
constexpr UInt8 kLeadInWithText = 0x41;
constexpr UInt8 kLeadOutTrack = 0xAA;

UInt8 WriteType(const MmcSimDrive::State& state) { return state.writeParameters[2] & 0x0F; }
bool AtOnce(UInt8 type) { return type == kSessionAtOnce || type == kRaw || type == kHighQualityAudio; }

// A binary MSF address as a block address (the lead-in from minute 90).
SInt64 BlockOf(const UInt8* msf) {
    SInt64 frames = SInt64(msf[0]) * 4500 + msf[1] * 75 + msf[2];
    // Minutes from 90 up lie before the program area, so a whole 100 minutes (450000 frames) comes
    // off. 97:26:66 is 438516 frames, which gives -11484 and, less 150, block -11634, the value of
    // kMmcSimAtipLeadInStart. 00:02:00 gives 0.
    if (msf[0] >= 90) frames -= 450000;
    return frames - 150;
}

UInt8 FromBCD(UInt8 bcd) { return UInt8((bcd >> 4) * 10 + (bcd & 0x0F)); }

SInt64 BlockOfBCD(const UInt8* bcd) {
    UInt8 msf[3] = {FromBCD(bcd[0]), FromBCD(bcd[1]), FromBCD(bcd[2])};
    return BlockOf(msf);
}

// Both the first address a write must use and the numbering of the kept sub-channel in FinishRaw
// come from here, so the two have to go on sharing it.
SInt64 LeadInStart(const MmcSimDisc& disc) {
    (void)disc;
    return kMmcSimAtipLeadInStart;
}

bool LeadInCarriesText(const std::vector<UInt8>& sheet) {
    // The lead-in is the entry with ADR 1 and track number 0. The first such entry decides, by its
    // data form in byte 3.
    for (std::size_t at = 0; at + 8 <= sheet.size(); at += 8)
        if ((sheet[at] & 0x0F) == 0x01 && sheet[at + 1] == 0) return sheet[at + 3] == kLeadInWithText;
    return false;
}

// Entries in order: catalogue entries, the lead-in, the tracks' entries
// with rising numbers, indices and addresses, the lead-out last.
bool ValidCueSheet(const UInt8* sheet, std::size_t length) {
    if (length == 0 || length % 8) return false;
    bool leadIn = false, leadOut = false;
    int track = 0, index = -1;
    // One below the program start, so that the first track entry may stand exactly at -150 and
    // still count as rising.
    SInt64 last = kProgramStart - 1;
    for (std::size_t at = 0; at < length; at += 8) {
        const UInt8* entry = sheet + at;
        UInt8 adr = entry[0] & 0x0F;
        if (leadOut) return false;
        if (adr == 0x02 || adr == 0x03) {
            // Catalogue entries must come before the lead-in, while ISRC entries may stand
            // anywhere before the lead-out. Neither holds an address, so both skip the order
            // checks below.
            if (adr == 0x02 && leadIn) return false;
            continue;
        }
        if (adr != 0x01) return false;
        if (entry[1] == 0) {
            if (leadIn) return false;
            leadIn = true;
            continue;
        }
        if (!leadIn) return false;
        SInt64 block = BlockOf(entry + 5);
        // A minute of 90 or more would turn into a lead-in address in BlockOf. An address equal to
        // the one before is refused too.
        if (entry[5] >= 90 || entry[6] >= 60 || entry[7] >= 75 || block <= last) return false;
        last = block;
        // Tested before the track number checks, because 0xAA is above 99 and would fail them.
        if (entry[1] == kLeadOutTrack) {
            leadOut = true;
            continue;
        }
        // The number may stay the same or rise by one. As track begins at 0, the first track has
        // to be number 1.
        if (entry[1] < track || entry[1] > 99 || entry[1] > track + 1) return false;
        if (entry[1] == track + 1) {
            track = entry[1];
            index = -1;
        }
        // A track opens with index 0 or 1, and later indices must rise, though they may skip
        // numbers: 0, 1, 3 passes, while 2 as a track's first index does not.
        if (entry[2] <= index || entry[2] > 99 || (index == -1 && entry[2] > 1)) return false;
        index = entry[2];
    }
    return leadIn && leadOut && track > 0;
}

void SendCueSheet(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    UInt8 type = WriteType(state);
    if (!state.disc.IsCD() || !state.disc.IsBlank() || (type != kSessionAtOnce && type != kHighQualityAudio)) {
        command.Fail(kSenseCommandSequenceError);
        return;
    }
    const UInt8* cdb = command.CDB();
    // The length is a 24-bit big-endian count of bytes, not of entries.
    std::size_t length = std::size_t(cdb[6]) << 16 | std::size_t(cdb[7]) << 8 | cdb[8];
    if (!command.Sent() || command.BufferLength() < length) {
        command.Fail(kSenseParameterLength);
        return;
    }
    if (!ValidCueSheet(command.Sent(), length)) {
        command.Fail(kSenseInvalidFieldInParameters);
        return;
    }
    // Clears the progress and the CD-Text symbols of an earlier write as well, so the next write
    // starts over from its first address.
    state.dao = {};
    state.dao.cueSheet.assign(command.Sent(), command.Sent() + length);
    command.SetRealized(length);
}

// The first pass of packs in a stream of R-W symbols: the host repeats them
// all through the lead-in.
std::vector<UInt8> PacksOf(const std::vector<UInt8>& symbols) {
    std::vector<UInt8> bytes;
    // Four 6-bit symbols make three bytes, so 24 symbols make one 18-byte pack and a 96-byte block
    // holds four packs. The symbols 0x20, 0, 0, 0 become the bytes 0x80, 0, 0.
    for (std::size_t at = 0; at + 4 <= symbols.size(); at += 4) {
        const UInt8* s = &symbols[at];
        bytes.push_back(UInt8((s[0] & 0x3F) << 2 | (s[1] & 0x3F) >> 4));
        bytes.push_back(UInt8((s[1] & 0x0F) << 4 | (s[2] & 0x3F) >> 2));
        bytes.push_back(UInt8((s[2] & 0x03) << 6 | (s[3] & 0x3F)));
    }
    std::vector<UInt8> packs;
    for (std::size_t at = 0; at + 18 <= bytes.size(); at += 18) {
        // A pack equal to the very first one marks the start of the next repetition, so the copy
        // stops there. An incomplete pack at the end is dropped by the loop condition.
        if (at > 0 && std::equal(bytes.begin() + long(at), bytes.begin() + long(at) + 18, bytes.begin())) break;
        packs.insert(packs.end(), bytes.begin() + long(at), bytes.begin() + long(at) + 18);
    }
    // A lead-in of nothing but zeros counts as no CD-Text, and the result is then empty.
    bool any = std::any_of(packs.begin(), packs.end(), [](UInt8 b) { return b != 0; });
    return any ? packs : std::vector<UInt8>();
}

// The Q record of one block of a raw write's sub-channel.
void QOf(const UInt8* sub, UInt32 size, UInt8* q) {
    std::fill(q, q + 12, 0);
    // The 16-byte form already holds Q as packed bytes, of which the first 12 are the record.
    if (size == 16) {
        std::copy(sub, sub + 12, q);
        return;
    }
    // In the 96-byte forms each byte carries one bit of Q in bit 6, most significant first: byte 9
    // supplies bit 0x40 of q[1].
    for (int i = 0; i < 96; ++i)
        if (sub[i] & 0x40) q[i / 8] |= UInt8(0x80 >> (i % 8));
}

// What a cue sheet or a raw lead-in says of one track, gathered piece by piece before SessionOf
// turns it into a layout track. The control stays in the high nibble, as it was sent. An index of
// -1 means not seen, and SessionOf treats any negative index 0 as no pregap.
struct TrackPlan {
    UInt8 control = 0;
    SInt64 index0 = -1;
    SInt64 index1 = -1;
    std::string isrc;
};

MmcSimSession SessionOf(std::map<int, TrackPlan>& plan, SInt64 leadOut, const MmcSimDrive::State& state) {
    MmcSimSession session;
    session.closed = true;
    // Another session may follow only when the top two bits of byte 3 are both set; a raw write is
    // final whatever they say.
    session.final = WriteType(state) == kRaw || (state.writeParameters[3] >> 6) != 3;
    session.format = state.writeParameters[8];
    for (auto it = plan.begin(); it != plan.end(); ++it) {
        auto next = std::next(it);
        const TrackPlan& entry = it->second;
        // A track ends where the next one's pregap begins, or at its index 1 without a pregap, and
        // the last ends at the lead-out. With track 1 at 0 and track 2 having index 0 at 10000 and
        // index 1 at 10150, track 1 is 10000 blocks long and track 2 has a pregap of 150.
        SInt64 end = next == plan.end() ? leadOut
                     : next->second.index0 >= 0 ? next->second.index0
                                                 : next->second.index1;
        MmcSimTrack track;
        track.number = it->first;
        // The clamps keep a negative address or a negative length from wrapping into a huge
        // unsigned value.
        track.start = UInt32(std::max<SInt64>(entry.index1, 0));
        track.length = UInt32(std::max<SInt64>(end - SInt64(track.start), 0));
        track.blockType = kMmcSimRaw2352;
        track.audio = !(entry.control & 0x40);
        track.control = UInt8(entry.control >> 4);
        track.pregap = entry.index0 >= 0 ? UInt32(entry.index1 - entry.index0) : 0;
        track.isrc = entry.isrc;
        session.tracks.push_back(track);
    }
    return session;
}

bool FinishSessionAtOnce(MmcSimDrive::State& state) {
    const std::vector<UInt8>& sheet = state.dao.cueSheet;
    std::map<int, TrackPlan> plan;
    std::string catalog;
    SInt64 leadOut = 0;
    for (std::size_t at = 0; at + 8 <= sheet.size(); at += 8) {
        const UInt8* entry = &sheet[at];
        UInt8 adr = entry[0] & 0x0F;
        if (adr == 0x02) {
            // The 13 characters come in two entries, 7 in the first and 6 in the second. Whether
            // the string is still empty tells which one this is.
            catalog.append(reinterpret_cast<const char*>(entry + 1), catalog.empty() ? 7 : 6);
        } else if (adr == 0x03) {
            // The 12 characters come as two entries of 6. They may precede the track's index
            // entries, in which case this lookup creates the plan.
            plan[entry[1]].isrc.append(reinterpret_cast<const char*>(entry + 2), 6);
        } else if (entry[1] == kLeadOutTrack) {
            leadOut = BlockOf(entry + 5);
        } else if (entry[1] > 0) {
            TrackPlan& track = plan[entry[1]];
            track.control = UInt8(entry[0] & 0xF0);
            // Only indices 0 and 1 shape the layout; higher ones just set the control again.
            if (entry[2] == 0) track.index0 = BlockOf(entry + 5);
            if (entry[2] == 1) track.index1 = BlockOf(entry + 5);
        }
    }
    return state.disc.RecordDiscAtOnce(SessionOf(plan, leadOut, state), PacksOf(state.dao.symbols), catalog, {}, 0,
                                       0);
}

bool FinishRaw(MmcSimDrive::State& state) {
    // What a raw block holds beyond its 2352 bytes of main data is its sub-channel, 16 or 96
    // bytes.
    const UInt32 size = MmcSimBlockSize(state.writeParameters[4] & 0x0F) - kAudioBlock;
    const std::vector<UInt8>& sub = state.dao.subchannel;
    const SInt64 first = LeadInStart(state.disc);
    std::map<int, TrackPlan> plan;
    SInt64 leadOut = 0;
    std::vector<UInt8> symbols;
    for (std::size_t at = 0; at + size <= sub.size(); at += size) {
        // The address follows from the position alone, which works because MmcSimWriteAtOnce keeps
        // every block from the lead-in start on, without gaps.
        SInt64 block = first + SInt64(at / size);
        UInt8 q[12];
        QOf(&sub[at], size, q);
        if ((q[0] & 0x0F) != 0x01) continue;
        if (block < kProgramStart) {
            // Only the 96-byte forms carry the R-W symbols that can hold CD-Text.
            if (size == 96)
                for (UInt32 i = 0; i < 96; ++i)
                    symbols.push_back(sub[at + i] & 0x3F);
            UInt8 point = q[2];
            // In the lead-in, q[2] is the POINT and bytes 7 to 9 hold its address in BCD. 0xA2
            // gives the lead-out, and 0x01 to 0x99 give the start of a track. The entries repeat,
            // and a later one overwrites an earlier one.
            if (point == 0xA2) leadOut = BlockOfBCD(q + 7);
            if (point >= 0x01 && point <= 0x99) {
                TrackPlan& track = plan[FromBCD(point)];
                track.control = UInt8(q[0] & 0xF0);
                track.index1 = BlockOfBCD(q + 7);
            }
        } else if (q[1] != kLeadOutTrack && q[2] == 0) {
            TrackPlan& track = plan[FromBCD(q[1])];
            // The first index 0 block at or after address 0 fixes where the pregap starts. Track
            // 1's blocks from -150 leave the value negative, so they give it no pregap.
            if (track.index0 < 0) track.index0 = block;
        }
    }
    return state.disc.RecordDiscAtOnce(SessionOf(plan, leadOut, state), PacksOf(symbols), std::string(), sub, size,
                                       SInt32(first));
}

} // namespace

// False means the medium or the write type is not one for writing at once, and the command is left
// untouched. True means the command was dealt with here, failures included.
bool MmcSimWriteAtOnce(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    MmcSimDisc& disc = state.disc;
    UInt8 type = WriteType(state);
    if (!disc.IsCD() || !AtOnce(type)) return false;
    const UInt8* cdb = command.CDB();
    // Signed, because lead-in and pregap addresses are negative: 0xFFFFFF6A is block -150.
    SInt64 first = SInt32(ReadBE32(cdb + 2));
    UInt32 count = ReadBE16(cdb + 7);
    // Some drives start writing at an empty WRITE(10).
    if (count == 0) return true;
    const bool raw = type == kRaw;
    MmcSimDrive::State::DiscAtOnce& dao = state.dao;
    if (!disc.IsWritable() || !disc.IsBlank() || (!raw && dao.cueSheet.empty())) {
        command.Fail(kSenseCommandSequenceError);
        return true;
    }
    bool text = !raw && LeadInCarriesText(dao.cueSheet);
    if (!dao.started) {
        dao.started = true;
        dao.next = raw || text ? LeadInStart(disc) : kProgramStart;
    }
    UInt32 size = raw ? MmcSimBlockSize(state.writeParameters[4] & 0x0F) : first < kProgramStart ? kTextBlock
                                                                                                 : kAudioBlock;
    // Blocks must follow one another without a gap or a repeat. Outside raw writing, one command
    // may not cross -150 either, since the block size changes there from 96 to 2352 bytes.
    if (first != dao.next || (!raw && first < kProgramStart && first + count > kProgramStart)) {
        command.Fail(kSenseBlockOutOfRange);
        return true;
    }
    if (!command.Sent() || command.BufferLength() < UInt64(count) * size) {
        command.Fail(kSenseParameterLength);
        return true;
    }
    // A test write goes through the same checks and address steps but stores nothing in the medium
    // file.
    const bool test = state.writeParameters[2] & 0x10;
    for (UInt32 i = 0; i < count; ++i) {
        const UInt8* block = command.Sent() + UInt64(i) * size;
        SInt64 address = first + i;
        if (size == kTextBlock) {
            for (UInt32 k = 0; k < kTextBlock; ++k)
                dao.symbols.push_back(block[k] & 0x3F);
            continue;
        }
        // Kept for every address, negative ones included, because FinishRaw numbers the blocks by
        // their place in this buffer.
        if (raw) dao.subchannel.insert(dao.subchannel.end(), block + kAudioBlock, block + size);
        // Blocks before address 0 or at and past the capacity, such as the lead-out's, are
        // accepted but not stored.
        if (!test && address >= 0 && address < disc.Capacity() && !disc.StoreBlock(UInt32(address), block)) {
            command.Fail(kSenseWriteError);
            return true;
        }
    }
    dao.next += count;
    drive.DrainBuffer();
    state.bufferFill = std::min<UInt64>(state.bufferFill + UInt64(count) * size, kMmcSimBufferBytes);
    command.SetRealized(UInt64(count) * size);
    return true;
}

// Returns false when no write at once has begun, so a cue sheet that was sent but not yet used is
// kept. The write parameters must still be those of the write, as the type and the test bit are
// read from them again.
bool MmcSimFinishAtOnce(MmcSimDrive& drive) {
    MmcSimDrive::State& state = drive.GetState();
    if (!state.dao.started) return false;
    bool test = state.writeParameters[2] & 0x10;
    if (!test) WriteType(state) == kRaw ? FinishRaw(state) : FinishSessionAtOnce(state);
    // Done after a test write too, so a session at once write that follows needs its cue sheet
    // sent again.
    state.dao = {};
    return true;
}

void RegisterDiscAtOnceCommands(MmcSimCommandTable& table) { table.Set(0x5D, SendCueSheet); }
