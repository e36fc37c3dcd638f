/*
 * Runs SCSI commands against a drive state held in memory, one at a time under a single lock. A
 * channel forwards its commands to Execute, which asks the fault script first and the handler
 * table second, then shapes the reply and keeps the sense data. Handlers come back to the drive
 * for readiness, buffer and tray work; those helpers take no lock, because Execute already holds
 * it. Time is simulated by comparing clock readings with stored deadlines, not by sleeping.
 */
#include "iokit/mmcsim/MmcSimDrive.h"

#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimCommandTable.h"
#include "iokit/mmcsim/MmcSimDiscExport.h"
#include "iokit/mmcsim/MmcSimSpeeds.h"

#include <algorithm>

namespace {

// Shares ownership of the drive, so the drive outlives its channels. The destructor gives back the
// hold that OpenChannel took, with the same exclusive flag, which keeps the two balanced.
class MmcSimChannel : public SCSIChannel {
public:
    MmcSimChannel(std::shared_ptr<MmcSimDrive> drive, bool exclusive)
        : fDrive(std::move(drive)), fExclusive(exclusive) {}
    ~MmcSimChannel() override { fDrive->CloseChannel(fExclusive); }
    IOReturn Execute(const SCSICommand& command, SCSIResult& result) override {
        return fDrive->Execute(command, result, fExclusive);
    }

private:
    std::shared_ptr<MmcSimDrive> fDrive;
    bool fExclusive;
};

// Built once, on first use, and shared by all drives; a handler therefore gets its drive as an
// argument.
const MmcSimCommandTable& Table() {
    static const MmcSimCommandTable table;
    return table;
}

// A command the fault script ends: with sense, BUSY, raw sense bytes as a
// drive might send them, or a reply of its own.
void ApplyFault(const MmcSimFault& fault, MmcSimCommand& running, SCSIResult& result) {
    switch (fault.kind) {
    case MmcSimFault::kBusy:
        running.Busy();
        break;
    case MmcSimFault::kRawSense:
        // Fail goes first, so that the scripted bytes written to result.sense afterwards are the
        // ones that remain.
        running.Fail({0, 0, 0});
        SenseToFixedForm(fault.bytes.data(), fault.bytes.size(), result.sense);
        break;
    case MmcSimFault::kReply:
        running.Reply(fault.bytes.data(), fault.bytes.size(), fault.bytes.size());
        break;
    default:
        if (fault.busy)
            running.Busy();
        else
            running.Fail({fault.key, fault.asc, fault.ascq});
        break;
    }
}

// A reply cut short, or garbled as far as it reached the host.
void ShapeReply(const MmcSimFault& fault, MmcSimCommand& running, SCSIResult& result) {
    if (fault.kind == MmcSimFault::kShort) {
        // The offset is the number of bytes to keep: 8 cuts a 36-byte reply to 8, while 50 leaves
        // it at 36.
        result.realizedCount = std::min<UInt64>(result.realizedCount, fault.offset);
        return;
    }
    UInt8* buffer = running.DataInBuffer();
    // Only bytes that were really delivered are changed: four bytes at offset 34 of a 36-byte
    // reply alter just the last two.
    UInt64 arrived = std::min(result.realizedCount, running.BufferLength());
    for (std::size_t i = 0; buffer && i < fault.bytes.size() && fault.offset + i < arrived; ++i)
        buffer[fault.offset + i] = fault.bytes[i];
}

// The length check also protects the log, which copies cdbLength bytes out of the fixed array. A
// null buffer is accepted only when nothing is to be transferred.
bool ValidCommand(const SCSICommand& command) {
    if (command.cdbLength == 0 || command.cdbLength > sizeof command.cdb) return false;
    return command.length == 0 || command.buffer != nullptr;
}

} // namespace

std::shared_ptr<MmcSimDrive> MmcSimDrive::Create(const MmcSimConfig& config, std::string* error,
                                                 Clock* clock) {
    std::shared_ptr<MmcSimDrive> drive(new MmcSimDrive(clock));
    drive->fState.identity = config.identity;
    drive->fState.capabilities = config.capabilities;
    drive->fState.dvd.tattoo = config.capabilities.tattoo;
    drive->fState.dvd.tattooFirst = config.capabilities.tattooInner;
    drive->fState.dvd.tattooSecond = config.capabilities.tattooOuter;
    if (!drive->fState.disc.Load(config.mediumPath, config.medium, config.capacity, error)) return nullptr;
    for (const std::string& rule : config.faultRules)
        if (!drive->fFaults.AddRule(rule, error)) return nullptr;
    // Kept for LoadNextMedium, which opens the waiting files with this same type and capacity.
    drive->fStackMedium = config.medium;
    drive->fStackCapacity = config.capacity;
    drive->fNextMedia = config.nextMedia;
    drive->InitWriteParameters();
    return drive;
}

bool MmcSimCapabilities::HasProfile(UInt16 profile) const {
    return std::find(profiles.begin(), profiles.end(), profile) != profiles.end();
}

void MmcSimDefaultWriteParameters(UInt8* page) {
    std::fill(page, page + kMmcSimWriteParametersSize, 0);
    page[0] = 0x05;
    // The page length leaves out the two header bytes: 52 - 2 = 50.
    page[1] = kMmcSimWriteParametersSize - 2;
    page[2] = 0x01; // track at once
    page[3] = 0x04; // track mode: data, uninterrupted
    page[4] = kMmcSimMode1;
    page[8] = 0x00; // session format: CD-DA or CD-ROM
    page[15] = 150; // audio pause length
}

void MmcSimDrive::InitWriteParameters() {
    MmcSimDefaultWriteParameters(fState.writeParameters);
}

// The hold is taken before the channel exists, and the channel's destructor releases it.
// shared_from_this needs a drive owned by a shared_ptr, as Create returns it.
IOReturn MmcSimDrive::OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) {
    {
        std::lock_guard<std::mutex> hold(fLock);
        if (!fExclusiveHolders.Take(exclusive)) return kIOReturnExclusiveAccess;
    }
    channel = std::make_unique<MmcSimChannel>(shared_from_this(), exclusive);
    return kIOReturnSuccess;
}

void MmcSimDrive::CloseChannel(bool exclusive) {
    std::lock_guard<std::mutex> hold(fLock);
    fExclusiveHolders.Release(exclusive);
}

bool MmcSimDrive::GetMediaSize(UInt64* blockCount, UInt32* blockSize) {
    std::lock_guard<std::mutex> hold(fLock);
    // A blank disc counts as no media here, and both outputs are then left untouched.
    if (fState.trayOpen || fState.disc.Medium() == MmcSimMedium::None || fState.disc.RecordedEnd() == 0)
        return false;
    *blockCount = fState.disc.RecordedEnd();
    *blockSize = fState.disc.Stride();
    return true;
}

// Refused calls, with a bad argument or against another channel's exclusive hold, return before
// the log and leave result as it was. The mutex is not recursive, so a handler must not call the
// members that lock, such as PressTrayButton or WaitingMedia.
IOReturn MmcSimDrive::Execute(const SCSICommand& command, SCSIResult& result, bool fromExclusive) {
    if (!ValidCommand(command)) return kIOReturnBadArgument;
    std::lock_guard<std::mutex> hold(fLock);
    if (!fExclusiveHolders.Admits(fromExclusive)) return kIOReturnExclusiveAccess;
    fLog.emplace_back(command.cdb, command.cdb + command.cdbLength);
    result = SCSIResult();
    MmcSimCommand running(command, result);
    MmcSimFault fault;
    // A scripted fault replaces the handler, so the command leaves the disc and tray as they were.
    if (fFaults.Take(running.Opcode(), &fault)) {
        ApplyFault(fault, running, result);
    } else if (MmcSimHandler handler = Table().Get(running.Opcode())) {
        handler(*this, running);
    } else {
        running.Fail(kSenseInvalidOpcode);
    }
    // Shaping needs the finished reply, so it comes after the handler. A failed command does not
    // ask for shaping faults at all.
    if (!running.Failed())
        for (const MmcSimFault& shaping : fFaults.TakeShaping(running.Opcode()))
            ShapeReply(shaping, running, result);
    // REQUEST SENSE reports the sense of the command before it.
    if (running.Opcode() != 0x03)
        fState.lastSense =
            result.taskStatus == kSCSITaskStatus_CHECK_CONDITION ? result.sense : SCSI_Sense_Data{};
    // Comes last, so that no earlier step can leave a byte count on a command that did not end
    // well.
    if (result.taskStatus != kSCSITaskStatus_GOOD) result.realizedCount = 0;
    // Success means only that the command was run; its own outcome is in result.taskStatus.
    return kIOReturnSuccess;
}

// Brings bufferFill up to date. At 7056 kB/s, 5 ms take out 35280 bytes, and the minimum stops the
// unsigned fill at zero.
void MmcSimDrive::DrainBuffer() {
    std::int64_t now = GetClock().MonotonicNanos();
    std::int64_t elapsed = now - fState.bufferAt;
    fState.bufferAt = now;
    if (elapsed <= 0 || fState.bufferFill == 0) return;
    // kB/s is bytes per millisecond.
    UInt64 drained = UInt64(elapsed / 1000000) * MmcSimCurrentWriteRate(fState);
    fState.bufferFill -= std::min(fState.bufferFill, drained);
}

// Counts 2352 bytes a block, and multiplies before dividing to keep the precision: 75 blocks at
// 176 kB/s take about 1.002 seconds.
std::int64_t MmcSimDrive::WriteNanos(UInt64 blocks) {
    // kB/s is bytes per millisecond.
    return std::int64_t(blocks * 2352 * 1000000 / MmcSimCurrentWriteRate(fState));
}

// Drains first, so the answer counts from now and not from the last time the buffer was touched.
std::int64_t MmcSimDrive::BufferNanos() {
    DrainBuffer();
    return std::int64_t(fState.bufferFill * 1000000 / MmcSimCurrentWriteRate(fState));
}

// The buffer is emptied in both cases. Without the immediate bit, nanos is unused and busyUntil
// keeps its value.
void MmcSimDrive::RunLongOperation(bool immediate, std::int64_t nanos) {
    fState.bufferFill = 0;
    fState.bufferAt = GetClock().MonotonicNanos();
    if (immediate) fState.busyUntil = fState.bufferAt + nanos;
}

// Readiness is checked first, so an open tray or a missing disc is reported ahead of a running
// write.
bool MmcSimDrive::CheckIdle(MmcSimCommand& command) {
    if (!CheckReady(command)) return false;
    if (GetClock().MonotonicNanos() < fState.busyUntil) {
        command.Fail(kSenseLongWriteInProgress);
        return false;
    }
    return true;
}

// The order decides which sense the host sees: an open tray hides a missing medium, and both hide
// the spin-up.
bool MmcSimDrive::CheckReady(MmcSimCommand& command) {
    if (fState.trayOpen) {
        command.Fail(kSenseNoMediumTrayOpen);
        return false;
    }
    if (fState.disc.Medium() == MmcSimMedium::None) {
        command.Fail(kSenseNoMediumTrayClosed);
        return false;
    }
    if (GetClock().MonotonicNanos() < fState.readyAt) {
        command.Fail(kSenseBecomingReady);
        return false;
    }
    return true;
}

bool MmcSimDrive::EjectTray() {
    if (fState.removalPrevented) return false;
    // Only a disc that really comes out raises the event and sets fEjected. Opening an empty tray
    // therefore does not use up a waiting medium, and ejecting with the tray already open succeeds
    // without a second event.
    if (!fState.trayOpen && fState.disc.Medium() != MmcSimMedium::None) {
        fState.mediaEvent = 3;
        fEjected = true;
    }
    fState.trayOpen = true;
    return true;
}

void MmcSimDrive::LoadTray() {
    if (!fState.trayOpen) return;
    fState.trayOpen = false;
    // The swap comes before the medium check below, so the event and the spin-up time belong to
    // the new disc. With no media waiting, the same disc goes back in.
    if (fEjected && !fNextMedia.empty()) LoadNextMedium();
    fEjected = false;
    if (fState.disc.Medium() != MmcSimMedium::None) {
        fState.mediaEvent = 2;
        fState.readyAt = GetClock().MonotonicNanos() + kMmcSimSpinUpNanos;
    }
}

// A medium file that cannot be used leaves the tray empty, as a disc put in
// upside down would.
void MmcSimDrive::LoadNextMedium() {
    // Copied before the erase, which destroys the string. The entry is gone even if loading fails,
    // so a bad file is not tried again.
    std::string path = fNextMedia.front();
    fNextMedia.erase(fNextMedia.begin());
    MmcSimDisc next;
    std::string error;
    if (!next.Load(path, fStackMedium, fStackCapacity, &error)) next = MmcSimDisc();
    fState.disc = next;
    fState.dvd.ForgetMedium();
}

std::vector<std::string> MmcSimDrive::WaitingMedia() {
    std::lock_guard<std::mutex> hold(fLock);
    return fNextMedia;
}

// Obeys the medium lock as a command does: while removal is prevented, pressing the button on a
// closed tray does nothing.
void MmcSimDrive::PressTrayButton() {
    std::lock_guard<std::mutex> hold(fLock);
    if (fState.trayOpen)
        LoadTray();
    else
        EjectTray();
}

// The lock is held until the file is written, so the disc cannot change midway and commands wait.
bool MmcSimDrive::ExportISO(const std::string& path, std::string* error) {
    std::lock_guard<std::mutex> hold(fLock);
    return MmcSimDiscExport(fState.disc).WriteISO(path, error);
}

bool MmcSimDrive::ExportBinCue(const std::string& binPath, const std::string& cuePath, std::string* error) {
    std::lock_guard<std::mutex> hold(fLock);
    return MmcSimDiscExport(fState.disc).WriteBinCue(binPath, cuePath, error);
}

bool MmcSimDrive::ExportSubchannel(const std::string& path, std::string* error) {
    std::lock_guard<std::mutex> hold(fLock);
    return MmcSimDiscExport(fState.disc).WriteSubchannel(path, error);
}

// Returns a copy made under the lock, so the caller can read it while commands go on being logged.
std::vector<std::vector<UInt8>> MmcSimDrive::CommandLog() {
    std::lock_guard<std::mutex> hold(fLock);
    return fLog;
}

void MmcSimDrive::ClearCommandLog() {
    std::lock_guard<std::mutex> hold(fLock);
    fLog.clear();
}
