// Device copies on emulated devices: a disk of 512-byte blocks chosen and
// ranged in the block-count dialog and saved as an image holds the disk's
// blocks, its driver map cleared; CDs are cut to their first data track
// and lose the unreadable and empty blocks at its end; ranges set by script
// stay within the device and within 32 bits.
#include "tests/support/LoopApplicationTest.h"
#include "tests/support/FailureCode.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/events/Events.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDisk.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/contents/raw/CDataRawDisk.h"
#include "src/contents/raw/CRawSCSIBlocksDLOG.h"
#include "src/disc/kinds/CCDROMSCSICopyDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/UDisc.h"
#include "src/foundation/threads/LXThread.h"
#include "src/framework/dialogs/CIntegerText.h"
#include "src/framework/views/CControl.h"
#include "src/framework/views/CStaticTextControl.h"
#include "src/framework/windows/CWindow.h"
#include "tests/support/Utf8.h"
#include "src/images/CImageFileRecorder.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/UDevices.h"
#include "tests/pipeline/PipelineTestSupport.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/FixedRegistry.h"

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace {

constexpr UInt16 kVK_Return = 0x24;
constexpr UInt16 kVK_Option = 0x3A;

// SetDeviceChooser takes a plain function with no context argument, so the device to hand back
// travels through this global. A test sets it before calling SelectData.
DeviceRef gChosen = 0;
void ChooseScripted(DeviceRef& device, bool) { device = gChosen; }

// The global registry source, clock, preferences and device chooser are shared by the whole
// process. Each test therefore installs what it needs through this fixture, and TearDown puts
// neutral values back before the members die.
class RawDiskTest : public LoopApplicationTest {
protected:
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        LoopApplicationTest::SetUp();
        gPrefs = &fPrefs;
        // The process id keeps test programs running at the same time out of each other's folder.
        // Tests within one process reuse the name, so TearDown has to delete the folder.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-rawdisk-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        CDataRawDisk::SetDeviceChooser(&ChooseScripted);
    }
    void TearDown() override {
        CDataRawDisk::SetDeviceChooser(nullptr);
        KeyboardReleaseAllKeys();
        UCDDriverPool::DisposePool();
        // The empty registry goes in before the scan, so that this last scan finds no emulated
        // device from the finished test.
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{}));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        // AttachCD points the current clock at fClock, a member of this fixture, so the pointer
        // must be dropped before the fixture is destroyed. The same holds for gPrefs and fPrefs.
        SetCurrentClock(nullptr);
        gRecorder = nullptr;
        gPrefs = nullptr;
        std::filesystem::remove_all(fFolder);
        LoopApplicationTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }
    // A file that cannot be opened reads as an empty string, so a missing image shows up in the
    // caller's size check.
    std::string Read(const std::string& name) const {
        std::ifstream in(Path(name), std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    void Write(const std::string& name, const std::string& bytes) const {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before an emulated device is created on it.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    static DeviceRef Scan() {
        UDevices::Init(0, 0);
        std::vector<DeviceRef> found;
        UDevices::ScanAllBuses(&Found, &found, nullptr, kScanAllDevices);
        // Exactly one device may be attached. The check does not stop the test: with none found
        // the result is 0, which callers can test for.
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? 0 : found[0];
    }
    static unsigned char Found(DeviceRef device, tDeviceInquiryData*, void* refCon) {
        static_cast<std::vector<DeviceRef>*>(refCon)->push_back(device);
        return 0;
    }

    // An emulated disk whose file holds bytes; its reference.
    DeviceRef AttachDisk(const std::string& bytes, UInt32 blockSize) {
        Write("disk.img", bytes);
        MmcSimConfig config;
        config.peripheralType = 0;
        config.mediumPath = Path("disk.img");
        // The division counts whole blocks only; bytes left over at the end would lie outside the
        // disk. 1200 * 512 bytes give 1200 blocks.
        config.capacity = UInt32(bytes.size() / blockSize);
        config.blockSize = blockSize;
        config.identity.serial = "disk " + std::to_string(++fDisks);
        std::string error;
        fDisk = MmcSimDisk::Create(config, &error);
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failure is recorded
        // here and 0 tells the caller to stop.
        EXPECT_TRUE(fDisk) << error;
        if (!fDisk) return 0;
        IORegistrySetSource(
            std::make_shared<FixedRegistry>(MakeEmulatedPeripheralService(fDisk, config.identity, 0)));
        return Scan();
    }

    // An emulated drive with a CD laid out as given, in the pool of source
    // drives too; its reference.
    DeviceRef AttachCD(const std::string& medium, const std::string& layout) {
        SetCurrentClock(&fClock);
        Write("medium.bin", medium);
        // The configuration names only the medium, so the layout reaches the drive through this
        // file name: the medium's own name with .layout added.
        Write("medium.bin.layout", layout);
        MmcSimConfig config;
        config.mediumPath = Path("medium.bin");
        config.medium = MmcSimMedium::CDR;
        std::string error;
        fDrive = MmcSimDrive::Create(config, &error, &fClock);
        EXPECT_TRUE(fDrive) << error;
        if (!fDrive) return 0;
        // Virtual time moves on by two spin-up periods before the scan, without any real waiting.
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        auto registry = std::make_shared<FakeRegistrySource>();
        registry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
        IORegistrySetSource(registry);
        // The pool is rebuilt after the new registry is in place. The CD test attaches two drives
        // in turn, and the second must not meet a pool filled from the first.
        UCDDriverPool::DisposePool();
        UCDDriverPool::InitPool(true);
        return Scan();
    }

    static CRawSCSIBlocksDLOG* Front() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CRawSCSIBlocksDLOG*>(front->GetDirector()) : nullptr;
    }
    // Works only while the raw disk dialog is the front window, since the result of Front is used
    // unchecked. An item of another class gives null.
    template <class Pane> static Pane* Item(long item) { return dynamic_cast<Pane*>(Front()->FindViewByID(item)); }

    TestPrefs fPrefs;
    std::filesystem::path fFolder;
    std::shared_ptr<MmcSimDisk> fDisk;
    std::shared_ptr<MmcSimDrive> fDrive;
    VirtualClock fClock{0};
    int fDisks = 0;
};

// The same seed gives the same bytes on every run, so a failure can be repeated. Each char keeps
// the low 8 bits of one random number.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = char(random());
    return bytes;
}

TEST_F(RawDiskTest, AChosenRangeOfADiskIsSavedBlockForBlockWithoutItsDriverEntries) {
    // 1001 blocks of 512 bytes: the last sector is a quarter full.
    std::string disk = RandomBytes(1200 * 512, 7);
    // The letters ER mark block 0 as an Apple driver descriptor map; random bytes alone would not
    // be recognised as one.
    disk[0] = 'E';
    disk[1] = 'R';
    gChosen = AttachDisk(disk, 512);
    ASSERT_NE(gChosen, 0u);

    CCDROMSCSICopyDisc disc;
    CTrack* track = disc.CreateNewDataTrack();
    auto* content = dynamic_cast<CDataRawDisk*>(track->GetTrackData());
    ASSERT_NE(content, nullptr);
    std::vector<std::string> shown;
    std::vector<long> counts;
    auto units = [&](short unit) {
        // The unit is captured by value because the parameter is gone when the step runs, while
        // counts outlives the steps and can be shared by reference.
        return [&, unit] {
            Item<CControl>(CRawSCSIBlocksDLOG::kUnitsItem)->SetValue(unit);
            counts.push_back(Item<CIntegerText>(CRawSCSIBlocksDLOG::kCountItem)->GetIntValue());
        };
    };
    // These steps run while SelectData has the dialog open, so they must be set before that call.
    // The last one enters the count and then closes the dialog with Return.
    fApplication->steps = {[&] {
                               ASSERT_NE(Front(), nullptr);
                               for (long item : {CRawSCSIBlocksDLOG::kBlockSizeItem,
                                                 CRawSCSIBlocksDLOG::kBlockCountItem})
                                   shown.push_back(
                                       Utf8(Item<CStaticTextControl>(item)->GetTitle()));
                               counts.push_back(Item<CIntegerText>(CRawSCSIBlocksDLOG::kCountItem)->GetIntValue());
                           },
                           units(CRawSCSIBlocksDLOG::kMegabytesUnit), units(CRawSCSIBlocksDLOG::kBlocksUnit),
                           [] {
                               Item<CIntegerText>(CRawSCSIBlocksDLOG::kCountItem)->SetIntValue(1001);
                               HeadlessPresenter::PressKey(kVK_Return);
                           }};
    EXPECT_EQ(CodeOf([&] { content->SelectData(); }), 0);
    EXPECT_FALSE(fApplication->ranDry);
    EXPECT_EQ(shown, (std::vector<std::string>{"512", "1200"}));
    // The whole disk, not a megabyte of it, then the opening count again.
    EXPECT_EQ(counts, (std::vector<long>{1200, 0, 1200}));
    EXPECT_EQ(content->GetNumBlocks(), 1001u);
    // Four disk blocks fill one 2048-byte sector: 1001 / 4 is 250 with one block over, which needs
    // a sector of its own.
    EXPECT_EQ(content->GetNumSectors(), 251);
    disc.AddTrack(track, 1);
    EXPECT_EQ(UDisc::GetSCSIData(&disc), content);

    CImageFileRecorder recorder;
    TFSSpec target(Path("copy.img").c_str());
    ASSERT_EQ(recorder.CreateDiscImage(&disc, nullptr, target, disc.GetDiskImageOptions()), 0);
    std::string image = Read("copy.img");
    // The image may be longer than the range, because its last sector is only partly used; the
    // bytes after block 1001 are not compared.
    ASSERT_GE(image.size(), size_t(1001 * 512));
    std::string expected = disk.substr(0, 1001 * 512);
    // Bytes 16 to 23 of the map hold the driver count and the start and size of the first entry.
    // All other bytes must match the disk.
    std::fill(expected.begin() + 16, expected.begin() + 24, '\0');
    EXPECT_TRUE(image.compare(0, expected.size(), expected) == 0);
    // Had these bytes been zero on the disk already, the comparison above could not show that they
    // were cleared.
    EXPECT_NE(disk.substr(16, 8), std::string(8, '\0'));
}

TEST_F(RawDiskTest, ScriptedRangesStayOnTheDeviceAndWithin32Bits) {
    // 2,097,152 blocks of 2048 bytes are 4 GiB: the file is sparse.
    {
        std::ofstream out(Path("disk.img"), std::ios::binary);
    }
    // The size is 8 blocks more than 4 GiB, which leaves room to move the start of a 4 GiB range.
    // The ull suffix makes the product 64 bits wide; it does not fit in 32.
    std::filesystem::resize_file(Path("disk.img"), 2097160ull * 2048);
    MmcSimConfig config;
    config.peripheralType = 0;
    config.mediumPath = Path("disk.img");
    config.capacity = 2097160;
    config.blockSize = 2048;
    std::string error;
    fDisk = MmcSimDisk::Create(config, &error);
    ASSERT_TRUE(fDisk) << error;
    IORegistrySetSource(std::make_shared<FixedRegistry>(MakeEmulatedPeripheralService(fDisk, config.identity, 0)));
    DeviceRef device = Scan();

    CDataRawDisk content;
    EXPECT_EQ(CodeOf([&] { content.SetNumBlocks(10); }), paramErr) << "no device yet";
    EXPECT_EQ(CodeOf([&] { content.SetDeviceRef(device); }), 0);
    EXPECT_EQ(content.GetNumBlocks(), 2097160u);
    EXPECT_EQ(CodeOf([&] { content.SetMBytes(4096); }), 0);
    // At 512 blocks of 2048 bytes to the megabyte, 4096 MB are 2,097,152 blocks.
    EXPECT_EQ(content.GetNumBlocks(), 2097152u);
    EXPECT_EQ(content.GetMBytes(), 4096);
    // Start 8 plus 2,097,152 blocks ends exactly at block 2,097,160, the end of the device. Start
    // 9, or one more block from start 8, would pass it by one.
    EXPECT_EQ(CodeOf([&] { content.SetStartBlock(8); }), 0);
    EXPECT_EQ(CodeOf([&] { content.SetStartBlock(9); }), paramErr);
    EXPECT_EQ(CodeOf([&] { content.SetNumBlocks(2097153); }), paramErr);
    // 2^21 MB of 512-byte blocks is 2^32 blocks: refused, not cut to 0.
    EXPECT_EQ(CodeOf([&] { MBToBlocks(2097152, 512); }), paramErr);
    // The largest megabyte count that fits: 2,097,151 * 2048 is 2^32 - 2048.
    EXPECT_EQ(MBToBlocks(2097151, 512), 4294965248ul);
    EXPECT_EQ(CodeOf([&] { content.SetMBytes(long(0x80000000u)); }), paramErr);
    // The refused calls above must leave the earlier count untouched.
    EXPECT_EQ(content.GetNumBlocks(), 2097152u);
    EXPECT_EQ(BlocksToMB(2097152, 2048), 4096ul);
    EXPECT_EQ(BlocksToMB(2048, 512), 1ul);
}

TEST_F(RawDiskTest, CDsAreCutToTheirFirstDataTrack) {
    // Option stays down through both cases; TearDown releases it.
    KeyboardSetKeyDown(kVK_Option, true);
    struct Case {
        const char* what;
        std::string layout;
        unsigned long count;
    } cases[] = {
        // 1000 blocks of data, the last 150 empty, and two run-out blocks.
        {"track at once", "session 1 final 0\ntrack 1 0 1000 8 0 2 4 0\n", 1000 + 2 - 152},
        {"audio only", "session 1 final 0\ntrack 1 0 1002 0 1\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string medium = RandomBytes(1002 * 2352, 5);
        // Sectors 850 to 1001 are zeroed, 152 in all: the 150 empty data blocks and the two
        // run-out blocks. That leaves the 850 expected in the first case.
        std::fill(medium.begin() + 850 * 2352, medium.end(), '\0');
        DeviceRef device = AttachCD(medium, c.layout);
        ASSERT_NE(device, 0u);
        CDataRawDisk content;
        EXPECT_EQ(CodeOf([&] { content.SetDeviceRef(device); }), 0);
        EXPECT_EQ(content.GetNumBlocks(), c.count);
        // The driver is expected to be empty for the disc with 850 blocks, and not empty for the
        // audio disc, whose count is 0.
        EXPECT_EQ(content.GetDriver().IsEmpty(), c.count != 0);
        EXPECT_FALSE(content.GetDriverMapOption());
    }
}

} // namespace
