/*
 * Runs SCSI commands for an emulated disk or tape, one at a time under the device's lock.
 * OpenChannel hands out a channel that remembers whether it is exclusive, forwards its commands to
 * Execute and gives up its hold when destroyed. Execute asks the fault script first, then answers
 * the common commands itself and leaves the rest to the personality's Handle. It also keeps the
 * sense of a failed command for the REQUEST SENSE that may follow.
 */
#include "iokit/mmcsim/MmcSimPeripheral.h"

#include "base/Endian.h"
#include "iokit/mmcsim/MmcSimCommand.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "iokit/mmcsim/MmcSimTape.h"

namespace {

class PeripheralChannel : public SCSIChannel {
public:
    PeripheralChannel(std::shared_ptr<MmcSimPeripheral> device, bool exclusive)
        : fDevice(std::move(device)), fExclusive(exclusive) {}
    // The shared pointer keeps the device alive until this call is done, even if the channel was
    // its last owner.
    ~PeripheralChannel() override { fDevice->CloseChannel(fExclusive); }
    IOReturn Execute(const SCSICommand& command, SCSIResult& result) override {
        return fDevice->Execute(command, result, fExclusive);
    }

private:
    std::shared_ptr<MmcSimPeripheral> fDevice;
    bool fExclusive;
};

void PutPadded(UInt8* out, const std::string& text, std::size_t width) {
    // Text longer than the field is cut and shorter text is filled with spaces, with no
    // terminator: "AB" in a field of four gives "AB" and two spaces.
    for (std::size_t i = 0; i < width; ++i)
        out[i] = i < text.size() ? UInt8(text[i]) : ' ';
}

} // namespace

IOReturn MmcSimPeripheral::OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) {
    {
        std::lock_guard<std::mutex> hold(fLock);
        // A shared channel opens even while the device is held alone; its commands are turned away
        // in Execute instead.
        if (!fExclusiveHolders.Take(exclusive)) return kIOReturnExclusiveAccess;
    }
    channel = std::make_unique<PeripheralChannel>(shared_from_this(), exclusive);
    return kIOReturnSuccess;
}

void MmcSimPeripheral::CloseChannel(bool exclusive) {
    std::lock_guard<std::mutex> hold(fLock);
    fExclusiveHolders.Release(exclusive);
}

std::vector<std::vector<UInt8>> MmcSimPeripheral::CommandLog() {
    std::lock_guard<std::mutex> hold(fLock);
    return fLog;
}

bool MmcSimPeripheral::AddFaultRules(const std::vector<std::string>& rules, std::string* error) {
    // Loading stops at the first bad rule, and the rules before it stay in the script.
    for (const std::string& rule : rules)
        if (!fFaults.AddRule(rule, error)) return false;
    return true;
}

IOReturn MmcSimPeripheral::Execute(const SCSICommand& command, SCSIResult& result, bool fromExclusive) {
    // The length must be checked before the log copies that many bytes out of the CDB.
    if (command.cdbLength == 0 || command.cdbLength > sizeof command.cdb ||
        (command.length != 0 && command.buffer == nullptr))
        return kIOReturnBadArgument;
    std::lock_guard<std::mutex> hold(fLock);
    // A command refused here is not logged, does not count against the fault rules and leaves the
    // last sense alone.
    if (!fExclusiveHolders.Admits(fromExclusive)) return kIOReturnExclusiveAccess;
    fLog.emplace_back(command.cdb, command.cdb + command.cdbLength);
    result = SCSIResult();
    MmcSimCommand running(command, result);
    MmcSimFault fault;
    if (fFaults.Take(running.Opcode(), &fault)) {
        if (fault.kind == MmcSimFault::kBusy || fault.busy) {
            running.Busy();
        } else if (fault.kind == MmcSimFault::kRawSense) {
            // Fail ends the command first, and the script's bytes then go into the result's sense;
            // the other way round Fail could write over them.
            running.Fail({0, 0, 0});
            SenseToFixedForm(fault.bytes.data(), fault.bytes.size(), result.sense);
        } else if (fault.kind == MmcSimFault::kReply) {
            running.Reply(fault.bytes.data(), fault.bytes.size(), fault.bytes.size());
        } else {
            // Take passes over the rules that shape replies, so only a fail rule gets here.
            running.Fail({fault.key, fault.asc, fault.ascq});
        }
    } else {
        switch (running.Opcode()) {
        case 0x00: // TEST UNIT READY
            break;
        case 0x03: // REQUEST SENSE: the sense of the command before
            running.Reply(fLastSense.bytes, sizeof fLastSense.bytes, running.CDB()[4]);
            break;
        case 0x12:
            Inquiry(running);
            break;
        default:
            if (!Handle(running)) running.Fail(kSenseInvalidOpcode);
        }
    }
    // After a failed command the first REQUEST SENSE returns its sense and a second one returns
    // zeros. Any other command that does not end in CHECK CONDITION, a busy one included, clears
    // it as well.
    if (running.Opcode() != 0x03)
        fLastSense = result.taskStatus == kSCSITaskStatus_CHECK_CONDITION ? result.sense : SCSI_Sense_Data{};
    else
        fLastSense = SCSI_Sense_Data{};
    // A command that did not end well reports no bytes moved, whatever count was set on the way.
    if (result.taskStatus != kSCSITaskStatus_GOOD) result.realizedCount = 0;
    return kIOReturnSuccess;
}

void MmcSimPeripheral::Inquiry(MmcSimCommand& command) {
    if (command.CDB()[1] & 0x01) {
        command.Fail(kSenseInvalidFieldInCDB);
        return;
    }
    UInt8 data[36] = {};
    data[0] = fType;
    data[1] = fType == 1 ? 0x80 : 0x00; // tapes are removable
    data[2] = 0x05;
    data[3] = 0x02;
    // The additional length counts the bytes after this one: 36 - 5 = 31.
    data[4] = sizeof data - 5;
    PutPadded(data + 8, fIdentity.vendor, 8);
    PutPadded(data + 16, fIdentity.product, 16);
    PutPadded(data + 32, fIdentity.revision, 4);
    command.Reply(data, sizeof data, ReadBE16(command.CDB() + 3));
}

std::shared_ptr<MmcSimPeripheral> MmcSimMakePeripheral(const MmcSimConfig& config, std::string* error) {
    if (config.peripheralType == 0) return MmcSimDisk::Create(config, error);
    if (config.peripheralType == 1) return MmcSimTape::Create(config, error);
    *error = "no emulated device of peripheral type " + std::to_string(config.peripheralType);
    return nullptr;
}
