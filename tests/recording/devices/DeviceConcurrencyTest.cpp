// Commands on worker threads while the main thread rescans: a slot with a
// command in flight is neither emptied nor refilled until the command ends.
#include "DeviceTestSupport.h"

#include "src/recording/devices/DeviceNotifications.h"

#include <atomic>
#include <future>
#include <thread>

// Sets commands on worker threads against scans that empty and refill the device slots, and counts
// the events that changes bring. The first test holds one command inside a scripted device and
// shows that a scan waits for it. The second runs two workers without pause while one drive keeps
// leaving and returning. The third checks that changes pile up until DispatchDeviceNotifications
// runs and then make a single event.
TEST_F(DeviceTest, RescanWaitsForTheCommandInFlight) {
    auto device = PlugScripted(0);
    DeviceRef ref = Scan().at(0);
    device->Hold();
    std::future<OSErr> command =
        std::async(std::launch::async, [ref] { return UDevices::TestUnitReady(ref); });
    // The unplugging must not start before the command is inside the device, or the scan would
    // have nothing to wait for.
    ASSERT_TRUE(device->WaitForHeldCommand());

    TestRegistry().Unplug("scripted:0");
    std::future<long> scan = std::async(std::launch::async, [] { return XDeviceSupport::Scan(false); });
    EXPECT_EQ(scan.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "the scan must not empty the slot under the command";
    EXPECT_EQ(GetSlotWithID(ref), 0);

    device->Let();
    EXPECT_EQ(command.get(), 0);
    EXPECT_EQ(scan.get(), 0);
    // The slot is empty now, and a command on the old reference gets -16434, which is -50 after
    // folding.
    EXPECT_EQ(UDevices::TestUnitReady(ref), -16434);
}

TEST_F(DeviceTest, WorkersCommandWhileDevicesComeAndGo) {
    PlugDrive(0);
    PlugDrive(1);
    std::vector<DeviceRef> refs = Scan();
    ASSERT_EQ(refs.size(), 2u);
    std::atomic<bool> stop{false};
    std::atomic<int> unexpected{0};
    auto worker = [&](DeviceRef device) {
        char sense[18];
        while (!stop) {
            OSErr status = UDevices::TestUnitReady(device);
            // A drive without a disc answers 2, and -16434 means that the slot is empty at the
            // moment; both belong to this test. Other results are counted.
            if (status == 2)
                UDevices::RequestSense(device, 18, sense);
            else if (status != 0 && status != -16434)
                ++unexpected;
        }
    };
    std::thread first(worker, refs[0]);
    std::thread second(worker, refs[1]);
    for (int round = 0; round < 20; ++round) {
        TestRegistry().Unplug("mmcsim:1");
        XDeviceSupport::Scan(false);
        PlugDrive(1);
        XDeviceSupport::Scan(false);
    }
    stop = true;
    first.join();
    second.join();
    EXPECT_EQ(unexpected, 0);
    EXPECT_EQ(GetSlotWithID(refs[0]), 0) << "the device that stayed kept its reference";
    // Drive 1 is plugged in again at the end, but under a new reference, so the old one finds no
    // slot.
    EXPECT_EQ(GetSlotWithID(refs[1]), -1);
}

namespace {
std::atomic<int> gEvents{0};
std::atomic<UInt32> gLastEvent{0};
void Receive(UInt32 eventClass, UInt32 eventID) {
    if (eventClass == kKavorEventClass) {
        ++gEvents;
        gLastEvent = eventID;
    }
}
} // namespace

TEST_F(DeviceTest, OneDevicesChangedEventPerBatchOfChanges) {
    SetDeviceEventReceiver(Receive);
    gEvents = 0;
    // Takes up what earlier plugging left waiting; the counter is then cleared again so that the
    // counts below start from zero.
    DispatchDeviceNotifications();
    gEvents = 0;
    ASSERT_NE(DeviceNotificationPort(), nullptr);
    PlugDrive(0);
    PlugDrive(1);
    DispatchDeviceNotifications();
    EXPECT_EQ(gEvents, 1);
    EXPECT_EQ(gLastEvent, kDevicesChangedEvent);
    TestRegistry().Unplug("mmcsim:0");
    PlugDrive(2);
    DispatchDeviceNotifications();
    EXPECT_EQ(gEvents, 2) << "an arrival and a removal together make one event";
    DispatchDeviceNotifications();
    EXPECT_EQ(gEvents, 2);
    SendNotificationToKavor(true);
    EXPECT_EQ(gLastEvent, kNetworkRecorderGoneEvent);
    SetDeviceEventReceiver(nullptr);
}
