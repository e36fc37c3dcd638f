// The recorder factory on emulated drives: the drive list's entry or the
// generic one, CMMCDrive for a drive before MMC-3 and CMMC3Drive for one
// that reports MMC-3; the revision text; the search for the next recorder.
#include "EmulatedDriveTest.h"

#include "iokit/mmcsim/MmcSimDisk.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/CDeviceSearcher.h"
#include "src/recording/mmc/CMMC3Drive.h"
#include "src/recording/mmc/CMMCDrive.h"
#include "src/recording/tRecorderInfo.h"

namespace {

std::string Text(const TCFString& s) {
    char text[256];
    return s.UTF8(255, text);
}

class Factory : public EmulatedDriveTest {};

TEST_F(Factory, AnUnlistedMMCDriveIsDrivenByTheGenericEntryAndMMC3PicksTheMMC3Class) {
    MmcSimConfig config = Config("ACME", "CD-RW 52X");
    config.capabilities.mmc3 = false;
    DeviceRef older = StartDrive(config);
    CRecorder* recorder = CreateFor(older);
    ASSERT_NE(recorder, nullptr);
    EXPECT_NE(dynamic_cast<CMMCDrive*>(recorder), nullptr);
    EXPECT_EQ(dynamic_cast<CMMC3Drive*>(recorder), nullptr);
    tRecorderInfo info;
    recorder->GetRecorderInfo(info);
    // Matched only by the generic entry: the level without parentheses.
    EXPECT_EQ(Text(info.firmware), "1.00 / MMC-1");
    EXPECT_EQ(Text(recorder->GetName()), "ACME CD-RW 52X");

    // A second drive of the same maker reports MMC-3.
    MmcSimConfig newer = Config("ACME", "DVD-RW 16X");
    newer.capabilities.mmc3 = true;
    AddDrive(newer);
    std::vector<DeviceRef> devices = Scan();
    ASSERT_EQ(devices.size(), 2u);
    recorder = CreateFor(devices[1]);
    ASSERT_NE(dynamic_cast<CMMC3Drive*>(recorder), nullptr);
    recorder->GetRecorderInfo(info);
    EXPECT_EQ(Text(info.firmware), "1.00 / MMC-3");
}

TEST_F(Factory, ADriveOfTheListTakesItsEntryAndShowsItsLevelInParentheses) {
    CRecorder* recorder = CreateFor(StartDrive(Config()));
    ASSERT_NE(dynamic_cast<CMMC3Drive*>(recorder), nullptr);
    tRecorderInfo info;
    recorder->GetRecorderInfo(info);
    EXPECT_EQ(Text(info.firmware), "1.00 / (MMC-3)");
    EXPECT_EQ(Text(recorder->GetName()), "Kavor Emulated Recorder");
}

TEST_F(Factory, ADriveThatIsNoRecorderGetsNone) {
    MmcSimConfig config = Config("ACME", "READER");
    // Neither form of MODE SENSE answers: no capabilities page.
    config.faultRules = {"fail 0x5a sense 5/20/00", "fail 0x1a sense 5/20/00"};
    EXPECT_EQ(CreateFor(StartDrive(config)), nullptr);
}

TEST_F(Factory, FamiliesPickTheClassAndAnUnknownOneMakesNothing) {
    DeviceRef device = StartDrive(Config());
    URecorder::Init();
    tDriveID id;
    ASSERT_TRUE(URecorder::GetDriveID(device, nullptr, id));
    struct Case {
        SInt32 family;
        bool made;
        bool mmc3;
    } cases[] = {{18, true, false}, {1018, true, false}, {39, true, true}, {1039, true, true}, {19, false, false}};
    for (const Case& c : cases) {
        id.family = c.family;
        std::unique_ptr<CRecorder> recorder(URecorder::CreateRecorder(device, id));
        EXPECT_EQ(recorder != nullptr, c.made) << c.family;
        EXPECT_EQ(dynamic_cast<CMMC3Drive*>(recorder.get()) != nullptr, c.mmc3) << c.family;
    }
    // A description that the application does not have makes nothing either.
    id.family = 18;
    id.descriptionID = 2999;
    EXPECT_EQ(URecorder::CreateRecorder(device, id), nullptr);
}

// Records the order in which the devices are offered and takes none.
class OrderSearcher : public CDeviceSearcher {
public:
    using CDeviceSearcher::CDeviceSearcher;
    bool CheckDevice(CDeviceInfo& device) override {
        offered.push_back(UDeviceList::FindDeviceRef(device.Device()));
        return false;
    }
    std::vector<long> offered;
};

TEST_F(Factory, TheSearchTriesTheDevicesBeforeTheCurrentOneTwiceThenTheRestFromTheEnd) {
    for (int i = 0; i < 3; ++i)
        AddDrive(Config("ACME", "DRIVE " + std::to_string(i)));
    Scan();
    UDeviceList::Scan(nullptr, 0);
    ASSERT_EQ(UDeviceList::NumDevices(), 3);
    OrderSearcher searcher(1);
    EXPECT_FALSE(UDeviceList::FindNextDevice(searcher, true));
    EXPECT_EQ(searcher.offered, (std::vector<long>{0, 0, 2, 1}));
}

TEST_F(Factory, FindRecorderMovesToTheNextRecorder) {
    for (int i = 0; i < 2; ++i)
        AddDrive(Config("ACME", "WRITER " + std::to_string(i)));
    std::vector<DeviceRef> devices = Scan();
    URecorder::Init();
    UDeviceList::Scan(nullptr, 0);
    URecorder::FindRecorder();
    ASSERT_NE(gRecorder, nullptr);
    DeviceRef first = gRecorder->GetDeviceRef();
    URecorder::FindRecorder();
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_NE(gRecorder->GetDeviceRef(), first);
    URecorder::FindRecorder();
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), first);
}

// Peripheral types in the order an all-devices scan enters them.
unsigned char NoteType(DeviceRef device, tDeviceInquiryData* inquiry, void* refCon) {
    static_cast<std::vector<std::pair<DeviceRef, int>>*>(refCon)->emplace_back(device, inquiry->bytes[0] & 0x1F);
    return 0;
}

TEST_F(Factory, ElevenDisksLeaveTheRecorderItsPlaceAndTheDiskListStillHasDisks) {
    AddDrive(Config("ACME", "WRITER"));
    std::vector<io_object_t> services;
    std::vector<std::shared_ptr<MmcSimDisk>> disks;
    for (int i = 0; i < 11; ++i) {
        MmcSimConfig config;
        config.peripheralType = 0;
        config.mediumPath = (fFolder / ("disk" + std::to_string(i))).string();
        config.capacity = 64;
        config.identity.product = "EMULATED DISK";
        config.identity.serial = "disk " + std::to_string(i);
        std::string error;
        disks.push_back(MmcSimDisk::Create(config, &error));
        ASSERT_TRUE(disks.back()) << error;
        services.push_back(MakeEmulatedPeripheralService(disks.back(), config.identity, i));
    }
    // The registry lists the recorder after the disks.
    services.push_back(MakeEmulatedRecorderService(fDrives[0], fConfigs[0].identity, 11));
    IORegistrySetSource(std::make_shared<FixedRegistry>(services));
    UDevices::Init(0, 0);

    // The device list of the disk target fills the slots, the recorder first.
    std::vector<std::pair<DeviceRef, int>> listed;
    UDevices::ScanAllBuses(&NoteType, &listed, nullptr, kScanAllDevices);
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](auto& d) { return d.second == 0; }), 9);

    // The recorder search sends nothing to the disks and finds the recorder.
    URecorder::Init();
    UDeviceList::Scan(nullptr, kScanRecorders);
    ASSERT_EQ(UDeviceList::NumDevices(), 1);
    URecorder::FindRecorder();
    ASSERT_NE(gRecorder, nullptr);
    DeviceRef recorder = gRecorder->GetDeviceRef();

    // Disks asked for again come back; the recorder keeps its slot and reference.
    listed.clear();
    UDevices::ScanAllBuses(&NoteType, &listed, nullptr, kScanAllDevices);
    ASSERT_EQ(listed.size(), 10u);
    EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](auto& d) { return d.second == 0; }), 9);
    EXPECT_NE(std::find_if(listed.begin(), listed.end(), [recorder](auto& d) { return d.first == recorder; }),
              listed.end());
}

} // namespace
