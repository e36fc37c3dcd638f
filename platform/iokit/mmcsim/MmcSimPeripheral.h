// The emulated devices that are not recorders: a disk and a tape drive. They
// share what every SCSI peripheral answers (TEST UNIT READY, REQUEST SENSE,
// INQUIRY), the fault script and the rules of shared and exclusive use;
// each personality answers the rest of its own command set.
#pragma once

#include "iokit/SCSIChannel.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimExclusiveHolders.h"
#include "iokit/mmcsim/MmcSimFaults.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class MmcSimCommand;

class MmcSimPeripheral : public SCSIDeviceBackend, public std::enable_shared_from_this<MmcSimPeripheral> {
public:
    IOReturn OpenChannel(bool exclusive, std::unique_ptr<SCSIChannel>& channel) override;
    IOReturn Execute(const SCSICommand& command, SCSIResult& result, bool fromExclusive);
    void CloseChannel(bool exclusive);
    MmcSimFaults& Faults() { return fFaults; }
    // Every command block received, in order.
    std::vector<std::vector<UInt8>> CommandLog();
    UInt8 PeripheralType() const { return fType; }

protected:
    MmcSimPeripheral(UInt8 type, const MmcSimIdentity& identity) : fType(type), fIdentity(identity) {}
    bool AddFaultRules(const std::vector<std::string>& rules, std::string* error);
    // The personality's own commands, under the device's lock; false for an
    // operation code it does not know.
    virtual bool Handle(MmcSimCommand& command) = 0;

private:
    void Inquiry(MmcSimCommand& command);

    const UInt8 fType;
    const MmcSimIdentity fIdentity;
    std::mutex fLock;
    MmcSimFaults fFaults;
    MmcSimExclusiveHolders fExclusiveHolders;
    SCSI_Sense_Data fLastSense = {};
    std::vector<std::vector<UInt8>> fLog;
};

// A device of a settings file that is a disk or a tape (peripheral types 0
// and 1); null with a reason when its file cannot be used.
std::shared_ptr<MmcSimPeripheral> MmcSimMakePeripheral(const MmcSimConfig& config, std::string* error);
