// Writing an audio disc whose tracks come from audio CDs, on emulated
// drives: the list of CDs in no drive that the write shows first, whose
// Cancel writes nothing and whose Continue writes the disc; and the check of
// the recorder's disc, which does not take the very CD the tracks are read
// from for a disc to write on.
#include "iokit/EmulatedRecorders.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/audio/compilations/COfflineDiscList.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/tracks/CCDDATrack.h"
#include "src/disc/tWriteOptions.h"
#include "src/foundation/core/LException.h"
#include "src/framework/core/CChore.h"
#include "src/framework/dialogs/CDialogDirector.h"
#include "src/framework/windows/CWindow.h"
#include "src/recording/CRecorder.h"
#include "src/recording/devices/TDriver.h"
#include "src/recording/devices/UDevices.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/foundation/threads/ThreadTestSupport.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DiscSwappingDocument.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FixedRegistry.h"

#include <cstring>
#include <fstream>

namespace {

constexpr UInt8 kWrite10 = 0x2A;
constexpr UInt8 kStartStop = 0x1B;
constexpr long kContinue = 100;
constexpr long kCancel = 101;
constexpr long kSector = 2352;
constexpr short kAudioDiscType = 6;

// A track of an audio CD; the user may put the CD in a drive.
class CDTrackContent : public TestContent {
public:
    CDTrackContent(unsigned long id, bool online) : TestContent(300, 2352), fID(id), fOnline(online) {}
    Boolean IsOnline() override { return fOnline; }
    unsigned long GetDiscID() override { return fID; }
    unsigned long fID;
    bool fOnline;
};

// The user's answer to the list of CDs in no drive, once it shows; Continue
// comes after the CDs went into a drive.
class AnswerOfflineList : public CChore {
public:
    AnswerOfflineList(long command, CDTrackContent& content) : fCommand(command), fContent(content) {}
    void Perform(long*) override {
        CWindow* front = fRows ? nullptr : CWindow::FromMacWindow(FrontWindow());
        auto* dialog = dynamic_cast<CDialogDirector*>(front ? front->GetDirector() : nullptr);
        auto* list = dialog ? dynamic_cast<COfflineDiscList*>(dialog->FindViewByID(COfflineDiscList::kViewID)) : nullptr;
        if (!list) return;
        fRows = list->GetRowCount();
        fFirst = list->DiscIDOfRow(0);
        if (fCommand == kContinue) fContent.fOnline = true;
        dialog->DoCommand(fCommand);
    }
    long fRows = 0;
    UInt32 fFirst = 0;

private:
    long fCommand;
    CDTrackContent& fContent;
};

class OfflineAudioWriteTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        fDocument = nullptr;
        fOwnDisc = nullptr;
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
    }
    void TearDown() override {
        if (fDocument && fOwnDisc) fDocument->Swap(fOwnDisc);
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
        UCDDriverPool::DisposePool();
    }

    std::string Path(const std::string& name) const { return (fHome / name).string(); }

    // An emulated drive whose medium is `layout` over `sectors` sectors;
    // an empty layout is a blank CD-R.
    std::shared_ptr<MmcSimDrive> MakeDrive(const std::string& name, const std::string& layout, long sectors) {
        if (!layout.empty()) {
            std::ofstream(Path(name), std::ios::binary) << std::string(size_t(sectors * kSector), '\x11');
            std::ofstream(Path(name + ".layout")) << layout;
        }
        MmcSimConfig config;
        config.identity.vendor = "KAVOR";
        config.identity.product = "EMULATED MMC";
        config.mediumPath = Path(name);
        std::string error;
        std::shared_ptr<MmcSimDrive> drive = MmcSimDrive::Create(config, &error, &SystemClock());
        EXPECT_TRUE(drive) << error;
        return drive;
    }

    // The recorder, and a second drive that the CDs are read from; both
    // have spun up, and the pool of source drives knows both.
    void Start(const std::string& recorderLayout, const std::string& sourceLayout) {
        SetCurrentClock(&SystemClock());
        fRecorder = MakeDrive("recorder.bin", recorderLayout, 300);
        fSource = MakeDrive("source.bin", sourceLayout, 300);
        ASSERT_TRUE(fRecorder && fSource);
        // The start-up fixture forgets these devices when the test ends.
        fDrives.push_back(fRecorder);
        fDrives.push_back(fSource);
        IORegistrySetSource(std::make_shared<FixedRegistry>(std::vector<io_object_t>{
            MakeEmulatedRecorderService(fSource, MmcSimIdentity{}, 0),
            MakeEmulatedRecorderService(fRecorder, MmcSimIdentity{}, 1)}));
        UDevices::Init(0, 0);
        UDevices::ScanAllBuses(nullptr, nullptr, nullptr, 0);
        fDocument = &StartWithDocumentOf<DiscSwappingDocument>({CRiduDORURApp::kShiftKey});
        // The scan takes the last drive it finds for the recorder.
        // The window shows the audio pane, as for the discs swapped in.
        fDocument->SetDiscType(kAudioDiscType);
        fDocument->DoScan();
        ASSERT_NE(gRecorder, nullptr);
        EXPECT_TRUE(threadtest::WaitUntil([] { return gRecorder->TestUnitReady() == 0; })) << "no spin-up";
        UCDDriverPool::InitPool(true);
        ASSERT_EQ(UCDDriverPool::NumDrivers(), 2);
    }

    // The identity of the CD in the recorder's drive, or in the other one.
    static unsigned long DiscID(bool inRecorder) {
        TDriver recorder;
        recorder.GetDeviceDriver(gRecorder->GetDeviceRef());
        for (short i = 0; i < UCDDriverPool::NumDrivers(); ++i) {
            TDriver driver = UCDDriverPool::NthDriver(i)->GetDriver();
            if ((driver == recorder) == inRecorder) return UCDDriverPool::DiscIDFromDriver(driver);
        }
        return 0;
    }

    void UseDisc(CDisc* disc) {
        CDisc* was = fDocument->Swap(disc);
        if (!fOwnDisc) fOwnDisc = was;
    }

    static long Count(MmcSimDrive& drive, UInt8 opcode) {
        long n = 0;
        for (const auto& cdb : drive.CommandLog())
            n += !cdb.empty() && cdb[0] == opcode;
        return n;
    }
    static long Ejects(MmcSimDrive& drive) {
        long n = 0;
        for (const auto& cdb : drive.CommandLog())
            n += cdb.size() > 4 && cdb[0] == kStartStop && (cdb[4] & 0x03) == 0x02;
        return n;
    }

    // The write as the event loop runs it: 0, or the code it lets go.
    SInt32 Write() {
        tWriteOptions options;
        std::memset(&options, 0, sizeof options);
        try {
            fDocument->WriteCD(&options);
        } catch (const LException& e) {
            return e.GetErrorCode();
        }
        return 0;
    }

    RefusingPolicy fUser;
    AlertRecorder fAlerts;
    DiscSwappingDocument* fDocument = nullptr;
    CDisc* fOwnDisc = nullptr;
    std::shared_ptr<MmcSimDrive> fRecorder;
    std::shared_ptr<MmcSimDrive> fSource;
};

TEST_F(OfflineAudioWriteTest, TheCDsInNoDriveAreListedFirstAndCancelWritesNothing) {
    Start("", "");
    struct Case {
        long command;
        SInt32 code;
        bool written;
    };
    for (Case c : {Case{kCancel, 1, false}, Case{kContinue, 0, true}}) {
        SCOPED_TRACE(c.command);
        CAudioDisc disc;
        auto* content = new CDTrackContent(0x0A000001, false);
        disc.AddTrack(new CCDDATrack(content), 32000);
        UseDisc(&disc);
        AnswerOfflineList answer(c.command, *content);
        fApplication->AssignIdleChore(&answer);
        SInt32 code = Write();
        fApplication->CancelIdleChore(&answer);
        EXPECT_EQ(answer.fRows, 1);
        EXPECT_EQ(answer.fFirst, 0x0A000001u);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(Count(*fRecorder, kWrite10) > 0, c.written);
        EXPECT_FALSE(fDocument->IsWriting());
        EXPECT_TRUE(fAlerts.shown.empty()) << fAlerts.shown.front().texts.front();
        fDocument->Swap(fOwnDisc);
    }
}

// An audio CD-R with room for another session, in the recorder or in the
// other drive, and a disc whose track is read from that CD or from another:
// the state the check of the recorder's disc answers.
class RecorderCheckTest : public OfflineAudioWriteTest {
protected:
    short Check(bool cdInRecorder, bool tracksFromIt) {
        const std::string audioCD = "session 1 closed\ntrack 1 0 300 0 1\n";
        Start(cdInRecorder ? audioCD : "", cdInRecorder ? "" : audioCD);
        unsigned long id = DiscID(cdInRecorder);
        EXPECT_NE(id, 0u);
        fDisc.AddTrack(new CCDDATrack(new CDTrackContent(tracksFromIt ? id : id + 1, true)), 32000);
        UseDisc(&fDisc);
        short state = fDocument->CheckDisk();
        EXPECT_EQ(Ejects(*fSource), 0);
        // The very CD the tracks come from leaves the recorder; another stays.
        EXPECT_EQ(Ejects(*fRecorder), state == CRiduDORURDoc::kDiscStateEjected ? 1 : 0);
        return state;
    }
    void TearDown() override {
        if (fDocument && fOwnDisc) fDocument->Swap(fOwnDisc);
        fOwnDisc = nullptr;
        OfflineAudioWriteTest::TearDown();
    }
    CAudioDisc fDisc;
};

TEST_F(RecorderCheckTest, TheRecorderHoldingAnotherCDIsUsable) {
    EXPECT_EQ(Check(true, false), CRiduDORURDoc::kDiscStateUsable);
}

TEST_F(RecorderCheckTest, TheCDInTheOtherDriveLeavesTheRecorderUsable) {
    EXPECT_EQ(Check(false, true), CRiduDORURDoc::kDiscStateUsable);
}

TEST_F(RecorderCheckTest, TheRecorderHoldingTheCDTheTracksComeFromIsNotUsable) {
    EXPECT_EQ(Check(true, true), CRiduDORURDoc::kDiscStateEjected);
}

} // namespace
