// The connection to one DV camcorder on FireWire: it opens the first usable DV
// unit, reads whole frames into a pool of buffers on the platform's
// completions, hands the filled buffers to its receiver on the main thread,
// and sends AV/C commands to the camcorder's tape subunit.
#pragma once

#include "firewire/FireWireDV.h"
#include "src/assets/dv/FWDV_Queue.h"
#include "src/assets/dv/FWDV_Transport.h"
#include "src/foundation/core/LPeriodical.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

class FWDV_Reader : public LPeriodical {
public:
    class Receiver {
    public:
        virtual ~Receiver() = default;
        // False asks the reader to stop reading.
        virtual bool ReceiveData(const unsigned char* data, int length) = 0;
        virtual void SetTransportState(FWDV_Transport::State) {}
        virtual FWDV_Transport::State GetTransportState() { return FWDV_Transport::kNoState; }
    };

    enum Code : int {
        kNotOpen = -4,
        kDeviceGone = -2,
        kNoDVDevice = -3,
        kNoHandler = -2003,
        kIncompleteDevice = -2101,
        kBadInputStandard = -2114,
        kTooManyOperands = -50,
        kNotImplemented = -5,
        kRejected = -6,
        kTimedOut = int(0xE00002D6),
    };

    explicit FWDV_Reader(Receiver* receiver);
    ~FWDV_Reader() override;

    int Open();
    int Close();
    int StartReading();
    int StopReading();

    int AVCCommand(int opcode, int operand, bool control, int operandCount, void* result, const void* operands,
                   bool withHeader);
    int AVCCommandLow(const void* command, void* response, int length);
    int AVCGetTransportState(int& mode, int& state);
    // The tape time code as the camera sends it, or a negative code.
    int AVCGetCurrentTrackNumber();

    void SpendTime(const EventRecord& event) override;

    bool IsOpen() const { return fOpen; }
    bool IsReading() const { return fReading; }
    bool DeviceGone() const { return fDeviceGone; }
    int GetInputStandard() const { return fInputStandard; }
    long GetFrameSize() const { return fFrameSize; }
    long GetDroppedFrames() const { return fDropped; }
    UInt32 GetDeviceID() const { return fDeviceID; }
    const std::string& GetDeviceName() const { return fName; }
    Receiver* GetReceiver() const { return fReceiver; }
    void SetReceiver(Receiver* receiver) { fReceiver = receiver; }

    // One pass of the application's event loop, or without the application
    // (tests) one turn of the periodicals, so that a caller that waits on the
    // camcorder lets the reader hand its frames on.
    static void RunEventLoopOnce();

    static void NotifyStatic(void* refCon, UInt32 deviceID, UInt32 event);
    static void ReadCallbackStatic(void* refCon, FWStatus status, long actualCount);

private:
    void Notify(UInt32 deviceID, UInt32 event);
    void ReadCallback(FWStatus status, long actualCount);
    int TryDevice(const FWUnitInfo& info);
    int IssueRead();
    void FetchFreeBuffer();

    std::recursive_timed_mutex fLock;
    std::unique_ptr<FWUnit> fUnit;
    // The same unit for the completions, which must not read fUnit while the
    // main thread lets go of it; cleared only once no completion can come.
    std::atomic<FWUnit*> fCompletionUnit{nullptr};
    UInt32 fDeviceID = 0;
    int fInputStandard = 0;
    UInt64 fUniqueID = 0;
    long fFrameSize = 0;
    std::string fName;
    std::atomic<bool> fOpen{false};
    std::atomic<bool> fReading{false};
    std::atomic<bool> fDeviceGone{false};
    Receiver* fReceiver;
    std::atomic<long> fDropped{0};
    FWDV_Queue fFree;
    FWDV_Queue fFilled;
    FWDV_Buffer* fInProgress = nullptr;
    std::atomic<bool> fKeepReading{true};
};
