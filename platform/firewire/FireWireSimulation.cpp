/*
 * Plays simulated DV camcorders from raw DV files named in a settings text, behind the FWUnit
 * interface. The camcorders are loaded on first use and kept in World; each SimUnit is one open
 * connection that forwards its calls to a SimCamcorder. While a unit is attached, the camcorder's
 * thread runs Tick once per frame period to move the tape and queue frame positions, and Serve
 * reads those frames into waiting buffers. Callbacks are collected under fMutex and made after its
 * release under fDelivery; where both locks are taken, fDelivery comes first.
 */
#include "firewire/FireWireSimulation.h"

#include "base/UserFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr UInt8 kControl = 0x00, kStatus = 0x01;
constexpr UInt8 kNotImplemented = 0x08, kAccepted = 0x09, kRejected = 0x0A, kStable = 0x0C;
constexpr UInt8 kTapeSubunit = 0x20;
constexpr UInt8 kPlay = 0xC3, kWind = 0xC4, kTransportState = 0xD0, kTimeCode = 0x51;
constexpr UInt8 kWindStop = 0x60, kWindRewind = 0x65, kWindHighSpeedRewind = 0x45, kWindForward = 0x75;
constexpr UInt8 kPlayForward = 0x75;
// Frames the tape moves per tick while winding, against 1 or 4 in play mode.
constexpr int kWindSpeed = 20;
constexpr UInt32 kFirstDeviceID = 0x5100;

std::string Trim(const std::string& text) {
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Succeeds only if strtol uses up the whole text: empty text, trailing characters, overflow and
// negative numbers fail. The value is written even on failure, so callers must look at the result.
bool ParseLong(const std::string& text, int base, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text.c_str(), &end, base);
    return !text.empty() && !*end && !errno && *value >= 0;
}

// Splits the value at blanks and recognizes the kind by its first words, as in "rejected C3 75",
// "busy C4 500" or "tape ends after 300". Opcodes and operands are hexadecimal, amounts decimal.
// When the optional operand is left out, its field keeps its initial value.
bool ParseFault(const std::string& value, FWSimFault* fault) {
    std::istringstream words(value);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    // The 0x is optional, so C3 and 0xC3 both give 195; values above 0xFF fail.
    auto hex = [](const std::string& s, int* out) {
        long v = 0;
        if (!ParseLong(s.rfind("0x", 0) == 0 ? s.substr(2) : s, 16, &v) || v > 0xFF) return false;
        *out = int(v);
        return true;
    };
    if (w.size() >= 3 && w[0] == "not" && w[1] == "implemented") {
        fault->kind = FWSimFault::kNotImplemented;
        return hex(w[2], &fault->opcode) && (w.size() == 3 || (w.size() == 4 && hex(w[3], &fault->operand)));
    }
    if (w.size() >= 2 && w[0] == "rejected") {
        fault->kind = FWSimFault::kRejected;
        return hex(w[1], &fault->opcode) && (w.size() == 2 || (w.size() == 3 && hex(w[2], &fault->operand)));
    }
    if (w.size() == 3 && w[0] == "busy") {
        fault->kind = FWSimFault::kBusy;
        return hex(w[1], &fault->opcode) && ParseLong(w[2], 10, &fault->amount);
    }
    if (w.size() == 3 && w[0] == "unplug" && w[1] == "after") {
        fault->kind = FWSimFault::kUnplug;
        return ParseLong(w[2], 10, &fault->amount);
    }
    if (w.size() == 4 && w[0] == "tape" && w[1] == "ends" && w[2] == "after") {
        fault->kind = FWSimFault::kTapeEnd;
        return ParseLong(w[3], 10, &fault->amount);
    }
    return false;
}

// Stores one setting. A repeated key replaces the earlier value, except fault, which adds another
// entry to the list.
bool ApplySetting(FWSimConfig& config, const std::string& key, const std::string& value, const std::string& folder,
                  std::string* error) {
    if (key == "tape") {
        // A relative path counts from the settings folder: a.dv with folder /cfg becomes
        // /cfg/a.dv.
        config.tapePath = (value.empty() || value[0] == '/' || folder.empty()) ? value : folder + "/" + value;
    } else if (key == "product") {
        config.product = value;
    } else if (key == "vendor") {
        config.vendor = value;
    } else if (key == "guid") {
        char* end = nullptr;
        errno = 0;
        // Read as hexadecimal. A GUID of 0 makes the SimCamcorder constructor derive one from the
        // device id.
        config.guid = std::strtoull(value.c_str(), &end, 16);
        if (value.empty() || *end || errno) {
            *error = "bad guid \"" + value + "\"";
            return false;
        }
    } else if (key == "position") {
        if (!ParseLong(value, 10, &config.position)) {
            *error = "bad position \"" + value + "\"";
            return false;
        }
    } else if (key == "fault") {
        FWSimFault fault{};
        if (!ParseFault(value, &fault)) {
            *error = "unknown fault \"" + value + "\"";
            return false;
        }
        config.faults.push_back(fault);
    } else {
        *error = "unknown key \"" + key + "\"";
        return false;
    }
    return true;
}

// Two decimal digits, one per half byte: 59 gives 0x59. Hundreds are dropped, so 123 gives 0x23.
UInt8 ToBCD(long value) { return UInt8(((value / 10) % 10) << 4 | (value % 10)); }

class SimUnit;

// One camcorder and its tape. Time moves in frame ticks on a thread that
// runs while any unit of the camcorder is open.
class SimCamcorder {
public:
    SimCamcorder(const FWSimConfig& config, UInt32 deviceID, int fd, bool pal, long frames);
    ~SimCamcorder();

    const FWUnitInfo& Info() const { return fInfo; }
    bool Plugged() {
        std::lock_guard<std::mutex> lock(fMutex);
        return fPlugged;
    }
    void Replug();

    void Attach(SimUnit* unit);
    void Detach(SimUnit* unit);
    void Transaction(const UInt8* command, UInt8* response, int length, FWStatus* status);
    FWStatus SetReading(SimUnit* unit, bool reading);
    FWStatus Read(SimUnit* unit, void* buffer, long count, FWReadCompletion completion, void* refCon);
    FWStatus Cancel(SimUnit* unit);

private:
    struct Pending {
        void* buffer = nullptr;
        long count = 0;
        FWReadCompletion completion = nullptr;
        void* refCon = nullptr;
    };
    // One attached unit's reception. Serve acts when reading and pending are both set and the
    // backlog holds a frame; read has meaning only while pending is set.
    struct UnitState {
        bool reading = false;
        bool pending = false;
        Pending read;
        // Frames the bus has sent and the reader has not yet taken, by tape
        // position: the receiving side's ring buffer.
        std::deque<long> backlog;
    };
    // A finished read, copied out of the unit's state so that it can be called after fMutex is
    // released.
    struct Completion {
        Pending read;
        FWStatus status;
        long actual;
    };
    struct Notice {
        SimUnit* unit;
        UInt32 event;
    };

    void Run();
    void Tick(std::vector<Completion>& done, std::vector<Notice>& notices);
    void Deliver(std::vector<Completion>& done, std::vector<Notice>& notices);
    bool HasServable() const;
    void Serve(std::vector<Completion>& done);
    // About a second of frames, as a receiving side's DMA ring holds.
    static constexpr size_t kRingFrames = 30;
    void Unplug(std::vector<Notice>& notices);
    void Notify(const std::vector<Notice>& notices);
    bool Fault(FWSimFault::Kind kind, int opcode, int operand);
    long TapeEnd() const;
    void Answer(const UInt8* command, UInt8* response, int length);

    FWSimConfig fConfig;
    FWUnitInfo fInfo;
    // Owned by the camcorder and closed in its destructor.
    int fFD;
    long fFrameSize;
    long fFrames;
    std::chrono::nanoseconds fTick;

    // Held while completions and notices are called, so that a unit that
    // cancels or goes away waits for one in flight.
    std::recursive_mutex fDelivery;
    // Guards the transport, the units and the fault list. It is not recursive and is released
    // before completions and notices run, as those may call Read or Transaction, which lock it.
    std::mutex fMutex;
    std::condition_variable fWake;
    std::thread fThread;
    bool fStop = false;
    bool fPlugged = true;
    UInt8 fMode = kWind;
    UInt8 fState = kWindStop;
    // In frames. Tick brings it back into the range from 0 to TapeEnd().
    long fPosition;
    // Counts played frames whether or not a unit was reading; unplug faults are measured against
    // it.
    long fFramesSent = 0;
    std::map<SimUnit*, UnitState> fUnits;
    // Maps an opcode to the time it first met a busy fault. Entries stay, so each opcode has one
    // busy spell.
    std::map<int, std::chrono::steady_clock::time_point> fBusySince;
};

// One open connection, attached from construction to destruction. The shared pointer keeps the
// camcorder alive even after FWSimUseSettingsFile has emptied the list.
class SimUnit : public FWUnit {
public:
    explicit SimUnit(std::shared_ptr<SimCamcorder> camcorder) : fCamcorder(std::move(camcorder)) {
        fCamcorder->Attach(this);
    }
    ~SimUnit() override { fCamcorder->Detach(this); }
    const FWUnitInfo& Info() const override { return fCamcorder->Info(); }
    void SetNotifyProc(FWNotifyProc proc, void* refCon) override {
        fNotify = proc;
        fNotifyRefCon = refCon;
    }
    void Notify(UInt32 event) {
        if (fNotify) fNotify(fNotifyRefCon, Info().deviceID, event);
    }
    FWStatus OpenForRead() override { return fCamcorder->SetReading(this, true); }
    FWStatus CloseForRead() override { return fCamcorder->SetReading(this, false); }
    FWStatus Read(void* buffer, long count, FWReadCompletion completion, void* refCon) override {
        return fCamcorder->Read(this, buffer, count, completion, refCon);
    }
    FWStatus CancelPendingRead() override { return fCamcorder->Cancel(this); }
    FWStatus AVCTransaction(const UInt8* command, UInt8* response, int length) override {
        // Transaction writes the status only when it fails, so it has to start as success.
        FWStatus status = kFWSuccess;
        fCamcorder->Transaction(command, response, length, &status);
        return status;
    }
    // The start of the configuration ROM: its info length, CRC length and CRC.
    FWStatus ReadQuadlet(UInt64 address, UInt32* value) override {
        if (!fCamcorder->Plugged()) return kFWTimeout;
        *value = address == 0xFFFFF0000400ULL ? 0x0404EAF8 : 0;
        return kFWSuccess;
    }
    FWStatus ResetBus() override { return kFWSuccess; }

private:
    std::shared_ptr<SimCamcorder> fCamcorder;
    FWNotifyProc fNotify = nullptr;
    void* fNotifyRefCon = nullptr;
};

// The system sets frame size and period: 144000 bytes every 40 ms for PAL, otherwise 120000 bytes
// every 1001/30 ms, about 33.37 ms. A start position beyond the file's last frame is moved back to
// its end.
SimCamcorder::SimCamcorder(const FWSimConfig& config, UInt32 deviceID, int fd, bool pal, long frames)
    : fConfig(config), fFD(fd), fFrameSize(pal ? 144000 : 120000), fFrames(frames),
      fTick(pal ? std::chrono::nanoseconds(40000000) : std::chrono::nanoseconds(1001000000LL / 30)),
      fPosition(std::min(config.position, frames)) {
    fInfo.deviceID = deviceID;
    // Device 0x5100 without a GUID of its own gets 0x0800460000005100.
    fInfo.guid = config.guid ? config.guid : 0x0800460000000000ULL + deviceID;
    fInfo.unitSpecID = kAVCUnitSpecID;
    fInfo.unitType = 0x10001;
    fInfo.productName = config.product;
    fInfo.vendorName = config.vendor;
    fInfo.inputStandard = pal ? 1 : 0;
}

SimCamcorder::~SimCamcorder() { ::close(fFD); }

// Brings the camcorder back with its frame count at 0. Unplug faults are removed, or it would
// vanish again after the same number of frames.
void SimCamcorder::Replug() {
    std::lock_guard<std::mutex> lock(fMutex);
    fPlugged = true;
    fFramesSent = 0;
    for (auto it = fConfig.faults.begin(); it != fConfig.faults.end();)
        it = it->kind == FWSimFault::kUnplug ? fConfig.faults.erase(it) : it + 1;
}

void SimCamcorder::Attach(SimUnit* unit) {
    std::unique_lock<std::mutex> lock(fMutex);
    fUnits[unit] = UnitState();
    // The first unit starts the transport thread; later ones share it.
    if (fUnits.size() == 1) {
        fStop = false;
        fThread = std::thread([this] { Run(); });
    }
}

void SimCamcorder::Detach(SimUnit* unit) {
    std::thread thread;
    {
        // Waits out a completion or notice in progress, so that none reaches the unit once it has
        // left the map.
        std::lock_guard<std::recursive_mutex> delivery(fDelivery);
        std::lock_guard<std::mutex> lock(fMutex);
        fUnits.erase(unit);
        if (!fUnits.empty()) return;
        fStop = true;
        thread = std::move(fThread);
    }
    // Both locks are free by now. Run needs fMutex to see fStop and may be waiting for fDelivery,
    // so joining with either held would hang.
    fWake.notify_all();
    if (thread.joinable()) thread.join();
}

// A frame period's tick, or sooner when a reader that fell behind asks for
// a frame the ring buffer still holds.
void SimCamcorder::Run() {
    auto next = std::chrono::steady_clock::now() + fTick;
    for (;;) {
        bool due;
        {
            std::unique_lock<std::mutex> lock(fMutex);
            // Sleeps until the next tick, but wakes early for a stop or for a read the backlog can
            // already satisfy.
            fWake.wait_until(lock, next, [this] { return fStop || HasServable(); });
            if (fStop) return;
            due = std::chrono::steady_clock::now() >= next;
        }
        // Counted from the planned time, not from now, so a late tick is followed by a shorter
        // wait and the average rate holds.
        if (due) next += fTick;
        std::lock_guard<std::recursive_mutex> delivery(fDelivery);
        std::vector<Completion> done;
        std::vector<Notice> notices;
        {
            std::lock_guard<std::mutex> lock(fMutex);
            // Checked again because Detach can set it between the two locked sections, while
            // neither lock is held.
            if (fStop) return;
            if (due) Tick(done, notices);
            Serve(done);
        }
        // With fMutex released, a completion can post its next Read from here. fDelivery is still
        // held, which keeps Cancel and Detach on other threads waiting.
        for (Completion& c : done) c.read.completion(c.read.refCon, c.status, c.actual);
        Notify(notices);
    }
}

// The shortest limit wins: a file of 1000 frames with "tape ends after 300" ends at 300.
long SimCamcorder::TapeEnd() const {
    long end = fFrames;
    for (const FWSimFault& fault : fConfig.faults)
        if (fault.kind == FWSimFault::kTapeEnd) end = std::min(end, fault.amount);
    return end;
}

// One frame period of the transport.
void SimCamcorder::Tick(std::vector<Completion>& done, std::vector<Notice>& notices) {
    // Without its plug the camcorder stands still and queues no further frames.
    if (!fPlugged) return;
    const long end = TapeEnd();
    if (fMode == kWind) {
        if (fState == kWindForward) fPosition += kWindSpeed;
        if (fState == kWindRewind || fState == kWindHighSpeedRewind) fPosition -= kWindSpeed;
    } else if (fMode == kPlay) {
        int step = 0;
        // In play mode the state is the operand of the play command, and it sets both speed and
        // direction. A value outside these ranges gives step 0: the tape stays put and no frame is
        // sent.
        if (fState == kPlayForward || (fState >= 0x30 && fState <= 0x38)) step = 1;
        else if (fState >= 0x39 && fState <= 0x3F) step = 4;
        else if ((fState >= 0x40 && fState <= 0x4F) || fState == 0x65) step = -4;
        // The frame at the head goes out before the tape moves, so play from 0 sends frame 0
        // first; with step 4 the reader gets 0, 4, 8.
        if (step != 0 && fPosition >= 0 && fPosition < end) Deliver(done, notices);
        fPosition += step;
    }
    // Running off either end stops the tape. With an end of 300, frame 299 is sent, the position
    // becomes 300, and the mode falls back to a stopped wind.
    if (fPosition >= end || fPosition < 0) {
        fPosition = std::clamp(fPosition, 0L, end);
        fMode = kWind;
        fState = kWindStop;
    }
}

// A frame is lost only when the reader has let the ring buffer fill up, as
// on a real bus; a reader that is merely late gets every frame.
void SimCamcorder::Deliver(std::vector<Completion>&, std::vector<Notice>& notices) {
    for (auto& [unit, state] : fUnits) {
        if (!state.reading) continue;
        // Only the position is queued; the data is read from the file when a read is served.
        state.backlog.push_back(fPosition);
        if (state.backlog.size() > kRingFrames) {
            // The 31st waiting frame pushes out the oldest, and the unit gets one notice for each
            // frame lost.
            state.backlog.pop_front();
            notices.push_back({unit, kFWFrameDropped});
        }
    }
    ++fFramesSent;
    // Tested after the frame is queued, so "unplug after 100" still queues the 100th.
    for (const FWSimFault& fault : fConfig.faults)
        if (fault.kind == FWSimFault::kUnplug && fFramesSent >= fault.amount) Unplug(notices);
}

// Tests the same conditions as Serve and must stay in step with it. If it held for a unit that
// Serve skips, Run would loop without sleeping.
bool SimCamcorder::HasServable() const {
    for (const auto& [unit, state] : fUnits)
        if (state.reading && state.pending && !state.backlog.empty()) return true;
    return false;
}

// Gives each waiting unit one frame, the oldest in its backlog. It runs under fMutex, so it only
// records the completions for Run to call.
void SimCamcorder::Serve(std::vector<Completion>& done) {
    for (auto& [unit, state] : fUnits) {
        if (!state.reading || !state.pending || state.backlog.empty()) continue;
        const long position = state.backlog.front();
        state.backlog.pop_front();
        long count = std::min(state.read.count, fFrameSize);
        // Frames have a fixed size, so frame 10 of a PAL tape starts at byte 1440000. A short or
        // failed read ends as kFWIOError with the number of bytes that did arrive.
        ssize_t got = ::pread(fFD, state.read.buffer, size_t(count), off_t(position) * fFrameSize);
        state.pending = false;
        done.push_back({state.read, got == count ? kFWSuccess : kFWIOError, got < 0 ? 0 : long(got)});
    }
}

// Stops the tape and queues a removal notice for every attached unit, reading or not. A second
// call does nothing, so several unplug faults give one notice per unit.
void SimCamcorder::Unplug(std::vector<Notice>& notices) {
    if (!fPlugged) return;
    fPlugged = false;
    fMode = kWind;
    fState = kWindStop;
    for (auto& [unit, state] : fUnits) notices.push_back({unit, kFWDeviceRemoved});
}

void SimCamcorder::Notify(const std::vector<Notice>& notices) {
    for (const Notice& notice : notices) notice.unit->Notify(notice.event);
}

// Tells whether the settings ask for this kind of fault on this command. The first matching entry
// decides.
bool SimCamcorder::Fault(FWSimFault::Kind kind, int opcode, int operand) {
    for (const FWSimFault& fault : fConfig.faults) {
        if (fault.kind != kind || fault.opcode != opcode) continue;
        // A negative operand in the fault matches every operand.
        if (fault.operand >= 0 && fault.operand != operand) continue;
        if (kind != FWSimFault::kBusy) return true;
        auto now = std::chrono::steady_clock::now();
        // emplace keeps an existing entry, so the spell runs from the first such command. With an
        // amount of 500 the opcode is busy for 500 ms and then passes for good.
        auto since = fBusySince.emplace(opcode, now).first->second;
        return now - since < std::chrono::milliseconds(fault.amount);
    }
    return false;
}

void SimCamcorder::Transaction(const UInt8* command, UInt8* response, int length, FWStatus* status) {
    std::lock_guard<std::mutex> lock(fMutex);
    if (!fPlugged) {
        *status = kFWOffline;
        return;
    }
    // Four bytes are the least, since command[2] and command[3] are read next and Answer uses the
    // same header.
    if (length < 4) {
        *status = kFWIOError;
        return;
    }
    if (Fault(FWSimFault::kBusy, command[2], command[3])) {
        *status = kFWBusy;
        return;
    }
    Answer(command, response, length);
}

// The response begins as a copy of the command; its first byte is then replaced by the response
// code, and status queries fill in further bytes. Configured faults come before the normal
// behaviour, and commands that match no case are answered as not implemented.
void SimCamcorder::Answer(const UInt8* command, UInt8* response, int length) {
    std::memcpy(response, command, size_t(length));
    const UInt8 type = command[0], opcode = command[2], operand = command[3];
    auto answer = [&](UInt8 code) { response[0] = code; };
    if (command[1] != kTapeSubunit || Fault(FWSimFault::kNotImplemented, opcode, operand)) return answer(kNotImplemented);
    if (Fault(FWSimFault::kRejected, opcode, operand)) return answer(kRejected);
    if (type == kControl && (opcode == kPlay || opcode == kWind)) {
        const long end = TapeEnd();
        // Winding towards an end where the tape already stands is rejected, and the mode stays as
        // it was. Play is accepted even at the end; the next tick then stops it.
        bool atStart = fPosition <= 0, atEnd = fPosition >= end;
        if (opcode == kWind && (operand == kWindRewind || operand == kWindHighSpeedRewind) && atStart)
            return answer(kRejected);
        if (opcode == kWind && operand == kWindForward && atEnd) return answer(kRejected);
        fMode = opcode;
        fState = operand;
        return answer(kAccepted);
    }
    if (type == kStatus && opcode == kTransportState && operand == 0x7F) {
        // The current mode takes the opcode's place and the state the operand's: a tape in forward
        // play answers C3 75.
        response[2] = fMode;
        response[3] = fState;
        return answer(kStable);
    }
    if (type == kStatus && opcode == kTimeCode && operand == 0x71 && length >= 8) {
        // Frames, seconds, minutes and hours from a plain count without dropped numbers. Position
        // 4000 at 30 per second is 133 seconds and 10 frames, so bytes 4 to 7 are 10 13 02 00.
        const long fps = fInfo.inputStandard ? 25 : 30;
        long seconds = fPosition / fps;
        response[4] = ToBCD(fPosition % fps);
        response[5] = ToBCD(seconds % 60);
        response[6] = ToBCD(seconds / 60 % 60);
        response[7] = ToBCD(seconds / 3600);
        return answer(kStable);
    }
    answer(kNotImplemented);
}

// Starts or stops one unit's reception; the transport is left alone. With fDelivery held the
// thread is not filling a buffer meanwhile, so after a close the unit's buffer is no longer
// written to.
FWStatus SimCamcorder::SetReading(SimUnit* unit, bool reading) {
    std::lock_guard<std::recursive_mutex> delivery(fDelivery);
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        if (reading && !fPlugged) return kFWOffline;
        UnitState& state = fUnits[unit];
        state.reading = reading;
        // Cleared in both directions, so a unit opened again starts with frames sent from then on.
        state.backlog.clear();
        // Closing ends a waiting read as aborted, and its completion runs on the caller's thread.
        if (!reading && state.pending) {
            state.pending = false;
            done.push_back({state.read, kFWAborted, 0});
        }
    }
    for (Completion& c : done) c.read.completion(c.read.refCon, c.status, c.actual);
    return kFWSuccess;
}

// Posts a request into the unit's single slot; the data arrives later on the transport thread. The
// next read belongs after the completion of the last.
FWStatus SimCamcorder::Read(SimUnit* unit, void* buffer, long count, FWReadCompletion completion, void* refCon) {
    std::lock_guard<std::mutex> lock(fMutex);
    UnitState& state = fUnits[unit];
    if (!state.reading) return kFWNotOpen;
    if (!fPlugged) return kFWOffline;
    state.pending = true;
    state.read = Pending{buffer, count, completion, refCon};
    // A frame already queued can be served at once; otherwise the read waits for a tick to bring
    // one.
    if (!state.backlog.empty()) fWake.notify_all();
    return kFWSuccess;
}

// On return the buffer is the caller's again: the read was either completed before fDelivery was
// obtained or is aborted here. With nothing pending it still succeeds.
FWStatus SimCamcorder::Cancel(SimUnit* unit) {
    std::lock_guard<std::recursive_mutex> delivery(fDelivery);
    std::vector<Completion> done;
    {
        std::lock_guard<std::mutex> lock(fMutex);
        UnitState& state = fUnits[unit];
        if (state.pending) {
            state.pending = false;
            done.push_back({state.read, kFWAborted, 0});
        }
    }
    for (Completion& c : done) c.read.completion(c.read.refCon, c.status, c.actual);
    return kFWSuccess;
}

// The system from the header block of the first frame: its DSF bit.
bool OpenTape(const std::string& path, int* fd, bool* pal, long* frames, std::string* error) {
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (*fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // The top three bits of the first byte are the block's section type, 0 for a header. The DSF
    // bit picks the frame size, and a partial last frame is not counted: 300000 bytes at 120000
    // each make 2 frames.
    UInt8 header[4] = {};
    struct stat info {};
    if (::pread(*fd, header, 4, 0) != 4 || ::fstat(*fd, &info) != 0 || (header[0] >> 5) != 0) {
        ::close(*fd);
        *error = "not a raw DV file";
        return false;
    }
    *pal = (header[3] & 0x80) != 0;
    *frames = long(info.st_size / (*pal ? 144000 : 120000));
    return true;
}

// The camcorders and where their settings come from. pathSet tells a path that was given, even an
// empty one, from none given, when the default settings path applies.
struct SimWorld {
    std::mutex mutex;
    bool loaded = false;
    std::string path;
    bool pathSet = false;
    std::vector<std::shared_ptr<SimCamcorder>> camcorders;
    std::atomic<UInt32> generation{1};
};

SimWorld& World() {
    static SimWorld* world = new SimWorld;
    return *world;
}

void LoadLocked(SimWorld& world) {
    if (world.loaded) return;
    // Set before the work starts, so a missing or faulty file is tried once and not on every call.
    // FWSimUseSettingsFile clears it.
    world.loaded = true;
    std::string path = world.pathSet ? world.path : FWSimSettingsPath();
    std::ifstream file(path);
    // No settings file simply means no camcorders, without a message.
    if (path.empty() || !file) return;
    std::stringstream text;
    text << file.rdbuf();
    std::vector<FWSimConfig> configs;
    std::string error;
    std::string folder = path.substr(0, path.find_last_of('/'));
    if (!FWSimReadSettings(text.str(), folder, &configs, &error)) {
        std::fprintf(stderr, "kavor: %s: %s\n", path.c_str(), error.c_str());
        // An error in the settings drops all camcorders of the file, while a tape that does not
        // open drops only its own below.
        return;
    }
    for (const FWSimConfig& config : configs) {
        int fd = -1;
        bool pal = false;
        long frames = 0;
        if (!OpenTape(config.tapePath, &fd, &pal, &frames, &error)) {
            std::fprintf(stderr, "kavor: %s: %s\n", config.tapePath.c_str(), error.c_str());
            continue;
        }
        // Ids count the camcorders that loaded: the second gets 0x5101, and one whose tape failed
        // uses up no id.
        UInt32 id = kFirstDeviceID + UInt32(world.camcorders.size());
        world.camcorders.push_back(std::make_shared<SimCamcorder>(config, id, fd, pal, frames));
    }
}

std::shared_ptr<SimCamcorder> Find(UInt32 deviceID) {
    SimWorld& world = World();
    std::lock_guard<std::mutex> lock(world.mutex);
    LoadLocked(world);
    for (auto& camcorder : world.camcorders)
        if (camcorder->Info().deviceID == deviceID) return camcorder;
    return nullptr;
}

} // namespace

// Reads the text line by line: "[camcorder]" begins a new entry and each "key = value" goes to the
// latest one. It stops at the first error and puts the line number in the message; the entries
// read so far remain in configs.
bool FWSimReadSettings(const std::string& text, const std::string& folder, std::vector<FWSimConfig>* configs,
                       std::string* error) {
    configs->clear();
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        if (line == "[camcorder]") {
            configs->emplace_back();
            continue;
        }
        if (line[0] == '[') return fail("unknown section " + line);
        // Split at the first equals sign, so the value itself may contain others.
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) return fail("no \"=\"");
        if (configs->empty()) return fail("a setting outside a [camcorder] section");
        std::string why;
        if (!ApplySetting(configs->back(), Trim(line.substr(0, equals)), Trim(line.substr(equals + 1)), folder, &why))
            return fail(why);
    }
    // Checked after the last line because the tape may stand anywhere in its section.
    for (const FWSimConfig& config : *configs)
        if (config.tapePath.empty()) {
            *error = "a camcorder without a tape";
            return false;
        }
    return true;
}

std::string FWSimSettingsPath() { return KavorConfigFolder() + "/dvsim.conf"; }

// Forgets the loaded camcorders; the next query loads the new file. Units still open keep their
// old camcorder running.
void FWSimUseSettingsFile(const std::string& path) {
    SimWorld& world = World();
    std::lock_guard<std::mutex> lock(world.mutex);
    world.path = path;
    world.pathSet = true;
    world.loaded = false;
    world.camcorders.clear();
    // Raised so that callers see a change even when the same number of camcorders comes back.
    world.generation.fetch_add(1);
}

void FWSimCopyUnits(std::vector<FWUnitInfo>& units) {
    SimWorld& world = World();
    std::lock_guard<std::mutex> lock(world.mutex);
    LoadLocked(world);
    for (auto& camcorder : world.camcorders)
        if (camcorder->Plugged()) units.push_back(camcorder->Info());
}

UInt32 FWSimGeneration() {
    SimWorld& world = World();
    std::lock_guard<std::mutex> lock(world.mutex);
    LoadLocked(world);
    UInt32 plugged = 0;
    for (std::size_t i = 0; i < world.camcorders.size(); ++i)
        if (world.camcorders[i]->Plugged()) plugged |= 1u << (i % 32);
    // With the first settings and camcorders 0 and 2 plugged in, the result is 0x10005. If
    // camcorder 0 goes it becomes 0x10004, so callers should test for a different number, not a
    // larger one.
    return world.generation.load() * 0x10000u + plugged;
}

std::unique_ptr<FWUnit> FWSimOpenUnit(UInt32 deviceID, FWStatus* status) {
    std::shared_ptr<SimCamcorder> camcorder = Find(deviceID);
    if (!camcorder || !camcorder->Plugged()) {
        *status = kFWNoDevice;
        return nullptr;
    }
    *status = kFWSuccess;
    // Constructing the unit attaches it, which starts the camcorder's thread if it is the first.
    return std::make_unique<SimUnit>(camcorder);
}

void FWSimReplug(UInt32 deviceID) {
    // An unknown id is ignored.
    if (std::shared_ptr<SimCamcorder> camcorder = Find(deviceID)) camcorder->Replug();
}
