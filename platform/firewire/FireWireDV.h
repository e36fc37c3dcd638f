// DV camcorders on FireWire as the DV layer uses them: the AV/C units present,
// and for one unit the isochronous reception of whole DV frames into buffers
// the caller hands in, notices of removal and dropped frames, AV/C
// transactions with its tape subunit, quadlet reads and bus resets.
//
// Two backends stand behind it: the IEEE 1394 bus through libraw1394,
// libiec61883 and libavc1394, and the simulated camcorders named in
// "dvsim.conf" of the program's settings folder (FireWireSimulation.h).
#pragma once

#include "base/MacTypes.h"

#include <memory>
#include <string>
#include <vector>

using FWStatus = SInt32;

inline constexpr FWStatus kFWSuccess = 0;
inline constexpr FWStatus kFWNoDevice = FWStatus(0xE00002C0);
inline constexpr FWStatus kFWExclusiveAccess = FWStatus(0xE00002C5);
inline constexpr FWStatus kFWNotOpen = FWStatus(0xE00002CD);
inline constexpr FWStatus kFWBusy = FWStatus(0xE00002D5);
inline constexpr FWStatus kFWTimeout = FWStatus(0xE00002D6);
inline constexpr FWStatus kFWOffline = FWStatus(0xE00002D7);
inline constexpr FWStatus kFWNotReady = FWStatus(0xE00002D8);
inline constexpr FWStatus kFWIOError = FWStatus(0xE00002CA);
inline constexpr FWStatus kFWAborted = FWStatus(0xE00002EB);

// The 1394 Trade Association's AV/C units.
inline constexpr UInt32 kAVCUnitSpecID = 0xA02D;

// Notices of an open unit.
enum FWDeviceEvent : UInt32 {
    kFWDeviceRemoved = 2,
    kFWDeviceChanged = 4,
    kFWFrameDropped = 16,
    kFWReadDisabled = 32,
};

struct FWUnitInfo {
    // Stable for the unit's life on the bus; never 0.
    UInt32 deviceID = 0;
    UInt64 guid = 0;
    UInt32 unitSpecID = 0;
    UInt32 unitType = 0;
    // Empty when the unit's configuration ROM names none.
    std::string productName;
    std::string vendorName;
    // 0 for 525/60, 1 for 625/50.
    int inputStandard = 0;
};

using FWReadCompletion = void (*)(void* refCon, FWStatus status, long actualCount);
using FWNotifyProc = void (*)(void* refCon, UInt32 deviceID, UInt32 event);

// One open unit. Completions and notices arrive on the backend's own thread.
class FWUnit {
public:
    virtual ~FWUnit() = default;
    virtual const FWUnitInfo& Info() const = 0;
    virtual void SetNotifyProc(FWNotifyProc proc, void* refCon) = 0;
    // Opens and closes isochronous reception.
    virtual FWStatus OpenForRead() = 0;
    virtual FWStatus CloseForRead() = 0;
    // One frame into the buffer; the completion is called once, with the
    // frame's size, or with kFWAborted when the read is cancelled.
    virtual FWStatus Read(void* buffer, long count, FWReadCompletion completion, void* refCon) = 0;
    virtual FWStatus CancelPendingRead() = 0;
    // One AV/C transaction; response has room for `length` bytes and starts
    // with the response code.
    virtual FWStatus AVCTransaction(const UInt8* command, UInt8* response, int length) = 0;
    virtual FWStatus ReadQuadlet(UInt64 address, UInt32* value) = 0;
    virtual FWStatus ResetBus() = 0;
};

// The units on every bus now.
void FWCopyUnits(std::vector<FWUnitInfo>& units);
// Grows when units come or go; cheap to ask often.
UInt32 FWUnitsGeneration();
// Opens the unit of that device id; null with the reason.
std::unique_ptr<FWUnit> FWOpenUnit(UInt32 deviceID, FWStatus* status);
