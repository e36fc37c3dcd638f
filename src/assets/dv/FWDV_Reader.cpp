/*
 * Runs a camcorder connection across two threads. Each completion on the platform's thread puts
 * its buffer on fFilled and issues the next read; SpendTime on the main thread passes filled
 * buffers to the receiver and returns them to fFree. Open must come before StartReading, and Close
 * stops a running read itself. fLock guards the opening, closing and commands, while the queues
 * and atomic flags carry what the completions share with the main thread.
 */
#include "src/assets/dv/FWDV_Reader.h"

#include "src/framework/core/CApplication.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

namespace {

constexpr int kPoolBuffers = 16;
constexpr int kMostOperands = 28;
constexpr UInt8 kTapeSubunit = 0x20;
constexpr UInt8 kResponseNotImplemented = 0x08, kResponseRejected = 0x0A;

// The four codes from 0xE00002D5 to 0xE00002D8 count as busy. The cast matters: as signed numbers
// they are negative.
bool IsBusyStatus(FWStatus status) {
    return UInt32(status) >= 0xE00002D5u && UInt32(status) <= 0xE00002D8u;
}

} // namespace

FWDV_Reader::FWDV_Reader(Receiver* receiver) : fReceiver(receiver) {}

FWDV_Reader::~FWDV_Reader() {
    if (fOpen) Close();
    StopRepeating();
}

// The first unit that answers as a DV camcorder; the last refusal otherwise.
int FWDV_Reader::Open() {
    std::lock_guard<std::recursive_timed_mutex> lock(fLock);
    // A reader that is already open refuses with kNotOpen as well.
    if (fOpen) return kNotOpen;
    std::vector<FWUnitInfo> units;
    FWCopyUnits(units);
    int code = kNoDVDevice;
    for (const FWUnitInfo& info : units) {
        code = TryDevice(info);
        if (code == 0) {
            fOpen = true;
            return 0;
        }
    }
    return code;
}

int FWDV_Reader::TryDevice(const FWUnitInfo& info) {
    if (info.inputStandard != 0 && info.inputStandard != 1) return kBadInputStandard;
    FWStatus status = 0;
    std::unique_ptr<FWUnit> unit = FWOpenUnit(info.deviceID, &status);
    if (!unit) return status ? int(status) : kIncompleteDevice;
    fUniqueID = info.guid;
    fName = info.productName;
    fDeviceID = info.deviceID;
    fInputStandard = info.inputStandard;
    // A DV frame is 12 sequences of 150 blocks of 80 bytes in 625/50, which makes 144000, and 10
    // such sequences in 525/60, which makes 120000.
    fFrameSize = info.inputStandard == 1 ? 144000 : 120000;
    // The frame size may differ from the last unit's, so the pool is built anew. Close leaves
    // fFilled as it is, so frames not delivered by now are dropped here.
    fFree.Clear();
    fFilled.Clear();
    fFree.Allocate(kPoolBuffers, static_cast<unsigned long>(fFrameSize));
    unit->SetNotifyProc(NotifyStatic, this);
    fCompletionUnit = unit.get();
    fUnit = std::move(unit);
    return 0;
}

int FWDV_Reader::Close() {
    std::unique_ptr<FWUnit> unit;
    {
        std::lock_guard<std::recursive_timed_mutex> lock(fLock);
        if (!fOpen) return kNotOpen;
        // StopReading takes fLock again, which the recursive mutex allows.
        if (fReading) StopReading();
        fDeviceGone = false;
        // The unit moves to a local so that it can be destroyed after the lock is released.
        unit = std::move(fUnit);
        fOpen = false;
    }
    // Without the lock: a notice in flight waits for it.
    if (unit) unit->SetNotifyProc(nullptr, nullptr);
    unit.reset();
    fCompletionUnit = nullptr;
    std::lock_guard<std::recursive_timed_mutex> lock(fLock);
    fFree.Clear();
    // A read that never completed leaves its buffer here, in neither queue.
    delete std::exchange(fInProgress, nullptr);
    return 0;
}

int FWDV_Reader::StartReading() {
    std::lock_guard<std::recursive_timed_mutex> lock(fLock);
    // Reading twice is refused with the same code as a reader that is not open.
    if (!fOpen || fReading) return kNotOpen;
    if (fDeviceGone) return kDeviceGone;
    FWStatus status = fUnit->OpenForRead();
    if (status != 0) return int(status);
    StartRepeating();
    // Both flags are set before the first read is issued, because its completion may run at once
    // on the other thread and looks at them.
    fKeepReading = true;
    fReading = true;
    int code = IssueRead();
    if (code != 0) {
        fReading = false;
        fUnit->CloseForRead();
    }
    return code;
}

int FWDV_Reader::StopReading() {
    StopRepeating();
    std::lock_guard<std::recursive_timed_mutex> lock(fLock);
    if (!fOpen) return kNotOpen;
    if (!fReading) return 0;
    fReading = false;
    // ReadCallback returns early on kFWAborted without closing, so the close is done here. It is
    // tried even when the cancel fails, and the first failure is the one returned.
    FWStatus cancelled = fUnit->CancelPendingRead();
    FWStatus closed = fUnit->CloseForRead();
    return int(cancelled ? cancelled : closed);
}

void FWDV_Reader::FetchFreeBuffer() {
    fInProgress = fFree.Fetch();
    // When the main thread falls behind and the pool is empty, a new buffer is made. It joins
    // fFree after use, so the pool can grow past its 16.
    if (!fInProgress) fInProgress = new FWDV_Buffer(static_cast<unsigned long>(fFrameSize));
}

int FWDV_Reader::IssueRead() {
    // The buffer must be in fInProgress before the read starts, since the completion takes it from
    // there.
    FetchFreeBuffer();
    return int(fUnit->Read(fInProgress->GetBlock(), fFrameSize, ReadCallbackStatic, this));
}

void FWDV_Reader::ReadCallbackStatic(void* refCon, FWStatus status, long actualCount) {
    static_cast<FWDV_Reader*>(refCon)->ReadCallback(status, actualCount);
}

// On the platform's thread. A cancelled read hands its buffer back unfilled.
void FWDV_Reader::ReadCallback(FWStatus status, long actualCount) {
    FWDV_Buffer* buffer = std::exchange(fInProgress, nullptr);
    if (!buffer) return;
    if (status == 0) {
        buffer->SetActualSize(actualCount);
        fFilled.Append(buffer);
    } else {
        fFree.Append(buffer);
    }
    if (status == kFWAborted) return;
    // One read is outstanding at a time. A failed status other than kFWAborted does not end the
    // chain; it ends when the receiver has refused, the device is gone or the next read cannot be
    // issued.
    if (!fKeepReading || fDeviceGone) {
        fReading = false;
    } else if (IssueRead() != 0) {
        fReading = false;
    }
    if (FWUnit* unit = fCompletionUnit; !fReading && unit) unit->CloseForRead();
}

void FWDV_Reader::SpendTime(const EventRecord&) {
    while (FWDV_Buffer* buffer = fFilled.Fetch()) {
        if (Receiver* receiver = fReceiver) {
            try {
                // A refusal only clears fKeepReading, which the next completion acts on. Frames
                // already in fFilled are still offered, and an exception is swallowed so that the
                // buffer gets back to the pool.
                if (!receiver->ReceiveData(buffer->GetBlock(), int(buffer->GetActualSize()))) fKeepReading = false;
            } catch (...) {
            }
        }
        // A short read had lowered the size; the next user gets the full one.
        buffer->SetActualSize(buffer->GetAllocatedSize());
        fFree.Append(buffer);
    }
}

void FWDV_Reader::NotifyStatic(void* refCon, UInt32 deviceID, UInt32 event) {
    static_cast<FWDV_Reader*>(refCon)->Notify(deviceID, event);
}

// A notice that cannot have the lock within 2 seconds is dropped. The wait is
// a run of tries: a timed lock of a recursive mutex is not seen by the
// thread checker's interceptors.
void FWDV_Reader::Notify(UInt32 deviceID, UInt32 event) {
    std::unique_lock<std::recursive_timed_mutex> lock(fLock, std::try_to_lock);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!lock.owns_lock() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.try_lock();
    }
    // fOpen is checked under the lock, so a notice that waited while Close ran is ignored.
    if (!lock.owns_lock() || !fOpen || deviceID != fDeviceID) return;
    if (event == kFWDeviceRemoved || event == kFWDeviceChanged || event == kFWReadDisabled) fDeviceGone = true;
    if (event == kFWFrameDropped) ++fDropped;
}

int FWDV_Reader::AVCCommandLow(const void* command, void* response, int length) {
    std::lock_guard<std::recursive_timed_mutex> lock(fLock);
    if (!fOpen) return kNotOpen;
    if (fDeviceGone) return kDeviceGone;
    return int(fUnit->AVCTransaction(static_cast<const UInt8*>(command), static_cast<UInt8*>(response), length));
}

// Builds a frame of four header bytes and up to 28 operands, 32 in all, and retries while the unit
// is busy. With withHeader the result needs room for operandCount + 2 bytes, otherwise for
// operandCount.
int FWDV_Reader::AVCCommand(int opcode, int operand, bool control, int operandCount, void* result,
                            const void* operands, bool withHeader) {
    if (operandCount > kMostOperands) return kTooManyOperands;
    UInt8 command[32];
    // Operands the caller does not supply go out as 0xFF, the filler AV/C status queries use.
    std::memset(command + 4, 0xFF, sizeof command - 4);
    command[0] = control ? 0x00 : 0x01;
    command[1] = kTapeSubunit;
    command[2] = UInt8(opcode);
    command[3] = UInt8(operand);
    if (operands && operandCount > 0) std::memcpy(command + 4, operands, size_t(operandCount));
    UInt8 response[32] = {};
    const int length = operandCount + 4;
    const auto first = std::chrono::steady_clock::now();
    const auto giveUp = first + std::chrono::milliseconds(5);
    int status;
    for (;;) {
        // The lock is held for each try only, not while sleeping between them.
        status = AVCCommandLow(command, response, length);
        if (!IsBusyStatus(FWStatus(status))) break;
        auto now = std::chrono::steady_clock::now();
        if (now >= giveUp) return kTimedOut;
        // Tries come about 1 ms apart. The sleep is cut at the 5 ms mark, so a last try is made
        // there before kTimedOut.
        std::this_thread::sleep_until(std::min(giveUp, now + std::chrono::milliseconds(1)));
    }
    if (status != 0) return status;
    if (response[0] == kResponseNotImplemented) return kNotImplemented;
    if (response[0] == kResponseRejected) return kRejected;
    if (result && (operandCount > 0 || withHeader)) {
        // With the header the copy starts at the opcode byte: for operandCount 0 that is bytes 2
        // and 3 of the response.
        if (withHeader)
            std::memcpy(result, response + 2, size_t(operandCount + 2));
        else
            std::memcpy(result, response + 4, size_t(operandCount));
    }
    return 0;
}

int FWDV_Reader::AVCGetTransportState(int& mode, int& state) {
    mode = 0;
    state = 0;
    UInt8 answer[2] = {};
    // The answer carries the mode in place of the opcode and the state in place of the operand,
    // such as 0xC3 and 0x75 for a tape playing forward.
    int code = AVCCommand(0xD0, 0x7F, false, 0, answer, nullptr, true);
    if (code == 0) {
        mode = answer[0];
        state = answer[1];
    }
    return code;
}

int FWDV_Reader::AVCGetCurrentTrackNumber() {
    UInt8 answer[4] = {};
    int code = AVCCommand(0x51, 0x71, false, 4, answer, nullptr, false);
    // Positive failures are negated, so that a negative result means failure whatever the code's
    // sign.
    if (code != 0) return code < 0 ? code : -code;
    // The first byte is lowest: 0x10, 0x20, 0x05 give 0x052010. The fourth is not used.
    return answer[0] | answer[1] << 8 | answer[2] << 16;
}

void FWDV_Reader::RunEventLoopOnce() {
    if (!gApplication) {
        LPeriodical::DevoteTimeToRepeaters(EventRecord{});
        LPeriodical::DevoteTimeToIdlers(EventRecord{});
        return;
    }
    gSleepTime = 1;
    gApplication->Process1Event();
}
