// The recorder settings sheet over emulated drives: the speed pop-up for
// what the recorder writes and what medium it holds, the medium line, the
// settings it reads and saves, the records that carry the settings between
// machines, and the sheet run through the application's loop by a scripted
// user (or skipped when nobody will answer).
#include "src/ui/recordersettings/CRecorderMediaInfo.h"
#include "src/ui/recordersettings/CRecorderMenu.h"
#include "src/ui/recordersettings/CRecorderSettings.h"
#include "src/ui/recordersettings/CRecorderSettingsDialog.h"
#include "src/ui/recordersettings/SpeedMaps.h"
#include "src/ui/recordersettings/UDiscInfo.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/hiview/HIView.h"
#include "iokit/EmulatedRecorders.h"
#include "iokit/IORegistry.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "resources/Resources.h"
#include "src/disc/CDisc.h"
#include "src/foundation/system/CPreferences.h"
#include "src/foundation/threads/LXThread.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/recording/CRecorder.h"
#include "src/recording/URecorder.h"
#include "src/recording/devices/CDeviceInfo.h"
#include "src/recording/devices/UDeviceList.h"
#include "src/recording/devices/UDevices.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/FixedRegistry.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// The preferences a write reads, kept in memory.
class MemoryPrefs : public CPreferences {
public:
    // Preferences without a field below answer a constant and drop what is set. Those with a field
    // keep it, so a test can preset a value before a sheet is built and read afterwards what the
    // sheet saved.
    short GetMarkerSetting() override { return 0; }
    void SetMarkerSetting(short) override {}
    void SetFadeSetting(short) override {}
    Boolean GetWriteCDText() override { return false; }
    Boolean GetPreferDAO() override { return dao; }
    Boolean GetUseHighQualityAudio() override { return false; }
    short GetCDWriteSpeed() override { return cdSpeed; }
    short GetDVDWriteSpeed() override { return dvdSpeed; }
    void SetFillIndicatorCDSectors(long) override {}
    void SetFillIndicatorDVDSectors(long) override {}
    Boolean GetCloseDisc() override { return closeDisc; }
    Boolean GetEnableBurnProof() override { return burnProof; }
    long GetRamCacheSize() override { return 0; }
    void SetPreferDAO(bool v) override { dao = v; }
    void SetEnableBurnProof(bool v) override { burnProof = v; }
    void SetCDWriteSpeed(short v) override { cdSpeed = v; }
    void SetDVDWriteSpeed(short v) override { dvdSpeed = v; }
    void SetCloseDisc(bool v) override { closeDisc = v; }
    short GetAfterWriteOption() override { return afterWriting; }
    void SetAfterWriteOption(short v) override { afterWriting = v; }
    bool GetVerifyData() override { return verify; }
    void SetVerifyData(bool v) override { verify = v; }
    bool GetDisplayRecorderSettings() override { return display; }
    void SetDisplayRecorderSettings(bool v) override { display = v; }

    // These starting values matter to the tests: 63 is the speed that the pop-up's Maximum item
    // stands for, and a test that wants to see a preference arrive sets it to something other than
    // the value here.
    bool dao = true, burnProof = true, closeDisc = true, verify = true, display = true;
    short cdSpeed = 63, dvdSpeed = 63, afterWriting = 3;
};

// A disc wanted only for its number of copies; asked for a data track, it gives null.
class CopiesDisc : public CDisc {
public:
    CopiesDisc() : CDisc(0, 0, 0) {}
    CTrack* CreateNewDataTrack() override { return nullptr; }
};

// A recorder on an emulated drive's device whose answers the test sets: what
// it writes, its unit status, its medium and its speeds.
class ScriptedRecorder : public CRecorder {
public:
    // The device is assigned in the body because fDevice is inherited, and a derived class cannot
    // name a base's member in its initializer list.
    ScriptedRecorder(DeviceRef device, bool writesCD, bool writesDVD) : fCD(writesCD), fDVD(writesDVD) {
        fDevice = device;
    }
    // The base fills the record first, so only the name and the two flags differ from what it
    // reports for the device. flag3 tells whether the recorder writes CDs, flag4 whether it writes
    // DVDs.
    void GetRecorderInfo(tRecorderInfo& info) override {
        CRecorder::GetRecorderInfo(info);
        info.name = TCFString("Scripted Drive");
        info.flag3 = fCD;
        info.flag4 = fDVD;
    }
    // The status comes out of the same record as the medium, so the two answers cannot contradict
    // each other.
    short TestUnitReady() override { return short(media.unitStatus); }
    tMediaInfo GetMediaInfo() override { return media; }
    long long GetSpeedMap() override { return (long long)speeds; }
    // The medium's type goes out through the parameter and its speeds come back as the result, one
    // bit for each speed.
    long long GetMediaSpeedMap(unsigned char& type) override {
        type = media.mediaType;
        return (long long)mediumSpeeds;
    }

    // No medium is the starting state, which the sheet shows as an open tray. The field is public
    // so that a test can change it while a sheet is up; the sheet notices at the next Tick.
    tMediaInfo media{kUnitNoMedium, 255, false, false, false, 0};
    // All 64 bits are set, so until a test narrows it the recorder puts no limit on the speeds
    // offered. In these maps bit n - 1 stands for speed n.
    UInt64 speeds = 0xFFFFFFFFFFFFFFFFULL;
    UInt64 mediumSpeeds = 0;

private:
    bool fCD, fDVD;
};

// Once no step is left the sheet is cancelled. The simulation command
// toggles the recorders' test mode, as the application's does.
class SheetLoop : public LoopApplication {
public:
    static constexpr long kSimulationCommand = 25030;
    void DoCommand(long command) override {
        if (command == kSimulationCommand)
            CRecorder::SetSimulationMode(!CRecorder::GetSimulationMode());
        else
            LoopApplication::DoCommand(command);
    }
};

// An item that cannot be read gives "?", which then shows up as a difference in the comparison
// instead of ending the test.
std::string MenuText(MenuRef menu, MenuItemIndex item) {
    CFStringRef text = nullptr;
    if (CopyMenuItemTextAsCFString(menu, item, &text) != noErr) return "?";
    // A Copy function leaves the caller owning the string; Adopt takes that ownership over, so
    // nothing has to be released here.
    std::string result = Utf8(TCFString::Adopt(text));
    return result;
}

// The items as the user reads them, separators as "-".
std::vector<std::string> MenuTexts(MenuRef menu) {
    std::vector<std::string> texts;
    // Menu items are counted from 1, so the last item is the count itself.
    for (MenuItemIndex item = 1; item <= CountMenuItems(menu); ++item) texts.push_back(MenuText(menu, item));
    return texts;
}

// Speeds({2, 4}, " DVD") gives "2x DVD" and "4x DVD", the wording of the pop-up's items.
std::vector<std::string> Speeds(std::initializer_list<int> speeds, const std::string& suffix) {
    std::vector<std::string> texts;
    for (int speed : speeds) texts.push_back(std::to_string(speed) + "x" + suffix);
    return texts;
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The fourteen standard CD speeds in menu order. They have to agree with kDefaultCDSpeedMap, whose
// count the first test checks.
const std::vector<std::string> kCDSpeeds =
    Speeds({1, 2, 4, 6, 8, 10, 12, 16, 20, 24, 32, 40, 48, 56}, "");

} // namespace

// Gives each test a new application, preferences held in memory and a folder of its own. A test
// first sets the preferences and attaches drives, or asks for a scripted recorder, then builds a
// sheet, and moves time on with Tick so that the sheet looks at the drive. gRecorder belongs to
// the fixture: TearDown deletes whichever recorder is current by then.
class RecorderSettingsTest : public ModelTest {
protected:
    // gtest calls this once, before the first test of the suite, so the threads are ready for all
    // of them.
    static void SetUpTestSuite() { LXThread::Init(); }

    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        SetInteractionPolicy(&fUser);
        fApplication = std::make_unique<SheetLoop>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The global pointer is kept and given back in TearDown, because fPrefs ends with the
        // fixture while gPrefs lives on.
        fSavedPrefs = gPrefs;
        gPrefs = &fPrefs;
        // The process number in the name keeps test processes that run at the same time out of
        // each other's folders.
        fFolder = std::filesystem::temp_directory_path() / ("recsettings-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        // This static outlives a sheet. Left over from a test that chose a DVD speed, it would
        // make the next test's sheet open on a different item; the simulation mode below is reset
        // for the same reason.
        CRecorderSettingsDialog::cLastSelectedSpeedIsCD = true;
        CRecorder::SetSimulationMode(false);
    }
    // Undoes SetUp and AttachDrives. The current recorder goes first, while the device it refers
    // to is still in the list. Then the test's drives leave the registry, and the scan, the
    // emptied list and the reset make the device code forget them. The application is destroyed
    // while gPrefs still points at the test's preferences.
    void TearDown() override {
        delete gRecorder;
        gRecorder = nullptr;
        IORegistrySetSource(std::make_shared<FixedRegistry>(nullptr));
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        UDeviceList::Empty();
        URecorder::Reset();
        fApplication.reset();
        gPrefs = fSavedPrefs;
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    // Emulated drives with blank CD-Rs, found by a device scan, in order.
    void AttachDrives(int count) {
        // Each drive gets its own serial and medium file from its index: SIM0 with medium0.bin,
        // SIM1 with medium1.bin. A second call with a larger count therefore repeats the earlier
        // identities and adds new ones, which the rescan test uses.
        std::vector<io_object_t> services;
        for (int index = 0; index < count; ++index) {
            MmcSimConfig config;
            config.medium = MmcSimMedium::CDR;
            config.mediumPath = (fFolder / ("medium" + std::to_string(index) + ".bin")).string();
            config.identity.serial = "SIM" + std::to_string(index);
            std::string error;
            // The drive runs on the fixture's clock, not on real time, so its progress depends on
            // how far a test advances that clock.
            auto drive = MmcSimDrive::Create(config, &error, &fClock);
            ASSERT_TRUE(drive) << error;
            services.push_back(MakeEmulatedRecorderService(drive, config.identity, index));
            fDrives.push_back(drive);
        }
        // The registry has to hold the services before the devices are looked up, and the scan is
        // what fills UDeviceList. The count at the end proves that no drive was missed and none
        // was left from before.
        IORegistrySetSource(std::make_shared<FixedRegistry>(services));
        UDevices::Init(0, 0);
        URecorder::Init();
        UDeviceList::Scan(nullptr, 0);
        ASSERT_EQ(UDeviceList::NumDevices(), count);
    }

    // The current recorder: a scripted one on the first drive.
    ScriptedRecorder* Recorder(bool writesCD, bool writesDVD) {
        // The new recorder is handed to gRecorder, and TearDown deletes it. The pointer returned
        // is for changing its answers while a sheet is up, and is no longer valid once the sheet
        // has switched to another recorder.
        AttachDrives(1);
        auto* recorder = new ScriptedRecorder(UDeviceList::NthDevicePtr(0)->Device(), writesCD, writesDVD);
        gRecorder = recorder;
        return recorder;
    }

    // A sheet for writing, filled from the preferences.
    std::unique_ptr<CRecorderSettingsDialog> Sheet(CDisc* disc = nullptr) {
        // The sheet is initialized before it is given settings, since the settings go into its
        // controls. CRecorderSettings reads the preferences here, so a test must change them
        // before it calls Sheet; later changes do not reach the open sheet.
        auto sheet = std::make_unique<CRecorderSettingsDialog>();
        sheet->IRecorderSettingsDialog(true);
        sheet->SetRecorderSettings(CRecorderSettings(true, disc));
        return sheet;
    }

    // One look at the drive, a second after the last.
    void Tick(CRecorderSettingsDialog& sheet) {
        // 60 * 1000000000 / 60 is 1000000000 nanoseconds, which is sixty ticks of a sixtieth of a
        // second.
        fClock.Advance(60 * 1000000000LL / 60);
        // No event loop is running in most of these tests, so the sheet is given its time by hand,
        // with an empty event.
        sheet.SpendTime(EventRecord{});
    }

    // Static, because the scripted steps further down are lambdas that capture nothing and so have
    // no fixture to call it on.
    static CHIView View(CRecorderSettingsDialog& sheet, OSType signature) {
        return sheet.GetNibDialog()->FindHIViewByID(signature, 0, true);
    }
    // The menu is asked of the pop-up control itself, so the tests read the same items that the
    // user would open.
    static MenuRef SpeedMenu(CRecorderSettingsDialog& sheet) {
        MenuRef menu = nullptr;
        View(sheet, 'Rspd').GetData(kControlPopupButtonMenuHandleTag, kControlMenuPart, sizeof menu, nullptr, &menu);
        return menu;
    }
    // The command carries no item number, so the sheet has to take the choice from the control.
    // The value must therefore be set before the command is sent; the other way round the sheet
    // would read the old item.
    static void ChooseSpeed(CRecorderSettingsDialog& sheet, SInt32 item) {
        View(sheet, 'Rspd').SetValue(item);
        HICommand command{0, 'Rspd', {}};
        sheet.ProcessHICommand(command, nullptr, nullptr);
    }

    ScriptedPolicy fUser;
    MemoryPrefs fPrefs;
    CPreferences* fSavedPrefs = nullptr;
    std::unique_ptr<SheetLoop> fApplication;
    std::vector<std::shared_ptr<MmcSimDrive>> fDrives;
    std::filesystem::path fFolder;
    // -1 until SetUp has opened the resource file.
    short fResources = -1;
};

// --- Speed maps and media texts

TEST(SpeedMapTest, MapsCountPlaceAndFindTheirSpeeds) {
    // The highest bit set gives the top speed: bit 55 means 56x and bit 63 means 64x. An empty map
    // still answers 1, so there is always a speed to write at.
    EXPECT_EQ(MaxSpeed(kDefaultCDSpeedMap), 56);
    EXPECT_EQ(MaxSpeed(kDefaultDVDSpeedMap), 8);
    EXPECT_EQ(MaxSpeed(0), 1);
    EXPECT_EQ(MaxSpeed(1ULL << 63), 64);
    EXPECT_EQ(CountSpeedsInMap(kDefaultCDSpeedMap), 14);
    EXPECT_EQ(CountSpeedsInMap(kDefaultDVDSpeedMap), 4);
    struct Case {
        short speed;
        short position;
    };
    // Positions count only the speeds that are in the map. 16x is the eighth of 1, 2, 4, 6, 8, 10,
    // 12, 16, so it maps to 8 and back.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{16, 8}, Case{56, 14}}) {
        EXPECT_EQ(Speed2MenuItem(c.speed, kDefaultCDSpeedMap), c.position) << c.speed;
        EXPECT_EQ(MenuItem2Speed(c.position, kDefaultCDSpeedMap), c.speed) << c.position;
    }
    // Neither direction fails on a miss. A speed that is not in the map, such as 63, gives
    // position 1, and a position past the fourteen entries gives 63.
    EXPECT_EQ(Speed2MenuItem(63, kDefaultCDSpeedMap), 1);
    EXPECT_EQ(MenuItem2Speed(15, kDefaultCDSpeedMap), 63);
    EXPECT_EQ(MenuItem2Speed(4, kDefaultDVDSpeedMap), 8);
}

// One recorder code covers several kinds of medium, told apart by the two flags. Code 1 is kind 9
// with neither flag, 12 when writable and 13 when erasable as well. A code outside the table, such
// as 9, gives kind 1 whatever the flags say, the same as code 0 with neither flag.
TEST(MediumKindTest, TheRecordersCodeAndTheDiscsStateGiveTheKind) {
    struct Case {
        unsigned char code;
        bool writable, erasable;
        short kind;
    };
    for (Case c : {Case{0, false, false, 1}, Case{0, true, false, 3}, Case{0, false, true, 4}, Case{1, false, false, 9},
                   Case{1, true, true, 13}, Case{1, true, false, 12}, Case{2, false, true, 5}, Case{2, true, true, 8},
                   Case{2, true, false, 7}, Case{3, false, true, 15}, Case{3, true, false, 14}, Case{4, true, true, 11},
                   Case{5, false, false, 10}, Case{9, true, true, 1}}) {
        EXPECT_EQ(UDiscInfo::DeriveMediumType(c.code, c.writable, c.erasable), c.kind) << int(c.code);
    }
}

TEST_F(RecorderSettingsTest, TheMediumLineNamesTheMediumOrTheDrivesState) {
    // The parameters stand in the order of the case table below: unit status, medium type, then
    // blank, writable and erasable.
    auto info = [](SInt32 unit, UInt8 type, bool blank, bool writable, bool erasable) {
        CRecorderMediaInfo media;
        media.TestUnitReadyResult = unit;
        media.MediaType = type;
        media.IsBlank = blank;
        media.IsWritable = writable;
        media.IsErasable = erasable;
        return media;
    };
    struct Case {
        CRecorderMediaInfo media;
        const char* text;
    };
    // Only status 0 makes the line describe the medium, with "Blank" in front or "Not writable"
    // behind. Type 200 is not a known one and reads as a CD-ROM. With any other status in the
    // table the drive's state decides the text, and -1 leaves the line empty.
    for (const Case& c : {Case{info(0, 0, true, true, false), "Blank CD-R"}, Case{info(0, 0, false, true, false), "CD-R"},
                          Case{info(0, 0, false, false, true), "CD-RW - Not writable"},
                          Case{info(0, 3, true, true, false), "Blank DVD+R"},
                          Case{info(0, 200, false, false, false), "CD-ROM - Not writable"},
                          Case{info(1, 255, false, false, false), "Tray open"},
                          Case{info(2, 255, false, false, false), "No disc"},
                          Case{info(3, 255, false, false, false), "No disc"},
                          Case{info(4, 255, false, false, false), "Waiting\u2026"},
                          Case{info(-1, 255, false, false, false), ""}}) {
        EXPECT_EQ(Utf8(BuildMediaInfoString(c.media)), c.text);
    }
    // A kind without a name still gives a text to show.
    EXPECT_EQ(Utf8(UDiscInfo::GetMediumTypeString(99)), "Unknown medium");
}

// --- The records

TEST_F(RecorderSettingsTest, SettingsTravelAsAnItemListAndMissingItemsTakeThePreferences) {
    // The values differ from those MemoryPrefs starts with, so the checks below cannot pass on the
    // defaults.
    fPrefs.cdSpeed = 16;
    fPrefs.afterWriting = 2;
    fPrefs.verify = false;
    CRecorderSettings sent(true, nullptr);
    sent.NumCopies = 3;
    sent.SimulationMode = true;
    const TCFString wire = sent.Serialize();
    // The string is copied out as UTF-16 units because its first unit is a count and not a letter.
    std::u16string units(size_t(wire.Length()), u'\0');
    wire.Unicode(wire.Length(), reinterpret_cast<unsigned short*>(units.data()));
    // Each item starts with its length. "SpeedCD=16" has ten characters, hence 0x0A, and the
    // comparison takes eleven units: the count and the item.
    EXPECT_EQ(units.substr(0, 11), std::u16string(u"\x0ASpeedCD=16"));

    CRecorderSettings got(wire);
    EXPECT_EQ(got.SpeedCD, 16);
    EXPECT_EQ(got.SpeedDVD, 63);
    // Copies and simulation mode are not preferences, so 3 and true can only have come through the
    // list; without their items they are 1 and false, as the empty list shows further down.
    EXPECT_EQ(got.NumCopies, 3);
    EXPECT_EQ(got.MountEjectOption, 2);
    EXPECT_FALSE(got.VerifyData);
    EXPECT_TRUE(got.SimulationMode);
    EXPECT_TRUE(got.CloseDisc && got.BurnProof && got.WriteDAO && got.DisplaySettings);

    // Changed after the first list was read, so that the 8 below shows the preferences being read
    // when the settings are built.
    fPrefs.cdSpeed = 8;
    // The braces are needed: with parentheses this line would declare a function and not an
    // object.
    CRecorderSettings empty{TCFString()};
    EXPECT_EQ(empty.SpeedCD, 8);
    EXPECT_EQ(empty.NumCopies, 1);
    EXPECT_FALSE(empty.SimulationMode);
    // A number with letters after it, and an item cut short, are not read.
    CRecorderSettings odd{TCFString("\x0ANumCopies=") + TCFString("\x0CSpeedCD=12x") + TCFString("\x09NumCopies=7")};
    // The first item's count of ten covers "NumCopies=" and leaves no number behind the sign. A
    // setting without a readable number keeps its default, here one copy and the preference's 8x.
    EXPECT_EQ(odd.NumCopies, 1);
    EXPECT_EQ(odd.SpeedCD, 8);
}

TEST_F(RecorderSettingsTest, TheMediumRecordRoundTripsAndDefaultsWhenItemsAreMissing) {
    CRecorderMediaInfo empty{TCFString()};
    // A record with nothing in it equals one newly made: status 1 and type 255, which the medium
    // line shows as an open tray.
    EXPECT_EQ(empty, CRecorderMediaInfo());
    EXPECT_EQ(empty.TestUnitReadyResult, 1);
    EXPECT_EQ(empty.MediaType, 255);

    CRecorderMediaInfo media;
    media.TestUnitReadyResult = 0;
    media.MediaType = 3;
    media.IsBlank = media.IsWritable = true;
    // At 2048 bytes a sector this is 4700372992 bytes, the capacity of a blank single-layer DVD+R,
    // and a number that would not fit in 16 bits.
    media.FreeSectors = 2295104;
    CRecorderMediaInfo back(media.Serialize());
    EXPECT_EQ(back, media);
    // A single changed flag must make the records unequal.
    back.IsErasable = true;
    EXPECT_NE(back, media);
}

// The limit holds in both directions: a disc with 0 copies is read as 1, and a setting of -2 is
// saved to the disc as 1. Saving also writes the preferences, as the DVD speed shows.
TEST_F(RecorderSettingsTest, CopiesComeFromTheDiscAndAreNeverFewerThanOne) {
    CopiesDisc disc;
    disc.SetNumCopies(0);
    EXPECT_EQ(CRecorderSettings(true, &disc).NumCopies, 1);
    disc.SetNumCopies(4);
    EXPECT_EQ(CRecorderSettings(true, &disc).NumCopies, 4);
    CRecorderSettings settings(true, nullptr);
    settings.NumCopies = -2;
    settings.SpeedDVD = 4;
    settings.SaveToPrefs(&disc);
    EXPECT_EQ(disc.GetNumCopies(), 1);
    EXPECT_EQ(fPrefs.dvdSpeed, 4);
}

// --- The speed pop-up

struct SpeedCase {
    const char* name;
    bool writesCD, writesDVD;
    tMediaInfo media;
    // The medium's own speeds as a bit map; 0 means that it names none.
    UInt64 mediumSpeeds;
    std::vector<std::string> items;
    // Last in the struct so that most cases can leave it out; the recorder then allows every
    // speed.
    UInt64 recorderSpeeds = ~0ULL;
};

// Bits({4, 16}) sets bits 3 and 15, which is 0x8008. Speeds must lie between 1 and 64, and the 1
// is shifted as a 64-bit number because an int would run out of bits for the higher ones.
constexpr UInt64 Bits(std::initializer_list<int> speeds) {
    UInt64 map = 0;
    for (int speed : speeds) map |= 1ULL << (speed - 1);
    return map;
}

TEST_F(RecorderSettingsTest, TheSpeedPopupListsWhatTheRecorderAndItsMediumOffer) {
    const tMediaInfo none{kUnitNoMedium, 255, false, false, false, 0};
    const tMediaInfo blankDVD{kUnitReady, kMediaDVDPlusR, true, true, false, 2295104};
    // At 75 sectors a second, 359847 sectors are just under 80 minutes.
    const tMediaInfo blankCD{kUnitReady, kMediaCD, true, true, false, 359847};
    // 0x8A has bits 1, 3 and 7 set, so that DVD offers 2x, 4x and 8x, and one that names no speeds
    // offers 1x alone. For the blank CD-R the drive's speeds decide the list: 5x is dropped
    // because it is not a standard speed, while 52x, not standard either, stays because it is the
    // drive's fastest. The medium's 4x and 16x do not shorten the list.
    const std::vector<SpeedCase> cases = {
        {"CD only, no medium", true, false, none, 0, Join({{"Maximum", "-"}, kCDSpeeds})},
        {"CD and DVD, no medium", true, true, none, 0,
         Join({{"Maximum", "-"}, kCDSpeeds, {"-"}, Speeds({1, 2, 4, 8}, " DVD")})},
        {"blank DVD, no speeds of its own", true, true, blankDVD, 0, {"Maximum", "-", "1x DVD"}},
        {"blank DVD with speeds", true, true, blankDVD, 0x8A, Join({{"Maximum", "-"}, Speeds({2, 4, 8}, " DVD")})},
        // The standard speeds the drive writes, and its own top speed.
        {"blank CD-R", true, true, blankCD, Bits({4, 16}), Join({{"Maximum", "-"}, Speeds({1, 2, 4, 16, 24, 52}, "")}),
         Bits({1, 2, 4, 5, 16, 24, 52})},
    };
    for (const SpeedCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRecorder* recorder = Recorder(c.writesCD, c.writesDVD);
        recorder->media = c.media;
        recorder->mediumSpeeds = c.mediumSpeeds;
        recorder->speeds = c.recorderSpeeds;
        auto sheet = Sheet();
        Tick(*sheet);
        EXPECT_EQ(MenuTexts(SpeedMenu(*sheet)), c.items);
        // The medium seen at the Tick also settles the kind of speed: a DVD+R turns the flag to
        // DVD, while no medium leaves it at CD as SetUp set it.
        EXPECT_EQ(CRecorderSettingsDialog::cLastSelectedSpeedIsCD, c.media.mediaType != kMediaDVDPlusR);
        EXPECT_EQ(View(*sheet, 'Rspd').GetValue(), 1);
        // The control's maximum has to follow the number of items, or those past the old maximum
        // could not be chosen.
        EXPECT_EQ(View(*sheet, 'Rspd').GetMaximum(), SInt32(c.items.size()));
        // The sheet must go before TearDown deletes the recorder and the application. Calling
        // TearDown and SetUp by hand then gives the next case a new drive, and gtest's own
        // TearDown undoes the last SetUp.
        sheet.reset();
        TearDown();
        SetUp();
    }
}

// Where the medium offers fewer speeds than the list, what it takes is bold
// and the rest italic.
TEST_F(RecorderSettingsTest, TheMediumsOwnSpeedsStandOutInTheList) {
    ScriptedRecorder* recorder = Recorder(true, false);
    recorder->media = tMediaInfo{kUnitReady, kMediaCD, true, true, false, 359847};
    recorder->mediumSpeeds = Bits({4, 16});
    auto sheet = Sheet();
    Tick(*sheet);
    MenuRef menu = SpeedMenu(*sheet);
    // -1 is not a style, so a call that set nothing would fail the check.
    SInt16 style = -1;
    // Maximum is item 1, the line item 2 and 1x item 3, which puts 2x at item 4 and 4x at item 5.
    // The medium takes 4x but not 2x.
    GetItemStyle(menu, 5, &style); // 4x
    EXPECT_EQ(style, bold);
    GetItemStyle(menu, 4, &style); // 2x
    EXPECT_EQ(style, italic);
}

TEST_F(RecorderSettingsTest, ItemsChooseTheirSpeedsAndTheKindOfTheLastChoiceIsKept) {
    Recorder(true, true);
    auto sheet = Sheet();
    // Maximum, a line, fourteen CD speeds, a line and four DVD speeds: 1 + 1 + 14 + 1 + 4 = 21.
    ASSERT_EQ(CountMenuItems(SpeedMenu(*sheet)), 21);
    ChooseSpeed(*sheet, 4);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedCD, 2);
    EXPECT_TRUE(CRecorderSettingsDialog::cLastSelectedSpeedIsCD);
    // Item 17 is the line between the two groups, so 18 is 1x DVD. Choosing it leaves the CD speed
    // at 2.
    ChooseSpeed(*sheet, 18);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedDVD, 1);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedCD, 2);
    EXPECT_FALSE(CRecorderSettingsDialog::cLastSelectedSpeedIsCD);
    // Maximum belongs to neither group and sets both speeds to 63.
    ChooseSpeed(*sheet, 1);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedCD, 63);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedDVD, 63);

    // The next sheet opens on the DVD speed chosen last.
    fPrefs.dvdSpeed = 4;
    fPrefs.cdSpeed = 16;
    // 4x is the third DVD speed, and the DVD group starts after item 17. The flag still says DVD
    // here, because choosing Maximum did not change it.
    EXPECT_EQ(View(*Sheet(), 'Rspd').GetValue(), 17 + 3);
    CRecorderSettingsDialog::cLastSelectedSpeedIsCD = true;
    // 16x is the eighth CD speed, and the CD group starts after item 2. The two sheets differ only
    // in the flag.
    EXPECT_EQ(View(*Sheet(), 'Rspd').GetValue(), 2 + 8);
}

TEST_F(RecorderSettingsTest, ASpeedTheListLacksSelectsTheMaximumAndStaysChosen) {
    Recorder(true, false);
    // 5x is not a standard CD speed, so the pop-up has no item for it and shows Maximum. The
    // setting stays 5 as long as the user does not touch the pop-up, so opening the sheet does not
    // overwrite the preference.
    fPrefs.cdSpeed = 5;
    auto sheet = Sheet();
    EXPECT_EQ(View(*sheet, 'Rspd').GetValue(), 1);
    EXPECT_EQ(sheet->GetRecorderSettings().SpeedCD, 5);
}

// --- The drive

TEST_F(RecorderSettingsTest, TheSheetFollowsTheDrivesState) {
    ScriptedRecorder* recorder = Recorder(true, false);
    // The scripted recorder starts without a medium. Of the close-tray and eject buttons just one
    // is visible at a time, and which one depends on the state seen at the last Tick.
    auto sheet = Sheet();
    Tick(*sheet);
    EXPECT_EQ(Utf8(View(*sheet, 'Rdsc').GetStaticText()), "Tray open");
    EXPECT_TRUE(View(*sheet, 'TCls').IsVisible());
    EXPECT_FALSE(View(*sheet, 'Ejec').IsVisible());
    EXPECT_FALSE(View(*sheet, 'Rbsy').IsVisible());

    // Changing the recorder's answer does nothing to the sheet by itself; the next Tick makes it
    // look again and swap the buttons.
    recorder->media = tMediaInfo{kUnitBusy, 255, false, false, false, 0};
    Tick(*sheet);
    EXPECT_EQ(Utf8(View(*sheet, 'Rdsc').GetStaticText()), "Waiting\u2026");
    EXPECT_TRUE(View(*sheet, 'Ejec').IsVisible());
    EXPECT_FALSE(View(*sheet, 'TCls').IsVisible());

    recorder->media = tMediaInfo{kUnitReady, kMediaCD, true, true, false, 359847};
    Tick(*sheet);
    EXPECT_EQ(Utf8(View(*sheet, 'Rdsc').GetStaticText()), "Blank CD-R");
}

TEST_F(RecorderSettingsTest, WithoutTestWritingTheSimulationModeIsTurnedOff) {
    Recorder(true, false);
    // Turned on before the sheet is built, so that the sheet itself has to turn it off. The mode
    // is shared by the recorders, and clearing the checkbox alone would leave it on for the next
    // write.
    CRecorder::SetSimulationMode(true);
    auto sheet = Sheet();
    EXPECT_FALSE(CRecorder::GetSimulationMode());
    EXPECT_EQ(View(*sheet, 'Rsim').GetValue(), 0);
    EXPECT_FALSE(View(*sheet, 'Rsim').IsActive());
}

// --- Settings in and out

TEST_F(RecorderSettingsTest, TheControlsShowAndGiveBackTheSettings) {
    Recorder(true, false);
    // All three differ from the starting values of MemoryPrefs, so controls left at their defaults
    // would fail the checks.
    fPrefs.afterWriting = 2;
    fPrefs.dao = false;
    fPrefs.verify = false;
    CopiesDisc disc;
    disc.SetNumCopies(3);
    auto sheet = Sheet(&disc);
    EXPECT_EQ(Utf8(View(*sheet, 'Rcps').GetEditText()), "3");
    EXPECT_EQ(View(*sheet, 'Raft').GetValue(), 2);
    // This control counts from 1: 2 means that dao is off, and setting it to 1 below turns dao on.
    EXPECT_EQ(View(*sheet, 'Rdao').GetValue(), 2);
    EXPECT_EQ(View(*sheet, 'Rver').GetValue(), 0);

    // An empty copies field is saved as one copy.
    View(*sheet, 'Rcps').SetEditText(TCFString());
    View(*sheet, 'Rdao').SetValue(1);
    sheet->GetRecorderSettings().SaveToPrefs(&disc);
    EXPECT_EQ(disc.GetNumCopies(), 1);
    EXPECT_TRUE(fPrefs.dao);
    // A control that was not touched gives back the value it was filled with.
    EXPECT_EQ(fPrefs.afterWriting, 2);
}

// --- The sheet in the loop

TEST_F(RecorderSettingsTest, OKSavesTheSettingsAndCancelSavesNothing) {
    Recorder(true, false);
    CopiesDisc disc;
    // Running the sheet does not return until it is closed, so what the user does is queued
    // beforehand and runs inside the loop. The step finds the sheet through the front window's
    // director, since the call gives the test no other hold on it.
    fApplication->steps.push_back([] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* sheet = dynamic_cast<CRecorderSettingsDialog*>(front ? front->GetDirector() : nullptr);
        ASSERT_NE(sheet, nullptr);
        View(*sheet, 'Rcps').SetEditText(TCFString("2"));
        View(*sheet, 'Rver').SetValue(0);
        View(*sheet, 'R_ok').SimulateClick(0);
    });
    EXPECT_TRUE(CRecorderSettingsDialog::RunRecorderSettingsDialog(&disc, true));
    EXPECT_EQ(disc.GetNumCopies(), 2);
    EXPECT_FALSE(fPrefs.verify);

    // This step presses no button. With no step left the loop cancels the sheet, and the 9 copies
    // and the checked box are thrown away: the disc keeps 2 and verify stays off from the first
    // run.
    fApplication->steps.push_back([] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* sheet = dynamic_cast<CRecorderSettingsDialog*>(front ? front->GetDirector() : nullptr);
        ASSERT_NE(sheet, nullptr);
        View(*sheet, 'Rcps').SetEditText(TCFString("9"));
        View(*sheet, 'Rver').SetValue(1);
    });
    EXPECT_FALSE(CRecorderSettingsDialog::RunRecorderSettingsDialog(&disc, true));
    EXPECT_EQ(disc.GetNumCopies(), 2);
    EXPECT_FALSE(fPrefs.verify);
}

TEST_F(RecorderSettingsTest, WithNobodyToAnswerTheSheetIsSkippedAndNothingChanges) {
    Recorder(true, false);
    RefusingPolicy nobody;
    SetInteractionPolicy(&nobody);
    CopiesDisc disc;
    disc.SetNumCopies(3);
    fPrefs.cdSpeed = 16;
    // True is the answer of a sheet that was confirmed, so a write without a user goes on with the
    // settings as they are.
    EXPECT_TRUE(CRecorderSettingsDialog::RunRecorderSettingsDialog(&disc, true));
    EXPECT_EQ(disc.GetNumCopies(), 3);
    EXPECT_EQ(fPrefs.cdSpeed, 16);
    EXPECT_EQ(FrontWindow(), nullptr);
}

TEST_F(RecorderSettingsTest, TheSheetLooksAsItsGolden) {
    Recorder(true, true)->media = tMediaInfo{kUnitReady, kMediaCD, true, true, false, 359847};
    auto sheet = Sheet();
    Tick(*sheet);
    WindowRef window = sheet->GetNibDialog()->GetMacWindow();
    // The views are drawn before the window is saved, so that the picture holds the sheet as it is
    // after the Tick.
    HIViewRender(HIViewGetRoot(window));
    // The picture goes into the test's own folder, which TearDown removes; the golden it is
    // compared with is in the source tree.
    std::filesystem::path picture = fFolder / "recorder-settings.png";
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", "recorder-settings.png");
}

// --- Recorders

TEST_F(RecorderSettingsTest, TheRecorderPopupListsTheDrivesAndSwitchesTheCurrentRecorder) {
    AttachDrives(2);
    // AttachDrives does not set a current recorder. The null makes the precondition plain:
    // building the sheet has to choose one.
    gRecorder = nullptr;
    int changes = 0;
    // The handler is static and refers to the local counter, so it is taken away again as soon as
    // the sheet is built, before the counter can go out of scope.
    CRecorderSettingsDialog::SetRecorderChangedHandler([&] { ++changes; });
    auto sheet = Sheet();
    CRecorderSettingsDialog::SetRecorderChangedHandler(nullptr);
    // With no current recorder the first drive is made current.
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), UDeviceList::NthDevicePtr(0)->Device());
    EXPECT_EQ(changes, 1);
    CHIView popup = View(*sheet, 'Rpop');
    MenuRef menu = nullptr;
    popup.GetData(kControlPopupButtonMenuHandleTag, kControlMenuPart, sizeof menu, nullptr, &menu);
    // The drives, then a line and the item for a recorder typed by address.
    EXPECT_EQ(CountMenuItems(menu), 4);
    EXPECT_EQ(MenuText(menu, 4), "Other Remote Recorder\u2026");
    EXPECT_EQ(popup.GetValue(), 1);

    // As with the speeds, the control's value is set first and the command only tells the sheet to
    // read it.
    popup.SetValue(2);
    HICommand command{0, 'Rpop', {}};
    sheet->ProcessHICommand(command, nullptr, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), UDeviceList::NthDevicePtr(1)->Device());
}

TEST_F(RecorderSettingsTest, AnOwnMenuOffersTheSettingsThenTheDrives) {
    // The flags stand in menu order, item n at index n - 1, and lines count as disabled. Without
    // drives a disabled "No recorder" takes their place, so the menu has five items; two drives
    // make six.
    struct Case {
        int drives;
        std::vector<bool> enabled;
    };
    for (const Case& c :
         {Case{0, {true, false, false, false, true}}, Case{2, {true, false, true, true, false, true}}}) {
        SCOPED_TRACE(c.drives);
        if (c.drives) AttachDrives(c.drives);
        // -1 is there to be overwritten: the menu sets the current index to 0, even when there are
        // no drives.
        int current = -1;
        CRecorderMenu menu(nullptr, &current);
        MenuRef m = menu.GetMenu();
        EXPECT_EQ(GetMenuID(m), CRecorderMenu::kMenuID);
        ASSERT_EQ(CountMenuItems(m), c.enabled.size());
        EXPECT_EQ(MenuText(m, 1), "Recorder Settings\u2026");
        if (c.drives == 0) {
            EXPECT_EQ(MenuText(m, 3), "No recorder");
        }
        for (size_t item = 3; item <= c.enabled.size(); ++item)
            EXPECT_EQ(bool(IsMenuItemEnabled(m, MenuItemIndex(item))), c.enabled[item - 1]) << item;
        EXPECT_EQ(current, 0);
        // Items 1 and 2 are the settings and a line, so they stand for no drive and give null.
        // Drives start at item 3, which makes item 4 the second one. A recorder made from an item
        // belongs to the caller.
        EXPECT_EQ(menu.CreateRecorderForItem(1), nullptr);
        EXPECT_EQ(menu.CreateRecorderForItem(2), nullptr);
        if (c.drives) {
            std::unique_ptr<CRecorder> second(menu.CreateRecorderForItem(4));
            ASSERT_NE(second, nullptr);
            EXPECT_EQ(second->GetDeviceRef(), UDeviceList::NthDevicePtr(1)->Device());
            // Once a drive goes, the menu makes no recorder until it is built again.
            UDeviceList::Empty();
            EXPECT_TRUE(menu.IsMenuStale());
            EXPECT_EQ(menu.CreateRecorderForItem(3), nullptr);
        }
    }
}

// The panes stand below the row of tabs, so a click on a tab reaches the tab
// view and not the pane in front, while the pane's own views keep their
// places.
TEST_F(RecorderSettingsTest, TheRowOfTabsTakesTheClicksMeantForIt) {
    Recorder(true, false);
    auto sheet = Sheet();
    WindowRef window = sheet->GetNibDialog()->GetMacWindow();
    // Points are x and y in the window. The three share y = 22, in the row of tabs, and the hit
    // test looks through nested views for the deepest one at the point.
    for (HIPoint tab : {HIPoint{130, 22}, HIPoint{212, 22}, HIPoint{305, 22}}) {
        HIViewRef hit = nullptr;
        ASSERT_EQ(HIViewGetSubviewHit(HIViewGetRoot(window), &tab, true, &hit), noErr);
        EXPECT_EQ(hit, View(*sheet, 'Tabs').Get()) << tab.x;
    }
    HIPoint inPane{380, 88};
    HIViewRef hit = nullptr;
    ASSERT_EQ(HIViewGetSubviewHit(HIViewGetRoot(window), &inPane, true, &hit), noErr);
    // The tray is open: close-tray stands where eject would.
    EXPECT_EQ(hit, View(*sheet, 'TCls').Get());
}

// A drive attached while the sheet is up is the one the user wants.
TEST_F(RecorderSettingsTest, ARescanSelectsARecorderJustAttached) {
    AttachDrives(1);
    auto sheet = Sheet();
    ASSERT_NE(gRecorder, nullptr);
    // The drives are attached anew with one more, and the list that AttachDrives filled is emptied
    // again, so that it is DoRescan that finds them. Item 2 was not there when the sheet opened,
    // so it is selected even though the first drive was current.
    fDrives.clear();
    AttachDrives(2);
    UDeviceList::Empty();
    sheet->DoRescan(true);
    ASSERT_EQ(UDeviceList::NumDevices(), 2);
    EXPECT_EQ(View(*sheet, 'Rpop').GetValue(), 2);
    ASSERT_NE(gRecorder, nullptr);
    EXPECT_EQ(gRecorder->GetDeviceRef(), UDeviceList::NthDevicePtr(1)->Device());
}
