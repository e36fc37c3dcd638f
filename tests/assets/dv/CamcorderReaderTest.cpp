// The reader against the simulated camcorder: opening, reading frames into its
// receiver, AV/C commands with the camcorder's refusals, busy spells and
// removal, and the settings file that names the camcorders.
#include "firewire/FireWireSimulation.h"
#include "src/assets/dv/FWDV_CameraTransport.h"
#include "src/assets/dv/FWDV_Reader.h"
#include "tests/assets/dv/DVFrames.h"
#include "tests/support/ScratchFolderTest.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

class Collector : public FWDV_Reader::Receiver {
public:
    // The bytes are copied, so they stay valid after the call. The return value says whether to go
    // on: with stopAfter at 3 the first two frames answer true and the third false.
    bool ReceiveData(const unsigned char* data, int length) override {
        frames.emplace_back(data, data + length);
        return int(frames.size()) < stopAfter;
    }
    std::vector<std::vector<uint8_t>> frames;
    // So high that no test reaches it, which makes a receiver that accepts everything unless told
    // otherwise.
    int stopAfter = 1 << 30;
};

class CamcorderReader : public ScratchFolderTest {
protected:
    CamcorderReader() : ScratchFolderTest("kavor-dvreader") {}
    void TearDown() override {
        FWSimUseSettingsFile("");
        ScratchFolderTest::TearDown();
    }
    // The tape is a single scene, long enough by default for the tests that wait for a few frames.
    // Fault lines follow the product inside the same section.
    void Camcorder(const std::string& lines, int frames = 40) {
        WriteDVTape(Path("tape.dv"), {{frames, 0}});
        WriteFile("dvsim.conf", "[camcorder]\ntape = tape.dv\nproduct = DV-7\n" + lines);
        FWSimUseSettingsFile(Path("dvsim.conf"));
    }
    // Gives the reader's periodical its time until the test holds.
    template <typename Done> bool Pump(FWDV_Reader& reader, Done done, int seconds = 10) {
        // The steady clock is used because changes to the system time cannot shift the deadline.
        // The condition is tested before time is given, so nothing more is delivered once it
        // holds, and a reader that gets stuck yields false after the limit instead of hanging the
        // test.
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            reader.SpendTime(EventRecord{});
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return true;
    }
};

TEST(CamcorderSettings, MalformedFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Errors name the offending line, except for a missing tape, which no single line shows and
    // which can only be known once the section is complete. A fault lacking one of its parts, as
    // "busy c3", is refused as a whole and quoted in full.
    const Case cases[] = {
        {"tape = a.dv\n", "line 1: a setting outside a [camcorder] section"},
        {"[camcorder]\nfault = melt\n", "line 2: unknown fault \"melt\""},
        {"[camcorder]\nproduct = x\n", "a camcorder without a tape"},
        {"[camcorder]\ntape = a.dv\nfault = busy c3\n", "line 3: unknown fault \"busy c3\""},
        {"[tape]\n", "line 1: unknown section [tape]"},
    };
    for (const Case& c : cases) {
        std::vector<FWSimConfig> configs;
        std::string error;
        EXPECT_FALSE(FWSimReadSettings(c.text, "/f", &configs, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    std::vector<FWSimConfig> configs;
    std::string error;
    // The second argument is the folder that a relative tape name is resolved against, hence
    // "/f/a.dv". The command bytes of a fault are read as hexadecimal, and repeated fault lines
    // add up in their order.
    ASSERT_TRUE(FWSimReadSettings("[camcorder]\ntape = a.dv\nfault = rejected c4 65\nfault = unplug after 9\n", "/f",
                                  &configs, &error))
        << error;
    ASSERT_EQ(configs.size(), 1u);
    EXPECT_EQ(configs[0].tapePath, "/f/a.dv");
    ASSERT_EQ(configs[0].faults.size(), 2u);
    EXPECT_EQ(configs[0].faults[0].opcode, 0xC4);
    EXPECT_EQ(configs[0].faults[0].operand, 0x65);
    EXPECT_EQ(configs[0].faults[1].amount, 9);
}

TEST_F(CamcorderReader, WithoutACamcorderOpenSaysSo) {
    // No file of that name is written, so there are no camcorders. After the failed Open, starting
    // and closing are both refused as not open.
    FWSimUseSettingsFile(Path("none.conf"));
    FWDV_Reader reader(nullptr);
    EXPECT_EQ(reader.Open(), FWDV_Reader::kNoDVDevice);
    EXPECT_EQ(reader.StartReading(), FWDV_Reader::kNotOpen);
    EXPECT_EQ(reader.Close(), FWDV_Reader::kNotOpen);
}

TEST_F(CamcorderReader, PlayingTheTapeDeliversItsFramesInOrder) {
    Camcorder("");
    Collector collector;
    FWDV_Reader reader(&collector);
    ASSERT_EQ(reader.Open(), 0);
    // kNotOpen is the code for a call made in the wrong state, so a reader that is already open
    // answers with it too.
    EXPECT_EQ(reader.Open(), FWDV_Reader::kNotOpen);
    EXPECT_EQ(reader.GetFrameSize(), 120000);
    EXPECT_EQ(reader.GetDeviceName(), "DV-7");
    ASSERT_EQ(reader.StartReading(), 0);
    EXPECT_EQ(reader.StartReading(), FWDV_Reader::kNotOpen) << "a second start is refused";
    EXPECT_TRUE(reader.IsReading());
    // Reading starts before the tape plays, so that the first frames are not missed. StartReading
    // alone only listens; C3 75 sets the tape moving.
    ASSERT_EQ(reader.AVCCommand(0xC3, 0x75, true, 0, nullptr, nullptr, false), 0);
    ASSERT_TRUE(Pump(reader, [&] { return collector.frames.size() >= 5; }));
    // Five frames of 120000 bytes are compared with the tape's first 600000, frame i beginning at
    // i * 120000. This catches lost, doubled and reordered frames alike.
    std::vector<uint8_t> tape(120000 * 5);
    std::ifstream(Path("tape.dv"), std::ios::binary).read(reinterpret_cast<char*>(tape.data()), 120000 * 5);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_TRUE(std::equal(collector.frames[i].begin(), collector.frames[i].end(), tape.begin() + 120000 * i))
            << "frame " << i;
    int mode = 0, state = 0;
    ASSERT_EQ(reader.AVCGetTransportState(mode, state), 0);
    // The transport state comes back as the same two bytes that the command sent.
    EXPECT_EQ(mode, 0xC3);
    EXPECT_EQ(state, 0x75);
    EXPECT_GE(reader.AVCGetCurrentTrackNumber(), 5 << 0);
    EXPECT_EQ(reader.StopReading(), 0);
    EXPECT_EQ(reader.Close(), 0);
}

TEST_F(CamcorderReader, AReceiverThatDeclinesEndsTheReading) {
    Camcorder("");
    Collector collector;
    collector.stopAfter = 3;
    FWDV_Reader reader(&collector);
    ASSERT_EQ(reader.Open(), 0);
    ASSERT_EQ(reader.StartReading(), 0);
    ASSERT_EQ(reader.AVCCommand(0xC3, 0x75, true, 0, nullptr, nullptr, false), 0);
    ASSERT_TRUE(Pump(reader, [&] { return !reader.IsReading(); }));
    reader.SpendTime(EventRecord{});
    const size_t received = collector.frames.size();
    // At least 3, not exactly 3: the refusal has to stop later reads, but the count is only fixed
    // after one more round of SpendTime.
    EXPECT_GE(received, 3u);
    // 150 ms are more than four frames at video speed, time enough for a read that was still
    // running to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    reader.SpendTime(EventRecord{});
    EXPECT_EQ(collector.frames.size(), received) << "no further read after the refusal";
    // Stopping is no error although the reader has already ended the reading by itself.
    EXPECT_EQ(reader.StopReading(), 0);
}

TEST_F(CamcorderReader, RefusalsAndBusySpellsBecomeTheirCodes) {
    Camcorder("fault = rejected c4 65\nfault = not implemented c3 3c\nfault = busy d0 50\n");
    FWDV_Reader reader(nullptr);
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(reader.AVCCommand(0xC4, 0x65, true, 0, nullptr, nullptr, false), FWDV_Reader::kRejected);
    EXPECT_EQ(reader.AVCCommand(0xC3, 0x3C, true, 0, nullptr, nullptr, false), FWDV_Reader::kNotImplemented);
    // No fault is set for 99; the simulated camcorder simply does not know this command.
    EXPECT_EQ(reader.AVCCommand(0x99, 0x00, true, 0, nullptr, nullptr, false), FWDV_Reader::kNotImplemented);
    // 29 is out of range for this argument, so the call fails with -50, the Mac's parameter error,
    // and no play command is carried out.
    EXPECT_EQ(reader.AVCCommand(0xC3, 0x75, true, 29, nullptr, nullptr, false), -50);
    int mode = 0, state = 0;
    EXPECT_EQ(reader.AVCGetTransportState(mode, state), FWDV_Reader::kTimedOut) << "busy beyond 5 ms";
    // Waiting 60 ms outlasts the busy spell. The state read next is C4 60, where the tape stood
    // from the start, because none of the commands above took effect.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_EQ(reader.AVCGetTransportState(mode, state), 0) << "the busy spell is over";
    EXPECT_EQ(mode, 0xC4);
    EXPECT_EQ(state, 0x60);
    FWDV_CameraTransport transport(reader);
    EXPECT_EQ(transport.Set(FWDV_Transport::kWindingForward), 0);
    FWDV_Transport::State now = FWDV_Transport::kNoState;
    EXPECT_EQ(transport.Get(now), 0);
    EXPECT_EQ(now, FWDV_Transport::kWindingForward);
    // 9 is no value of the enumeration. The transport turns it down with -50 instead of sending
    // some command for it.
    EXPECT_EQ(transport.Set(FWDV_Transport::State(9)), -50);
}

TEST_F(CamcorderReader, AnUnpluggedCamcorderIsGoneForItsReader) {
    Camcorder("fault = unplug after 3\n");
    Collector collector;
    FWDV_Reader reader(&collector);
    ASSERT_EQ(reader.Open(), 0);
    ASSERT_EQ(reader.StartReading(), 0);
    ASSERT_EQ(reader.AVCCommand(0xC3, 0x75, true, 0, nullptr, nullptr, false), 0);
    // The loss is noticed while the reader is being given time, so the test has to pump and cannot
    // simply wait.
    ASSERT_TRUE(Pump(reader, [&] { return reader.DeviceGone(); }));
    EXPECT_EQ(reader.AVCCommand(0xC4, 0x60, true, 0, nullptr, nullptr, false), FWDV_Reader::kDeviceGone);
    std::vector<FWUnitInfo> units;
    FWSimCopyUnits(units);
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(reader.Close(), 0);
    EXPECT_FALSE(reader.DeviceGone()) << "Close clears it";
    // With the flag cleared, Open searches afresh. The unit is gone from the simulation's list,
    // and the answer is the same as when no camcorder was ever there.
    EXPECT_EQ(reader.Open(), FWDV_Reader::kNoDVDevice);
}

TEST_F(CamcorderReader, ADroppedFrameOfAnotherDeviceIsNotCounted) {
    Camcorder("");
    FWDV_Reader reader(nullptr);
    ASSERT_EQ(reader.Open(), 0);
    // The callback is called directly, with the reader as its context, to choose the device
    // number. One number too high must leave the count at 0, since frames dropped elsewhere are no
    // loss to this reader.
    FWDV_Reader::NotifyStatic(&reader, reader.GetDeviceID() + 1, kFWFrameDropped);
    EXPECT_EQ(reader.GetDroppedFrames(), 0);
    FWDV_Reader::NotifyStatic(&reader, reader.GetDeviceID(), kFWFrameDropped);
    EXPECT_EQ(reader.GetDroppedFrames(), 1);
}

} // namespace
