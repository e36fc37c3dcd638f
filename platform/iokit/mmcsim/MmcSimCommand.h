// One command as a handler of the emulated recorder sees it: the block, the
// host's buffer, and the ways to answer (data, or CHECK CONDITION with sense).
#pragma once

#include "iokit/SCSIChannel.h"
#include "iokit/SenseFormat.h"

#include <algorithm>
#include <cstring>

// Sense codes the handlers answer with.
struct MmcSimSense {
    UInt8 key, asc, ascq;
};
inline constexpr MmcSimSense kSenseInvalidOpcode{0x05, 0x20, 0x00};
inline constexpr MmcSimSense kSenseInvalidFieldInCDB{0x05, 0x24, 0x00};
inline constexpr MmcSimSense kSenseInvalidFieldInParameters{0x05, 0x26, 0x00};
inline constexpr MmcSimSense kSenseParameterLength{0x05, 0x1A, 0x00};
inline constexpr MmcSimSense kSenseBlockOutOfRange{0x05, 0x21, 0x00};
inline constexpr MmcSimSense kSenseIllegalModeForTrack{0x05, 0x64, 0x00};
inline constexpr MmcSimSense kSenseSavingNotSupported{0x05, 0x39, 0x00};
inline constexpr MmcSimSense kSenseRemovalPrevented{0x05, 0x53, 0x02};
inline constexpr MmcSimSense kSenseNoMedium{0x02, 0x3A, 0x00};
inline constexpr MmcSimSense kSenseNoMediumTrayClosed{0x02, 0x3A, 0x01};
inline constexpr MmcSimSense kSenseNoMediumTrayOpen{0x02, 0x3A, 0x02};
inline constexpr MmcSimSense kSenseBecomingReady{0x02, 0x04, 0x01};
inline constexpr MmcSimSense kSenseLongWriteInProgress{0x02, 0x04, 0x08};
inline constexpr MmcSimSense kSenseCommandSequenceError{0x05, 0x2C, 0x00};
inline constexpr MmcSimSense kSenseIncompatibleMedium{0x05, 0x30, 0x00};
inline constexpr MmcSimSense kSenseUnrecoveredRead{0x03, 0x11, 0x00};
inline constexpr MmcSimSense kSenseWriteError{0x03, 0x0C, 0x00};
inline constexpr MmcSimSense kSenseWriteProtected{0x07, 0x27, 0x00};
inline constexpr MmcSimSense kSenseCannotWriteMedium{0x05, 0x30, 0x05};

class MmcSimCommand {
public:
    MmcSimCommand(const SCSICommand& command, SCSIResult& result) : fCommand(command), fResult(result) {}

    UInt8 Opcode() const { return fCommand.cdb[0]; }
    const UInt8* CDB() const { return fCommand.cdb; }
    UInt8 CDBLength() const { return fCommand.cdbLength; }
    bool DataIn() const { return fCommand.direction == kSCSIDataTransfer_FromTargetToInitiator; }
    bool DataOut() const { return fCommand.direction == kSCSIDataTransfer_FromInitiatorToTarget; }
    UInt64 BufferLength() const { return fCommand.buffer ? fCommand.length : 0; }

    // Sends up to `allocation` bytes of `data` to the host, never more than
    // its buffer holds; the realised count tells how much arrived.
    void Reply(const UInt8* data, UInt64 size, UInt64 allocation) {
        UInt64 count = std::min({size, allocation, DataIn() ? BufferLength() : 0});
        if (count) std::memcpy(fCommand.buffer, data, count);
        fResult.realizedCount = count;
    }
    // The bytes the host sent, null unless the direction is out.
    const UInt8* Sent() const { return DataOut() ? static_cast<const UInt8*>(fCommand.buffer) : nullptr; }
    void SetRealized(UInt64 count) { fResult.realizedCount = count; }
    UInt8* DataInBuffer() const { return DataIn() ? static_cast<UInt8*>(fCommand.buffer) : nullptr; }

    void Fail(const MmcSimSense& sense) {
        fResult.taskStatus = kSCSITaskStatus_CHECK_CONDITION;
        MakeFixedSense(sense.key, sense.asc, sense.ascq, fResult.sense);
    }
    void Busy() { fResult.taskStatus = kSCSITaskStatus_BUSY; }
    bool Failed() const { return fResult.taskStatus != kSCSITaskStatus_GOOD; }
    const SCSIResult& Result() const { return fResult; }
    // Answers through handler as the command with another block (one
    // operation code standing for another), the host's buffer unchanged.
    template <class Handler> void RunAs(const UInt8* cdb, UInt8 cdbLength, Handler handler) {
        SCSICommand other = fCommand;
        std::copy(cdb, cdb + cdbLength, other.cdb);
        other.cdbLength = cdbLength;
        MmcSimCommand command(other, fResult);
        handler(command);
    }

private:
    const SCSICommand& fCommand;
    SCSIResult& fResult;
};
