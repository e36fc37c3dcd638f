// The DVD side of the emulated recorder: RESERVE TRACK and the time stamp of
// a DVD-R, the background format of a DVD+RW (FORMAT UNIT, its status in the
// disc information, its stop by CLOSE TRACK/SESSION), the capacities a DVD
// can be formatted to, the track of a DVD-RAM, DVD structures, SET
// STREAMING, WRITE(12), and the tattoo page and WRITE BUFFER of a drive that
// prints on its discs. Commands the CD side answers as well pass on to it
// for everything that is not DVD-specific.
#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDVD.h"
#include "iokit/mmcsim/MmcSimDrive.h"

#include <algorithm>
#include <vector>

namespace {

constexpr UInt32 kBlock = 2048;
constexpr UInt8 kTattooPage = 0x31;
constexpr UInt8 kTimeStampFormat = 0x0F;
constexpr UInt8 kPhysicalFormat = 0x00;
constexpr UInt8 kDVDPlusRWFullFormat = 0x26;
constexpr UInt32 kDataAreaStart = 0x030000;

// The CD side's handlers of the commands both sides answer.
MmcSimHandler sWrite10, sSynchronizeCache, sModeSense10, sDiscInformation, sTrackInformation, sCloseTrackSession;

MmcSimMedium Medium(MmcSimDrive& drive) { return drive.GetState().disc.Medium(); }
bool IsDVDMinusR(MmcSimMedium m) { return m == MmcSimMedium::DVDR || m == MmcSimMedium::DVDRW; }

void ReserveTrack(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    if (!IsDVDMinusR(state.disc.Medium()) || !state.disc.IsBlank()) {
        command.Fail(kSenseCommandSequenceError);
        return;
    }
    UInt32 blocks = ReadBE32(command.CDB() + 5);
    // A DVD-R is written in ECC blocks of 16.
    if (blocks == 0 || blocks % 16 != 0 || blocks > state.disc.Capacity()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    state.dvd.reserved = blocks;
}

void SendDVDStructure(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    MmcSimDrive::State& state = drive.GetState();
    const UInt8* cdb = command.CDB();
    UInt16 length = ReadBE16(cdb + 8);
    const UInt8* sent = command.Sent();
    if (state.disc.IsCD()) {
        command.Fail(kSenseIncompatibleMedium);
        return;
    }
    if (!sent || command.BufferLength() < length || length < 4) {
        command.Fail(kSenseParameterLength);
        return;
    }
    std::vector<UInt8> bytes(sent, sent + length);
    if (cdb[7] == kTimeStampFormat && length >= 20)
        state.dvd.timeStamp = bytes;
    else if (cdb[7] == kPhysicalFormat)
        state.dvd.preWrite = bytes;
    else
        command.Fail(kSenseInvalidFieldInCDB);
}

// Physical format information: the book type of the medium and where its
// data area lies.
void ReadDVDStructure(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const MmcSimDisc& disc = drive.GetState().disc;
    const UInt8* cdb = command.CDB();
    if (disc.IsCD()) {
        command.Fail({0x05, 0x30, 0x02});
        return;
    }
    if (cdb[7] != kPhysicalFormat) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    std::vector<UInt8> reply(4 + kBlock, 0);
    WriteBE16(reply.data(), UInt16(reply.size() - 2));
    UInt8 book = 0;
    switch (disc.Medium()) {
    case MmcSimMedium::DVDRAM: book = 1; break;
    case MmcSimMedium::DVDR: book = 2; break;
    case MmcSimMedium::DVDRW: book = 3; break;
    case MmcSimMedium::DVDPlusRW: book = 9; break;
    case MmcSimMedium::DVDPlusR: book = 10; break;
    default: break;
    }
    reply[4] = UInt8(book << 4 | 0x02);
    reply[5] = 0x02; // 120 mm, 10.08 Mb/s
    reply[6] = 0x01; // one layer
    WriteBE32(reply.data() + 8, kDataAreaStart);
    WriteBE32(reply.data() + 12, kDataAreaStart + disc.Capacity() - 1);
    command.Reply(reply.data(), reply.size(), ReadBE16(cdb + 8));
}

void StartBackgroundFormat(MmcSimDrive& drive, bool immediate) {
    MmcSimDVDState& dvd = drive.GetState().dvd;
    if (immediate) {
        dvd.formatStarted = drive.GetClock().MonotonicNanos();
    } else {
        dvd.formatStarted = -1;
        dvd.formatStatus = 3;
    }
}

void StopBackgroundFormat(MmcSimDrive& drive) {
    MmcSimDVDState& dvd = drive.GetState().dvd;
    dvd.formatStatus = MmcSimBackgroundFormatStatus(drive) == 3 ? 3 : 1;
    dvd.formatStarted = -1;
}

// FORMAT UNIT of a DVD+RW: a full format (type 0x26) of all blocks, run in
// the background; the disc can be written while it goes on.
void FormatUnit(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckIdle(command)) return;
    const UInt8* cdb = command.CDB();
    const UInt8* list = command.Sent();
    if (Medium(drive) != MmcSimMedium::DVDPlusRW) {
        command.Fail(kSenseIncompatibleMedium);
        return;
    }
    if (!(cdb[1] & 0x10) || (cdb[1] & 0x07) != 1 || !list || command.BufferLength() < 12) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    if (ReadBE16(list + 2) != 8 || (list[8] >> 2) != kDVDPlusRWFullFormat) {
        command.Fail(kSenseInvalidFieldInParameters);
        return;
    }
    StartBackgroundFormat(drive, list[1] & 0x02);
}

void AddCapacity(std::vector<UInt8>& reply, UInt32 blocks, UInt8 typeByte) {
    UInt8 entry[8] = {};
    WriteBE32(entry, blocks);
    entry[4] = typeByte;
    entry[5] = UInt8(kBlock >> 16);
    entry[6] = UInt8(kBlock >> 8);
    entry[7] = UInt8(kBlock);
    reply.insert(reply.end(), entry, entry + 8);
}

// The current capacity, then the formats the medium takes.
void ReadFormatCapacities(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!drive.CheckReady(command)) return;
    const MmcSimDisc& disc = drive.GetState().disc;
    std::vector<UInt8> reply(4, 0);
    bool formatted = disc.Medium() == MmcSimMedium::DVDRAM || MmcSimBackgroundFormatStatus(drive) != 0 ||
                     !disc.IsBlank();
    AddCapacity(reply, disc.Capacity(), formatted ? 0x02 : 0x01);
    if (disc.Medium() == MmcSimMedium::DVDPlusRW) {
        AddCapacity(reply, disc.Capacity(), UInt8(kDVDPlusRWFullFormat << 2));
        reply[reply.size() - 3] = reply[reply.size() - 2] = reply[reply.size() - 1] = 0;
    } else if (disc.Medium() == MmcSimMedium::DVDRAM) {
        AddCapacity(reply, disc.Capacity(), 0x00);
    }
    reply[3] = UInt8(reply.size() - 4);
    command.Reply(reply.data(), reply.size(), ReadBE16(command.CDB() + 7));
}

void SetStreaming(MmcSimDrive& drive, MmcSimCommand& command) {
    UInt16 length = ReadBE16(command.CDB() + 9);
    const UInt8* sent = command.Sent();
    if (!sent || command.BufferLength() < length || length < 28) {
        command.Fail(kSenseParameterLength);
        return;
    }
    drive.GetState().dvd.streaming.assign(sent, sent + length);
}

// A write that must stay inside a DVD-R's reserved track.
bool InsideReservation(MmcSimDrive& drive, UInt32 first, UInt32 count) {
    const MmcSimDVDState& dvd = drive.GetState().dvd;
    if (!IsDVDMinusR(Medium(drive)) || dvd.reserved == 0) return true;
    return UInt64(first) + count <= dvd.reserved;
}

void Write10(MmcSimDrive& drive, MmcSimCommand& command) {
    if (!InsideReservation(drive, ReadBE32(command.CDB() + 2), ReadBE16(command.CDB() + 7))) {
        command.Fail(kSenseBlockOutOfRange);
        return;
    }
    sWrite10(drive, command);
}

void CloseTrackSession(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    if (Medium(drive) == MmcSimMedium::DVDPlusRW && (cdb[2] & 0x07) == 0) {
        if (!drive.CheckIdle(command)) return;
        StopBackgroundFormat(drive);
        return;
    }
    sCloseTrackSession(drive, command);
}

void ReadDiscInformation(MmcSimDrive& drive, MmcSimCommand& command) {
    sDiscInformation(drive, command);
    UInt8* reply = command.DataInBuffer();
    if (command.Failed() || !reply || command.Result().realizedCount < 8) return;
    if (Medium(drive) == MmcSimMedium::DVDPlusRW)
        reply[7] = UInt8((reply[7] & 0xFC) | MmcSimBackgroundFormatStatus(drive));
}

// A DVD-RAM is one track over its whole capacity, written or not; on a
// blank DVD the first track is the one still to be written.
void ReadTrackInformation(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    bool firstTrack = (cdb[1] & 0x03) == 1 && ReadBE32(cdb + 2) == 1;
    const MmcSimDisc& disc = drive.GetState().disc;
    if (firstTrack && !disc.IsCD() && disc.IsBlank() && Medium(drive) != MmcSimMedium::DVDRAM) {
        UInt8 invisible[10];
        std::copy(cdb, cdb + 10, invisible);
        WriteBE32(invisible + 2, 0xFF);
        command.RunAs(invisible, sizeof invisible,
                      [&drive](MmcSimCommand& asked) { sTrackInformation(drive, asked); });
        return;
    }
    if (Medium(drive) != MmcSimMedium::DVDRAM || !firstTrack) {
        sTrackInformation(drive, command);
        return;
    }
    if (!drive.CheckReady(command)) return;
    UInt8 reply[36] = {};
    WriteBE16(reply, sizeof reply - 2);
    reply[2] = reply[3] = 1;
    reply[5] = 0x04;
    reply[6] = 0x01;
    WriteBE32(reply + 24, disc.Capacity());
    command.Reply(reply, sizeof reply, ReadBE16(cdb + 7));
}

// Page 0x31 on a drive that prints tattoos; every other page as the CD side.
void ModeSense10(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    if ((cdb[2] & 0x3F) != kTattooPage) {
        sModeSense10(drive, command);
        return;
    }
    const MmcSimDVDState& dvd = drive.GetState().dvd;
    if (!dvd.tattoo) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt8 reply[8 + 16] = {};
    WriteBE16(reply, sizeof reply - 2);
    UInt8* page = reply + 8;
    page[0] = kTattooPage;
    page[1] = 14;
    WriteBE16(page + 5, dvd.tattooFirst);
    WriteBE32(page + 8, dvd.tattooSecond);
    command.Reply(reply, sizeof reply, ReadBE16(cdb + 7));
}

void WriteBuffer(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDVDState& dvd = drive.GetState().dvd;
    const UInt8* cdb = command.CDB();
    if (!dvd.tattoo) {
        command.Fail(kSenseInvalidOpcode);
        return;
    }
    if ((cdb[1] & 0x07) != 1 || cdb[2] != 0) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt32 offset = UInt32(cdb[3]) << 16 | UInt32(cdb[4]) << 8 | cdb[5];
    UInt32 field = UInt32(cdb[6]) << 16 | UInt32(cdb[7]) << 8 | cdb[8];
    UInt32 bytes = command.Sent() ? UInt32(command.BufferLength()) : 0;
    dvd.bufferWrites.push_back({offset, field, bytes});
    if (bytes > 0) {
        // The first piece of a picture names its inner radius.
        if (offset != 0) {
            dvd.tattooStart = offset;
            dvd.tattooBytes.clear();
        }
        if (dvd.tattooBytes.size() + bytes > kMmcSimTattooMaxBytes) {
            command.Fail(kSenseInvalidFieldInCDB);
            return;
        }
        dvd.tattooBytes.insert(dvd.tattooBytes.end(), command.Sent(), command.Sent() + bytes);
        return;
    }
    // The end: the rings from the inner to this outer radius, without the
    // padding of the last piece, are printed into the disc.
    if (offset <= dvd.tattooStart || dvd.tattooBytes.empty()) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    std::size_t length = std::size_t(offset - dvd.tattooStart) * kMmcSimTattooRingBytes;
    dvd.tattooBytes.resize(length, 0);
    if (!drive.GetState().disc.StoreTattoo(dvd.tattooStart, offset, dvd.tattooBytes)) command.Fail(kSenseWriteError);
    dvd.tattooBytes.clear();
}

} // namespace

UInt8 MmcSimBackgroundFormatStatus(MmcSimDrive& drive) {
    const MmcSimDVDState& dvd = drive.GetState().dvd;
    if (dvd.formatStarted < 0) return dvd.formatStatus;
    std::int64_t running = drive.GetClock().MonotonicNanos() - dvd.formatStarted;
    if (running < kMmcSimFormatStartNanos) return 1;
    return running < kMmcSimFormatNanos ? 2 : 3;
}

namespace {
// A DVD-R's reserved track ends as long as it was reserved: the drive
// fills what the host left unwritten.
void SynchronizeCache(MmcSimDrive& drive, MmcSimCommand& command) {
    MmcSimDrive::State& state = drive.GetState();
    MmcSimDisc& disc = state.disc;
    UInt32 end = disc.RecordedEnd();
    if (IsDVDMinusR(disc.Medium()) && state.dvd.reserved > end && disc.OpenTrack() && drive.CheckIdle(command)) {
        std::vector<UInt8> zeros(std::size_t(state.dvd.reserved - end) * kBlock, 0);
        if (!disc.WriteBlocks(end, state.dvd.reserved - end, kBlock, zeros.data(), kMmcSimMode1, 0x04)) {
            command.Fail(kSenseWriteError);
            return;
        }
    }
    if (!command.Failed()) sSynchronizeCache(drive, command);
}

// WRITE(12) goes as WRITE(10) of the same blocks.
void Write12(MmcSimDrive& drive, MmcSimCommand& command) {
    const UInt8* cdb = command.CDB();
    UInt32 count = ReadBE32(cdb + 6);
    if (count > 0xFFFF) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt8 ten[10] = {0x2A};
    std::copy(cdb + 2, cdb + 6, ten + 2);
    WriteBE16(ten + 7, UInt16(count));
    command.RunAs(ten, sizeof ten, [&drive](MmcSimCommand& write10) { Write10(drive, write10); });
}
} // namespace

void RegisterDVDCommands(MmcSimCommandTable& table) {
    sWrite10 = table.Get(0x2A);
    sSynchronizeCache = table.Get(0x35);
    sModeSense10 = table.Get(0x5A);
    sDiscInformation = table.Get(0x51);
    sTrackInformation = table.Get(0x52);
    sCloseTrackSession = table.Get(0x5B);
    table.Set(0x04, FormatUnit);
    table.Set(0x23, ReadFormatCapacities);
    table.Set(0x2A, Write10);
    table.Set(0x35, SynchronizeCache);
    table.Set(0x3B, WriteBuffer);
    table.Set(0x51, ReadDiscInformation);
    table.Set(0x52, ReadTrackInformation);
    table.Set(0x53, ReserveTrack);
    table.Set(0x5A, ModeSense10);
    table.Set(0x5B, CloseTrackSession);
    table.Set(0xAA, Write12);
    table.Set(0xAD, ReadDVDStructure);
    table.Set(0xB6, SetStreaming);
    table.Set(0xBF, SendDVDStructure);
}
