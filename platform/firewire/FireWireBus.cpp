/*
 * Finds AV/C tape units on the IEEE 1394 ports and opens them for DV reception, AV/C commands,
 * quadlet reads and bus resets. The public functions share one cached list of units, which
 * ScanLocked refreshes under its mutex. An opened BusFWUnit has a control handle for its whole
 * life and a receiver handle that exists from OpenForRead to CloseForRead and is polled by a
 * thread of its own. Frames travel on that thread through FrameStatic and Frame into the buffer
 * posted by Read, and Complete then calls the caller back.
 */
#include "firewire/FireWireBus.h"

#include <libavc1394/avc1394.h>
#include <libavc1394/rom1394.h>
#include <libiec61883/iec61883.h>
#include <libraw1394/raw1394.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <thread>
#include <utility>

namespace {

constexpr int kMostPorts = 16;
// A node id is a 10-bit bus number above a 6-bit node number. All ones in the bus part mean the
// local bus, so node 2 is 0xFFC2.
constexpr nodeid_t kLocalBus = 0xFFC0;
constexpr auto kRescanPeriod = std::chrono::seconds(2);

struct BusUnit {
    int port;
    nodeid_t node;
    FWUnitInfo info;
};

// The result and time of the last scan. The mutex is held for a whole scan, so other callers wait
// while the bus is read.
struct BusState {
    std::mutex mutex;
    std::vector<BusUnit> units;
    std::chrono::steady_clock::time_point scanned{};
    bool everScanned = false;
    UInt32 generation = 0;
};

// Allocated once and not deleted, so it stays usable while static objects are destroyed at exit.
BusState& State() {
    static BusState* state = new BusState;
    return *state;
}

// The unit's device id: its GUID folded to 32 bits, never 0.
UInt32 DeviceIDOf(UInt64 guid) {
    // For example 0x0800460212345678 gives 0x12345678 ^ 0x08004602 = 0x1A34107A.
    UInt32 id = UInt32(guid) ^ UInt32(guid >> 32);
    return id ? id : 1;
}

// The output plug's signal format: the 50/60 bit of a DVCR stream's FDF.
int InputStandard(raw1394handle_t handle, nodeid_t node) {
    // libavc1394 takes and gives quadlets as numbers, the first byte on top.
    quadlet_t request[2] = {0x01FF1900, 0xFFFFFFFF};
    unsigned int length = 0;
    quadlet_t* response = avc1394_transaction_block2(handle, node, request, 2, &length, 2);
    int standard = 0;
    // Bit 23 of the second quadlet decides. No answer, or a short one, counts as 525/60.
    if (response && length >= 2) standard = (response[1] >> 16 & 0x80) ? 1 : 0;
    // The response belongs to the handle until this call, so it has to be read before.
    avc1394_transaction_block_close(handle);
    return standard;
}

void ScanPort(int port, std::vector<BusUnit>& units) {
    raw1394handle_t handle = raw1394_new_handle_on_port(port);
    if (!handle) return;
    int count = raw1394_get_nodecount(handle);
    for (int i = 0; i < count; ++i) {
        nodeid_t node = nodeid_t(kLocalBus | i);
        rom1394_directory directory{};
        if (rom1394_get_directory(handle, node, &directory) < 0) continue;
        if (rom1394_get_node_type(&directory) == ROM1394_NODE_TYPE_AVC &&
            avc1394_check_subunit_type(handle, node, AVC1394_SUBUNIT_TYPE_VCR)) {
            BusUnit unit{port, node, {}};
            unit.info.guid = rom1394_get_guid(handle, node);
            unit.info.deviceID = DeviceIDOf(unit.info.guid);
            unit.info.unitSpecID = directory.unit_spec_id;
            unit.info.unitType = directory.unit_sw_version;
            // The string takes a copy, as rom1394_free_directory releases the label below.
            if (directory.label) unit.info.productName = directory.label;
            unit.info.inputStandard = InputStandard(handle, node);
            units.push_back(unit);
        }
        rom1394_free_directory(&directory);
    }
    raw1394_destroy_handle(handle);
}

void ScanLocked(BusState& state) {
    auto now = std::chrono::steady_clock::now();
    // Within two seconds of a scan the old list stands, so frequent calls do not load the bus.
    if (state.everScanned && now - state.scanned < kRescanPeriod) return;
    state.everScanned = true;
    state.scanned = now;
    std::vector<BusUnit> units;
    if (raw1394handle_t handle = raw1394_new_handle()) {
        raw1394_portinfo ports[kMostPorts];
        // The count may exceed the array, hence the min below; a negative count gives no passes at
        // all.
        int count = raw1394_get_port_info(handle, ports, kMostPorts);
        raw1394_destroy_handle(handle);
        for (int port = 0; port < std::min(count, kMostPorts); ++port) ScanPort(port, units);
    }
    // Units are compared by GUID and in order. One that merely got another node id leaves the
    // generation alone, but the stored list still takes its new node.
    bool same = units.size() == state.units.size() &&
                std::equal(units.begin(), units.end(), state.units.begin(),
                           [](const BusUnit& a, const BusUnit& b) { return a.info.guid == b.info.guid; });
    if (!same) ++state.generation;
    state.units = std::move(units);
}

// An opened unit. fMutex is recursive because completions run with it held and may post the next
// Read from inside. CloseForRead joins the receiving thread, so it has to be called from a
// different one.
class BusFWUnit : public FWUnit {
public:
    BusFWUnit(const BusUnit& unit, raw1394handle_t control) : fUnit(unit), fControl(control) {}
    ~BusFWUnit() override {
        CloseForRead();
        raw1394_destroy_handle(fControl);
    }
    const FWUnitInfo& Info() const override { return fUnit.info; }
    void SetNotifyProc(FWNotifyProc proc, void* refCon) override {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        fNotify = proc;
        fNotifyRefCon = refCon;
    }
    FWStatus OpenForRead() override;
    FWStatus CloseForRead() override;
    // Posts the request and returns; the next complete frame fills it from the receiving thread.
    // There is one slot, so the next read belongs after the completion of the last.
    FWStatus Read(void* buffer, long count, FWReadCompletion completion, void* refCon) override {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        if (!fReceiver) return kFWNotOpen;
        fBuffer = buffer;
        fCount = count;
        fCompletion = completion;
        fRefCon = refCon;
        return kFWSuccess;
    }
    FWStatus CancelPendingRead() override {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        Complete(kFWAborted, 0);
        return kFWSuccess;
    }
    FWStatus AVCTransaction(const UInt8* command, UInt8* response, int length) override;
    FWStatus ReadQuadlet(UInt64 address, UInt32* value) override {
        quadlet_t quadlet = 0;
        // The quadlet arrives in bus order, first byte highest, and is turned into a host number
        // below.
        if (raw1394_read(fControl, fUnit.node, address, 4, &quadlet) < 0) return kFWIOError;
        *value = ntohl(quadlet);
        return kFWSuccess;
    }
    FWStatus ResetBus() override { return raw1394_reset_bus_new(fControl, RAW1394_LONG_RESET) < 0 ? kFWIOError : 0; }

private:
    static int FrameStatic(unsigned char* data, int length, int complete, void* refCon) {
        static_cast<BusFWUnit*>(refCon)->Frame(data, length, complete != 0);
        return 0;
    }
    static int ResetStatic(raw1394handle_t handle, unsigned int generation) {
        // Transactions under an old generation fail, so the handle takes the new one before
        // BusReset reads the GUID.
        raw1394_update_generation(handle, generation);
        if (auto* self = static_cast<BusFWUnit*>(raw1394_get_userdata(handle))) self->BusReset(handle);
        return 0;
    }
    void Frame(const unsigned char* data, int length, bool complete);
    void BusReset(raw1394handle_t handle);
    void Receive();
    void Complete(FWStatus status, long actual);
    void Notify(UInt32 event) {
        if (fNotify) fNotify(fNotifyRefCon, fUnit.info.deviceID, event);
    }

    BusUnit fUnit;
    raw1394handle_t fControl;
    std::recursive_mutex fMutex;
    FWNotifyProc fNotify = nullptr;
    void* fNotifyRefCon = nullptr;
    raw1394handle_t fReceiver = nullptr;
    iec61883_dv_fb_t fFrames = nullptr;
    // While both plugs are negative there is no connection, and CloseForRead skips the disconnect.
    int fOutputPlug = -1, fInputPlug = -1, fBandwidth = 0, fChannel = -1;
    std::thread fThread;
    // Atomic because Receive reads it without fMutex.
    std::atomic<bool> fStop{false};
    void* fBuffer = nullptr;
    long fCount = 0;
    FWReadCompletion fCompletion = nullptr;
    void* fRefCon = nullptr;
};

// Sets up reception in order: handle, reset handler, channel, frame assembly, thread. Calling it
// again while open succeeds and changes nothing.
FWStatus BusFWUnit::OpenForRead() {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    if (fReceiver) return kFWSuccess;
    fReceiver = raw1394_new_handle_on_port(fUnit.port);
    if (!fReceiver) return kFWNoDevice;
    raw1394_set_userdata(fReceiver, this);
    raw1394_set_bus_reset_handler(fReceiver, ResetStatic);
    fChannel = iec61883_cmp_connect(fReceiver, fUnit.node, &fOutputPlug, raw1394_get_local_id(fReceiver),
                                    &fInputPlug, &fBandwidth);
    // A camcorder without connection management sends on the broadcast channel.
    if (fChannel < 0) fChannel = 63;
    fFrames = iec61883_dv_fb_init(fReceiver, FrameStatic, this);
    if (!fFrames || iec61883_dv_fb_start(fFrames, fChannel) < 0) {
        // fMutex is already held here, which the recursive mutex permits, and there is no thread
        // yet to join.
        CloseForRead();
        return kFWIOError;
    }
    // An earlier close leaves this true, and the new thread would then end at once.
    fStop = false;
    fThread = std::thread([this] { Receive(); });
    return kFWSuccess;
}

FWStatus BusFWUnit::CloseForRead() {
    std::thread thread;
    {
        std::lock_guard<std::recursive_mutex> lock(fMutex);
        if (!fReceiver) return kFWSuccess;
        fStop = true;
        thread = std::move(fThread);
    }
    // Joined with fMutex released: the thread takes it in Frame and could not finish otherwise.
    // The frame assembly and the receiver handle are in use until the thread has ended, so they
    // are freed after this.
    if (thread.joinable()) thread.join();
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // No thread is left to fill a waiting read, so it ends as aborted.
    Complete(kFWAborted, 0);
    if (fFrames) iec61883_dv_fb_close(fFrames);
    fFrames = nullptr;
    if (fOutputPlug >= 0 || fInputPlug >= 0)
        iec61883_cmp_disconnect(fReceiver, fUnit.node, fOutputPlug, raw1394_get_local_id(fReceiver), fInputPlug,
                                fChannel, fBandwidth);
    raw1394_destroy_handle(fReceiver);
    fReceiver = nullptr;
    return kFWSuccess;
}

void BusFWUnit::Receive() {
    int fd = raw1394_get_fd(fReceiver);
    while (!fStop) {
        // The 100 ms limit lets the loop notice fStop even when no data arrives.
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, 100) > 0 && raw1394_loop_iterate(fReceiver) < 0) break;
    }
}

void BusFWUnit::Frame(const unsigned char* data, int length, bool complete) {
    std::lock_guard<std::recursive_mutex> lock(fMutex);
    // A damaged frame, or one that finds no read waiting, is reported as dropped. A read that is
    // waiting stays posted for the next frame.
    if (!complete || !fCompletion) {
        Notify(kFWFrameDropped);
        return;
    }
    // A buffer smaller than the frame gets its beginning, and the completion reports that smaller
    // count.
    long count = std::min(long(length), fCount);
    std::memcpy(fBuffer, data, size_t(count));
    Complete(kFWSuccess, count);
}

void BusFWUnit::BusReset(raw1394handle_t handle) {
    // Node ids can be dealt out anew at a reset. The notice goes out if the old node id no longer
    // answers with this unit's GUID.
    if (rom1394_get_guid(handle, fUnit.node) != fUnit.info.guid) Notify(kFWDeviceChanged);
}

void BusFWUnit::Complete(FWStatus status, long actual) {
    // The slot is emptied before the call, so the completion can post a new read and no read is
    // completed twice.
    FWReadCompletion completion = std::exchange(fCompletion, nullptr);
    if (completion) completion(fRefCon, status, actual);
}

FWStatus BusFWUnit::AVCTransaction(const UInt8* command, UInt8* response, int length) {
    // Rounded up to whole quadlets: 8 bytes take 2, 9 bytes take 3. More than 16 quadlets, or 64
    // bytes, are refused.
    const int quadlets = (length + 3) / 4;
    quadlet_t request[16] = {};
    if (quadlets > 16) return kFWIOError;
    UInt8 bytes[64] = {};
    std::memcpy(bytes, command, size_t(length));
    // The first byte goes on top: 00 20 C3 75 becomes 0x0020C375.
    for (int i = 0; i < quadlets; ++i)
        request[i] = quadlet_t(bytes[4 * i]) << 24 | bytes[4 * i + 1] << 16 | bytes[4 * i + 2] << 8 | bytes[4 * i + 3];
    unsigned int answered = 0;
    quadlet_t* reply = avc1394_transaction_block2(fControl, fUnit.node, request, quadlets, &answered, 2);
    if (!reply) {
        avc1394_transaction_block_close(fControl);
        return kFWTimeout;
    }
    // Cleared so that a reply shorter than length ends in zeros and not in remains of the command.
    std::memset(bytes, 0, sizeof bytes);
    for (unsigned int i = 0; i < std::min(answered, 16u); ++i)
        for (int b = 0; b < 4; ++b) bytes[4 * i + b] = UInt8(reply[i] >> (24 - 8 * b));
    avc1394_transaction_block_close(fControl);
    std::memcpy(response, bytes, size_t(length));
    return kFWSuccess;
}

} // namespace

void FWBusCopyUnits(std::vector<FWUnitInfo>& units) {
    BusState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScanLocked(state);
    for (const BusUnit& unit : state.units) units.push_back(unit.info);
}

UInt32 FWBusGeneration() {
    BusState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Asking may itself start a scan, so the number can change without a call to FWBusCopyUnits.
    ScanLocked(state);
    return state.generation;
}

std::unique_ptr<FWUnit> FWBusOpenUnit(UInt32 deviceID, FWStatus* status) {
    BusState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    ScanLocked(state);
    for (const BusUnit& unit : state.units) {
        if (unit.info.deviceID != deviceID) continue;
        raw1394handle_t control = raw1394_new_handle_on_port(unit.port);
        if (!control) break;
        *status = kFWSuccess;
        // The unit takes over the control handle and destroys it in its destructor.
        return std::make_unique<BusFWUnit>(unit, control);
    }
    *status = kFWNoDevice;
    return nullptr;
}
