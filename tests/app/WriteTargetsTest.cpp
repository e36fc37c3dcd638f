// Writing a disc to a tape as a DDP master and onto a DVD-RAM medium used as
// a raw disk, from the document's commands, on emulated devices: a Python
// checker reads the tape's labels and files, xorriso and isoinfo read what
// reached the medium, and the marker tells how much was written.
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "iokit/mmcsim/MmcSimTape.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CChore.h"
#include "src/recording/CRecorder.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/recording/UHardDisk.h"
#include "src/recording/devices/UDevices.h"
#include "src/ui/progress/CThermometerPane.h"
#include "tests/foundation/threads/ThreadTestSupport.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/TestPaths.h"

#include <cstdio>
#include <fstream>

namespace {

// These are the numbers the document and its alerts use, passed to DoCommand() and compared with
// alertID, so they have to agree with the application's own.
constexpr long kHardDiskCommand = 25081;
constexpr long kTapeCommand = 25082;
constexpr long kCancelCommand = 25087;
constexpr short kOverwriteAlert = 532;
constexpr short kStopWritingAlert = 628;
constexpr short kDVDDiscType = 14;

// Gives back standard output and standard error in one string, so a failed check can show what the
// tool complained about. The status is the one from pclose(), 0 when the command exits with 0. If
// popen() fails the status is left as it was, which is why callers start it at -1. The redirection
// is appended to the text, so in a compound line it covers the last command alone.
std::string RunCommand(const std::string& command, int* status) {
    std::string out;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
    *status = pclose(pipe);
    return out;
}

// The user at the screen: confirms overwriting the disk and stopping a
// write, refuses the rest.
class ConfirmingPolicy : public RefusingPolicy {
public:
    // Answering 1 confirms. The overwrite question is counted, so that a test can tell whether the
    // user was asked, and how often, before anything was written.
    SInt16 AnswerAlert(const AlertRequest& alert) override {
        if (alert.alertID == kOverwriteAlert) {
            ++fConfirmations;
            return 1;
        }
        if (alert.alertID == kStopWritingAlert) return 1;
        return RefusingPolicy::AnswerAlert(alert);
    }
    // Stays 0 when a write is refused before the overwrite question comes up.
    int fConfirmations = 0;
};

// The user's click on the progress strip's own Stop button, once, as soon
// as the medium is being written.
class CancelWhileWriting : public CChore {
public:
    // Keeps a reference, so the drive has to outlive the chore.
    explicit CancelWhileWriting(MmcSimDrive& drive) : fDrive(drive) {}
    // Runs as an idle chore while the write command is still at work. It looks through the drive's
    // command log for operation code 0x2A, the SCSI WRITE(10), so the Stop comes after data has
    // begun to go to the medium and not while the write is being prepared.
    void Perform(long*) override {
        if (fDone || !gDoc || !gDoc->IsWriting() || !gDoc->GetWriteProgress()) return;
        for (const auto& cdb : fDrive.CommandLog())
            if (cdb[0] == 0x2A) {
                // Set before Cancel(), so that a further call of the chore in the meantime returns
                // at its first line and Stop is not pressed twice.
                fDone = true;
                gDoc->GetWriteProgress()->Cancel();
                return;
            }
    }
    bool fDone = false;

private:
    MmcSimDrive& fDrive;
};

// A test fills the document's disc from the folder made in SetUp(), plugs one emulated device,
// runs a write command through Command() and then reads the tape or medium image with outside
// tools or through UDevices. The medium images, the exported copies and the extracted trees lie
// under fHome.
class WriteTargetsTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        std::filesystem::create_directories(fHome / "Tree" / "Sub");
        std::ofstream(Path("Tree/read me.txt")) << "A file of the fixture folder.\n";
        std::ofstream sub(Path("Tree/Sub/numbers.bin"), std::ios::binary);
        // The byte values run through i * 7 modulo 256, so i = 37 gives 3. The length of 50000
        // bytes is 24 blocks of 2048 and 848 bytes more, so the file ends inside a block.
        for (int i = 0; i < 50000; ++i) sub.put(char(i * 7));
        // The write's threads time their waits in real time.
        SetCurrentClock(&SystemClock());
    }
    void TearDown() override {
        // The observer is a member of the fixture and is gone soon after this, so it has to be
        // taken out first.
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
        // An empty registry followed by a scan takes this test's device out of the picture before
        // the next test plugs its own.
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        UCDDriverPool::DisposePool();
    }

    std::string Path(const std::string& name) const { return (fHome / name).string(); }

    // The given services replace the whole registry, so they are the only devices that can be
    // found afterwards. The source has to be set before the scan, which would otherwise look at
    // the previous devices.
    void Plug(std::vector<io_object_t> services) {
        // The CD drive pool is built afresh for each test's devices.
        UCDDriverPool::DisposePool();
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
    }

    // Returns null after a recorded failure if the tape cannot be made, so callers assert on the
    // result before using it.
    std::shared_ptr<MmcSimTape> PlugTape() {
        MmcSimConfig config;
        // Type 1 is the SCSI peripheral type of sequential-access devices, that is, tapes.
        config.peripheralType = 1;
        config.mediumPath = Path("tape.bin");
        config.identity.product = "EMULATED TAPE";
        std::string error;
        auto tape = MmcSimTape::Create(config, &error);
        EXPECT_TRUE(tape) << error;
        if (tape) Plug({MakeEmulatedPeripheralService(tape, config.identity, 0)});
        return tape;
    }

    // The capacity counts blocks, the unit CalcDiscSize() is compared with below. The call waits
    // until the medium is ready, because a command sent earlier could meet a drive still spinning
    // up. If that wait runs out, a failure is recorded but the drive is still returned; null means
    // that it could not be created.
    std::shared_ptr<MmcSimDrive> PlugDVDRAM(UInt32 capacity = 0, MmcSimMedium medium = MmcSimMedium::DVDRAM) {
        MmcSimConfig config;
        config.medium = medium;
        config.mediumPath = Path("dvdram.bin");
        config.capacity = capacity;
        // Each test's drive is a device of its own to the scan.
        static int drives = 0;
        config.identity.serial = "dvd-ram " + std::to_string(++drives);
        std::string error;
        auto drive = MmcSimDrive::Create(config, &error, &SystemClock());
        EXPECT_TRUE(drive) << error;
        if (!drive) return nullptr;
        Plug({MakeEmulatedRecorderService(drive, config.identity, 0)});
        DeviceRef device = OnlyDevice();
        EXPECT_TRUE(threadtest::WaitUntil([device] { return UDevices::TestUnitReady(device) == 0; }))
            << "the medium never spun up";
        return drive;
    }

    // Needs a running document, so StartWithDocument() comes first. A failed assertion in here
    // leaves this helper, not the calling test.
    void FillDisc() {
        TFSSpec tree(Path("Tree").c_str());
        ASSERT_EQ(gDoc->GetDisc()->ChooseData(&tree, nullptr), noErr);
        gDoc->RefreshContentsPane(true, false);
    }

    // xorriso's copy of the image's files equals the fixture folder.
    void ExpectHoldsTree(const std::string& image, const std::string& out) {
        int status = -1;
        // The time limit turns a hanging xorriso into a nonzero status, so the test fails instead
        // of standing still.
        std::string extract = RunCommand(
            "timeout 30 xorriso -osirrox on -indev '" + image + "' -extract / '" + Path(out) + "'", &status);
        ASSERT_EQ(status, 0) << extract;
        // diff -r also reports files found on one side alone. The two desktop files are not part
        // of the fixture folder, so they are excluded to keep them from counting as a difference.
        std::string diff = RunCommand(
            "diff -r -x 'Desktop DB' -x 'Desktop DF' '" + Path("Tree") + "' '" + Path(out) + "'", &status);
        EXPECT_EQ(status, 0) << diff;
    }

    // The device of the emulated drive, as a new scan gives it.
    static DeviceRef OnlyDevice() {
        // The lambda captures nothing, so the list reaches it through refCon. Unless exactly one
        // device turns up the result is 0, which callers treat as no device.
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(
            [](DeviceRef device, tDeviceInquiryData*, void* refCon) -> unsigned char {
                static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
                return 0;
            },
            &found, nullptr, 0);
        return found.size() == 1 ? found[0] : 0;
    }

    // Turns the document's LException into its error code, so a test can compare outcomes as
    // numbers: 0 for a command that returned normally, 1 for a stopped one, -34 for a disc that
    // does not fit. Exceptions of other types pass through.
    static SInt32 Command(long command) {
        try {
            gDoc->DoCommand(command);
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    // The result is shorter than asked for when the file ends first, since it is cut to the count
    // actually read.
    std::string Bytes(const std::string& file, long long offset, size_t length) {
        std::ifstream in(Path(file), std::ios::binary);
        in.seekg(offset);
        std::string bytes(length, '\0');
        in.read(bytes.data(), std::streamsize(length));
        bytes.resize(size_t(in.gcount()));
        return bytes;
    }

    ConfirmingPolicy fUser;
    AlertRecorder fAlerts;
};

TEST_F(WriteTargetsTest, ADVDGoesToTapeAsADDPMaster) {
    if (access("/usr/bin/python3", X_OK) != 0 || std::system("command -v xorriso > /dev/null") != 0)
        GTEST_SKIP() << "python3 or xorriso is not installed";
    auto tape = PlugTape();
    ASSERT_TRUE(tape);
    StartWithDocument({CRiduDORURApp::kShiftKey});
    gDoc->SetDiscType(kDVDDiscType);
    FillDisc();

    ASSERT_EQ(Command(kTapeCommand), 0);
    // The command has come back and the write is over, so the tape image can be examined at once.
    EXPECT_FALSE(gDoc->IsWriting());
    EXPECT_FALSE(tape->CompressionEnabled()) << "the drive's compression is turned off";
    int status = -1;
    std::string checked = RunCommand("/usr/bin/python3 '" + kavortest::SourceDir() + "/tests/app/ddp_check.py' '" +
                                         Path("tape.bin") + "' '" + Path("main.dat") + "'",
                                     &status);
    ASSERT_EQ(status, 0) << checked;
    long sectors = gDoc->GetDisc()->NthTrack(1)->GetNumSectors();
    // The file is filled up to whole groups of 16 sectors, the size of a DVD error correction
    // block. With 100 sectors, (100 + 15) / 16 is 7, which makes 112 sectors or 229376 bytes.
    EXPECT_EQ(std::filesystem::file_size(Path("main.dat")), std::uintmax_t((sectors + 15) / 16 * 16 * 2048));
    // Reads from the end of the track's data to the end of the file. The padding is at most 15
    // sectors, 30720 bytes, so a request of 1 MiB covers it. If the track already fills its last
    // group the string is empty, and the search still gives npos.
    EXPECT_EQ(Bytes("main.dat", sectors * 2048LL, 1 << 20).find_first_not_of('\0'), std::string::npos)
        << "MAIN.DAT is padded with zero sectors";
    ExpectHoldsTree(Path("main.dat"), "from tape");
}

TEST_F(WriteTargetsTest, ADataDiscGoesOntoTheDVDRAMMediumAndIsMarked) {
    if (std::system("command -v isoinfo > /dev/null && command -v xorriso > /dev/null") != 0)
        GTEST_SKIP() << "isoinfo or xorriso is not installed";
    StartWithDocument({CRiduDORURApp::kShiftKey});
    FillDisc();
    // A small medium, so that its image is quickly read; room for the
    // blocks the marker checks.
    auto drive = PlugDVDRAM(2000);
    ASSERT_TRUE(drive);

    ASSERT_EQ(Command(kHardDiskCommand), 0);
    long sectors = gDoc->GetDisc()->NthTrack(1)->GetNumSectors();
    // Exactly one question: a second one would be as wrong as none.
    EXPECT_EQ(fUser.fConfirmations, 1);
    EXPECT_FALSE(gDoc->IsWriting());
    std::string error;
    // The outside tools read an ordinary image file, so the medium's contents are exported first.
    ASSERT_TRUE(drive->ExportISO(Path("medium.iso"), &error)) << error;
    int status = -1;
    std::string info = RunCommand("isoinfo -d -i '" + Path("medium.iso") + "'", &status);
    EXPECT_EQ(status, 0) << info;
    EXPECT_NE(info.find("Volume size is"), std::string::npos) << info;
    ExpectHoldsTree(Path("medium.iso"), "from disk");

    // The medium came out once written; put back, it shows its marker.
    EXPECT_TRUE(drive->GetState().trayOpen);
    // With the tray out there is no medium to read, so it goes back in, and the device is looked
    // up and waited for again before its blocks are read.
    drive->PressTrayButton();
    DeviceRef device = OnlyDevice();
    ASSERT_NE(device, 0u);
    EXPECT_TRUE(threadtest::WaitUntil([device] { return UDevices::TestUnitReady(device) == 0; }));
    // Blocks are read by whoever holds the device alone.
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    tHardDiskMarker marker;
    EXPECT_TRUE(UHardDisk::GetMarker(device, marker));
    EXPECT_EQ(long(marker.value), sectors) << "the marker holds the blocks written";
    UDevices::ReleaseDevice(device, true);
}

TEST_F(WriteTargetsTest, ACancelledWriteLeavesNoVolumeAndNoMarker) {
    // Enough data that the Stop comes while it is being written.
    std::ofstream big(Path("Tree/big.bin"), std::ios::binary);
    // 64 MiB come to 16384 pieces of 4096 bytes, each filled with one letter, so the file holds no
    // zero byte.
    for (int i = 0; i < (64 << 20) / 4096; ++i) big << std::string(4096, char('a' + i % 26));
    // The stream has to be closed before FillDisc(), or the tail of the file could still sit in
    // its buffer when the folder is taken in.
    big.close();
    StartWithDocument({CRiduDORURApp::kShiftKey});
    FillDisc();
    // The size depends on the contents, so the drive is plugged after filling. The 100 extra
    // blocks keep the write from being refused for lack of room, which would end the test before
    // the Stop.
    auto drive = PlugDVDRAM(UInt32(gDoc->GetDisc()->CalcDiscSize(false, false) + 100));
    ASSERT_TRUE(drive);
    CancelWhileWriting cancel(*drive);
    fApplication->AssignIdleChore(&cancel);

    EXPECT_EQ(Command(kHardDiskCommand), 1);
    // The chore is a local variable, so the application must let go of it before the test returns.
    fApplication->CancelIdleChore(&cancel);
    // Shows that the code 1 above came after the Stop was pressed and not from a command that gave
    // up for another reason.
    EXPECT_TRUE(cancel.fDone);
    EXPECT_FALSE(gDoc->IsWriting());
    // The checks below work whether or not a stopped write brings the medium out.
    if (drive->GetState().trayOpen) drive->PressTrayButton();
    DeviceRef device = OnlyDevice();
    EXPECT_TRUE(threadtest::WaitUntil([device] { return UDevices::TestUnitReady(device) == 0; }));
    ASSERT_EQ(UDevices::AcquireDevice(device, true), 0);
    std::vector<char> block(2048);
    // In ISO 9660 the volume descriptors begin at block 16, after the system area. Fifty zero
    // blocks therefore cover the place where a reader would look for a volume.
    for (long i = 0; i < 50; ++i) {
        ASSERT_EQ(UHardDisk::ReadWrite2KBlock(device, block.data(), i, 2048, false), 0);
        EXPECT_EQ(std::string(block.begin(), block.end()), std::string(2048, '\0')) << "block " << i;
    }
    tHardDiskMarker marker;
    long blockSize = 0;
    // A positive block number shows that this medium has a place for a marker, so the failing
    // GetMarker() below means that none was written there.
    EXPECT_GT(UHardDisk::GetMarkerBlock(device, blockSize), 0);
    EXPECT_FALSE(UHardDisk::GetMarker(device, marker));
    UDevices::ReleaseDevice(device, true);
}

TEST_F(WriteTargetsTest, ADiscOneBlockTooBigForTheMediumIsRefused) {
    StartWithDocument({CRiduDORURApp::kShiftKey});
    FillDisc();
    long size = gDoc->GetDisc()->CalcDiscSize(false, false);
    // One block less than the disc needs is the smallest shortage, so a check that is off by one
    // would let this write through.
    auto drive = PlugDVDRAM(UInt32(size - 1));
    ASSERT_TRUE(drive);
    // -34 is the Mac OS error for a full disk.
    EXPECT_EQ(Command(kHardDiskCommand), -34);
    EXPECT_EQ(fUser.fConfirmations, 0) << "nothing was asked before the refusal";
    EXPECT_FALSE(gDoc->IsWriting());
}

// Drives of the CD drive pool that neither are DVD-RAM drives nor hold a
// DVD-RAM medium are no target.
TEST_F(WriteTargetsTest, WithoutADVDRAMDriveTheUserIsToldSo) {
    StartWithDocument({CRiduDORURApp::kShiftKey});
    FillDisc();
    ASSERT_TRUE(PlugDVDRAM(0, MmcSimMedium::CDR));
    // The code is the same as for a stopped write, so the alert's text is needed to tell the two
    // apart.
    EXPECT_EQ(Command(kHardDiskCommand), 1);
    ASSERT_FALSE(fAlerts.shown.empty());
    std::string text;
    // The parts are joined because the test does not care which of the alert's texts holds the
    // message.
    for (const std::string& part : fAlerts.shown.back().texts) text += part + "|";
    EXPECT_NE(text.find("No DVD-RAM drive"), std::string::npos) << text;
    EXPECT_EQ(fUser.fConfirmations, 0);
}

} // namespace
