// The disc copy in the main window: its controller and pane, with an
// emulated drive as the source that the drive pool finds.
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5CopyPane.h"
#include "src/app/controllers/CZ5UIControllerCopy.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/disc/kinds/CCopyDisc.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/ui/progress/CCaption.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FakeRegistrySource.h"

#include <fstream>

namespace {

constexpr short kCopyDiscType = 15;
constexpr short kCopyStrings = 8102, kNoDiscItem = 5, kNoDrivesItem = 7;

// 2048-byte blocks of a pattern at the medium file's 2352-byte stride.
std::string DataMedium(long blocks) {
    std::string medium;
    for (long b = 0; b < blocks; ++b) {
        std::string block(2352, '\0');
        for (size_t i = 0; i < 2048; ++i)
            block[i] = char((b * 13 + long(i) * 7) & 0xFF);
        medium += block;
    }
    return medium;
}

class CopyControllerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        DASetTestVolumeManager(&fVolumes);
        // No drive until a test plugs one: the machine's own stay unseen.
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        CZ5UIControllerCopy::ForgetLastPoll();
    }
    void TearDown() override {
        DocumentTest::TearDown();
        UCDDriverPool::DisposePool();
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        DASetTestVolumeManager(nullptr);
    }

    // Emulated drives, each holding a data CD of its own length, plugged in
    // before the program starts.
    void PlugSources(int count = 1) {
        fRegistry = std::make_shared<FakeRegistrySource>();
        for (int i = 0; i < count; ++i) {
            std::string path = (fHome / ("source" + std::to_string(i) + ".bin")).string();
            std::ofstream(path, std::ios::binary) << DataMedium(300 + i);
            std::ofstream(path + ".layout") << "session 1 final 0\ntrack 1 0 " << 300 + i << " 8 0 2 4 0\n";
            MmcSimConfig config;
            config.mediumPath = path;
            config.medium = MmcSimMedium::CDR;
            std::string error;
            auto drive = MmcSimDrive::Create(config, &error, &fClock);
            ASSERT_TRUE(drive) << error;
            MmcSimIdentity identity;
            identity.serial = "SRC" + std::to_string(i);
            fRegistry->PlugEmulated(drive, identity, i);
            fSources.push_back(drive);
        }
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        IORegistrySetSource(fRegistry);
    }

    CRiduDORURDoc& StartWithCopy() {
        CRiduDORURDoc& document = StartWithDocument();
        document.SetDiscType(kCopyDiscType);
        return document;
    }

    static CZ5CopyPane* Pane() { return dynamic_cast<CZ5CopyPane*>(gDoc->GetCurrentContentPane()); }
    static CZ5UIControllerCopy* Controller() {
        return dynamic_cast<CZ5UIControllerCopy*>(gDoc->GetCurrentController());
    }
    static CCopyDisc* Disc() { return dynamic_cast<CCopyDisc*>(gDoc->GetDisc()); }

    // A second on the program's clock, then the idle time.
    void PollOnce() {
        fClock.Advance(1'100'000'000);
        long sleep = 600;
        Controller()->Dawdle(&sleep);
        EXPECT_EQ(sleep, 60);
    }

    DAMemoryVolumeManager fVolumes;
    std::shared_ptr<FakeRegistrySource> fRegistry;
    std::vector<std::shared_ptr<MmcSimDrive>> fSources;
};

TEST_F(CopyControllerTest, TheCopyTypeShowsItsPaneAndOptionsWithoutAnyDrive) {
    CRiduDORURDoc& document = StartWithCopy();
    EXPECT_EQ(document.GetDiscType(), kCopyDiscType);
    ASSERT_NE(Disc(), nullptr);
    ASSERT_NE(Controller(), nullptr);
    ASSERT_NE(Pane(), nullptr);
    EXPECT_TRUE(Pane()->IsVisible());
    // The formats drawer found the copy's options pane and its CD-Text box.
    EXPECT_FALSE(document.GetFormatsDrawerItem('CDTX', 0, false).IsNull());
    EXPECT_TRUE(Controller()->GetDriveList().empty());
    EXPECT_EQ(Controller()->GetChosenDrive(), 0);
    CStdPopupControl* popup = Pane()->GetDrivePopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetMenuItemText(1), TCFString(kCopyStrings, kNoDrivesItem));
    EXPECT_EQ(Pane()->GetDescriptionCaption()->GetDescriptor(), TCFString(kCopyStrings, kNoDrivesItem));
    EXPECT_EQ(Pane()->GetInfoLine(0)->GetDescriptor(), TCFString(kCopyStrings, kNoDiscItem));
    // Eject and the keys do nothing without drives.
    Controller()->DoCommand(CZ5UIControllerCopy::kEjectCommand);
    EventRecord tab{};
    tab.modifiers = shiftKey;
    Controller()->DoKeyDown('\t', 0, &tab);
    EXPECT_EQ(Controller()->GetChosenDrive(), 0);
    // Leaving and coming back makes a new pane that finds the same drives.
    document.SetDiscType(13);
    EXPECT_EQ(Pane(), nullptr);
    document.SetDiscType(kCopyDiscType);
    ASSERT_NE(Pane(), nullptr);
    EXPECT_EQ(Pane()->GetDrivePopup()->GetMenuItemText(1), TCFString(kCopyStrings, kNoDrivesItem));
}

TEST_F(CopyControllerTest, TheChosenDriveBecomesTheSourceAndARemovedDiscIsNoticed) {
    PlugSources();
    StartWithCopy();
    ASSERT_NE(Pane(), nullptr);
    ASSERT_EQ(Controller()->GetDriveList().size(), 1u);
    EXPECT_EQ(Controller()->GetChosenDrive(), 1);
    ASSERT_EQ(UCDDriverPool::NumDrivers(), 1);
    TDriver drive = UCDDriverPool::NthDriver(0)->GetDriver();
    EXPECT_TRUE(Disc()->GetDriver() == drive);
    EXPECT_EQ(Disc()->GetNumTracks(), 1);
    EXPECT_NE(Disc()->GetDiscID(), 0u);
    TCFString description = UCDDriverPool::GetDriveDescription(0);
    EXPECT_EQ(Pane()->GetDrivePopup()->GetMenuItemText(1), description);
    EXPECT_EQ(Pane()->GetDrivePopup()->GetValue(), 1);
    EXPECT_NE(Pane()->GetInfoLine(0)->GetDescriptor(), TCFString(kCopyStrings, kNoDiscItem));
    EXPECT_FALSE(Pane()->GetInfoLine(0)->GetDescriptor().IsEmpty());
    // A data disc carries no CD-Text: the drawer's box is off and inactive
    // whatever the preference.
    static_cast<CKavorPrefs*>(gPrefs)->SetWriteCDText(true);
    Controller()->UpdateFormatsDrawer();
    CHIView cdText = gDoc->GetFormatsDrawerItem('CDTX', 0, false);
    ASSERT_FALSE(cdText.IsNull());
    EXPECT_FALSE(cdText.IsActive());
    EXPECT_EQ(cdText.GetValue(), 0);

    // One drive: Tab and Shift-Tab stay on it.
    EventRecord key{};
    Controller()->DoKeyDown('\t', 0, &key);
    key.modifiers = shiftKey;
    Controller()->DoKeyDown('\t', 0, &key);
    EXPECT_EQ(Controller()->GetChosenDrive(), 1);

    // Nothing changed: the poll leaves the copy as it is.
    PollOnce();
    EXPECT_NE(Disc()->GetDiscID(), 0u);

    // The disc taken out of the drive is noticed at the next poll.
    fSources[0]->PressTrayButton();
    PollOnce();
    EXPECT_EQ(Disc()->GetDiscID(), 0u);
    EXPECT_EQ(Disc()->GetNumTracks(), 0);
    EXPECT_EQ(Pane()->GetInfoLine(0)->GetDescriptor(), TCFString(kCopyStrings, kNoDiscItem));
    EXPECT_EQ(Controller()->GetChosenDrive(), 1);
}

// The pane's Eject button asks the system to eject the chosen drive's disc
// (what unmounts and ejects it), and only that.
TEST_F(CopyControllerTest, TheEjectButtonEjectsTheChosenDrivesDisc) {
    PlugSources(2);
    // The system knows the drives' discs.
    fVolumes.AddDisk("mmcsim0");
    fVolumes.AddDisk("mmcsim1");
    StartWithCopy();
    ASSERT_NE(Pane(), nullptr);
    ASSERT_EQ(Controller()->GetDriveList().size(), 2u);
    auto ejects = [this] {
        std::vector<std::string> asked;
        for (const std::string& request : fVolumes.Requests())
            if (request.rfind("eject ", 0) == 0) asked.push_back(request);
        return asked;
    };
    Controller()->DoCommand(CZ5UIControllerCopy::kEjectCommand);
    std::vector<std::string> first = ejects();
    ASSERT_EQ(first.size(), 1u);
    EventRecord key{};
    Controller()->DoKeyDown('\t', 0, &key);
    Controller()->DoCommand(CZ5UIControllerCopy::kEjectCommand);
    std::vector<std::string> both = ejects();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_NE(both[1], both[0]) << "the second drive's disc";
}

// Tab and Shift-Tab go round the drives, the copy following; drives that
// go away leave no choice.
TEST_F(CopyControllerTest, TabGoesRoundTheDrivesAndUnpluggedDrivesLeaveNone) {
    PlugSources(2);
    StartWithCopy();
    ASSERT_NE(Pane(), nullptr);
    ASSERT_EQ(Controller()->GetDriveList().size(), 2u);
    EXPECT_EQ(Controller()->GetChosenDrive(), 1);
    unsigned long first = Disc()->GetDiscID();
    EventRecord key{};
    key.modifiers = shiftKey;
    Controller()->DoKeyDown('\t', 0, &key);
    EXPECT_EQ(Controller()->GetChosenDrive(), 2);
    EXPECT_EQ(Pane()->GetDrivePopup()->GetValue(), 2);
    EXPECT_TRUE(Disc()->GetDriver() == Controller()->GetDriveList()[1].drive);
    EXPECT_NE(Disc()->GetDiscID(), first);
    key.modifiers = 0;
    Controller()->DoKeyDown('\t', 0, &key);
    EXPECT_EQ(Controller()->GetChosenDrive(), 1);
    EXPECT_EQ(Disc()->GetDiscID(), first);

    fRegistry->UnplugAll();
    PollOnce();
    EXPECT_TRUE(Controller()->GetDriveList().empty());
    EXPECT_EQ(Controller()->GetChosenDrive(), 0);
    EXPECT_EQ(Pane()->GetDrivePopup()->GetMenuItemText(1), TCFString(kCopyStrings, kNoDrivesItem));
    EXPECT_EQ(Pane()->GetInfoLine(0)->GetDescriptor(), TCFString(kCopyStrings, kNoDiscItem));
}

// Texts of two polls that differ only in case or in how accents are
// composed are the same drives; the chosen drive is found again by its
// handle, else the first.
TEST_F(CopyControllerTest, DriveListsCompareTheirTextsLooselyAndKeepTheChoice) {
    using List = CZ5UIControllerCopy::DriveList;
    tDriveStatus composed, decomposed, other;
    composed.description = TCFString("Caf\xC3\xA9 drive", kCFStringEncodingUTF8);
    decomposed.description = TCFString("CAFE\xCC\x81 DRIVE", kCFStringEncodingUTF8);
    other.description = TCFString("Other drive");
    EXPECT_TRUE(CZ5UIControllerCopy::DriveListsAreEqual(List{composed}, List{decomposed}));
    EXPECT_FALSE(CZ5UIControllerCopy::DriveListsAreEqual(List{composed}, List{other}));
    EXPECT_FALSE(CZ5UIControllerCopy::DriveListsAreEqual(List{composed}, List{composed, other}));
    decomposed.discID = 7;
    EXPECT_FALSE(CZ5UIControllerCopy::DriveListsAreEqual(List{composed}, List{decomposed}));

    EXPECT_EQ(CZ5UIControllerCopy::FindNewSelection(List{composed}, List{}, 1), 0);
    EXPECT_EQ(CZ5UIControllerCopy::FindNewSelection(List{}, List{other, composed}, 0), 1);
    tDriveStatus out;
    out.volume = 3;
    CZ5UIControllerCopy::GetDriveStatus(List{other}, 2, out);
    EXPECT_EQ(out.volume, 0);
    EXPECT_TRUE(out.description.IsEmpty());
}

} // namespace
