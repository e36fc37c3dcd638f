// An audio project whose tracks come from an audio CD in an emulated drive:
// the CD's titles looked up on and sent to a title server the test runs on
// the loopback, titles changed by another program reaching the open disc
// when the program comes back to the front, and tracks extracted to AIFF
// files (read back by sox) that take the tracks' places.
#include "diskarbitration/DiskArbTesting.h"
#include "iokit/mmcsim/MmcSimDrive.h"
#include "src/app/controllers/CZ5UIControllerAudio.h"
#include "src/app/controllers/CZ5AudioPane.h"
#include "src/audio/CTOC.h"
#include "src/audio/drives/CCDDriver.h"
#include "src/audio/drives/UCDDriverPool.h"
#include "src/audio/titles/CGenreDLOG.h"
#include "src/audio/titles/CTitles.h"
#include "src/audio/titles/UCDDB.h"
#include "src/audio/titles/UTitlePool.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/contents/sound/CDataSound.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "src/foundation/core/LException.h"
#include "src/foundation/core/LPeriodical.h"
#include "src/foundation/collections/CArray.h"
#include "src/framework/controls/CStdPopupControl.h"
#include "src/framework/menus/CBartender.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "src/ui/audioinfo/KavorAudioInfoDialog.h"
#include "tests/audio/titles/FakeCDDBServer.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/FakeRegistrySource.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>

namespace {

namespace fs = std::filesystem;

using cddbtest::FakeCDDBServer;

constexpr short kAudioType = 6;
constexpr long kSector = 2352, kTrackSectors = 300;
constexpr int kTracks = 3;
constexpr long kLookUp = 25085, kSubmit = 25095, kExtract = 25079;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The user: a folder for the extracted tracks (none cancels); every alert
// declined.
class CDUser : public InteractionPolicy {
public:
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    bool AllowInteraction() override { return true; }
    OSStatus AnswerFileDialog(const FileDialogRequest& request, FileDialogBrowser& browser,
                              FileDialogAnswer& answer) override {
        if (request.kind != FileDialogKind::kChooseFolder) return InteractionPolicy::AnswerFileDialog(request, browser, answer);
        ++folderQuestions;
        if (folder.empty()) return -128;
        answer.chosen = {folder};
        return noErr;
    }
    std::string folder;
    int folderQuestions = 0;
};

// The user's answer to the genre dialog of a submission: the genre it
// offers, taken once it is in front.
class GenreTaker : public LPeriodical {
public:
    void SpendTime(const EventRecord&) override {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* dialog = front ? dynamic_cast<CGenreDLOG*>(front->GetDirector()) : nullptr;
        if (!dialog || offered != 0) return;
        offered = dialog->GetGenrePopup()->GetValue();
        dialog->DoCommand(100);
    }
    short offered = 0;
};

class AudioCDTracksTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        DASetTestVolumeManager(&fVolumes);
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        UTitlePool::DisposeForTesting();
        UAudioCDTitles::ResetForTesting();
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
        UTitlePool::DisposeForTesting();
        UCDDriverPool::DisposePool();
        IORegistrySetSource(std::make_shared<FakeRegistrySource>());
        DASetTestVolumeManager(nullptr);
    }

    // Three audio tracks of noise, each its own, on a CD in an emulated
    // drive; the audio project holds them in order.
    void StartWithCD() {
        std::mt19937 noise(7);
        std::string medium;
        for (int t = 0; t < kTracks; ++t) {
            std::string track(size_t(kTrackSectors * kSector), '\0');
            for (char& c : track) c = char(noise());
            fTrackBytes.push_back(track);
            medium += track;
        }
        fs::path path = fHome / "cd.bin";
        std::ofstream(path, std::ios::binary) << medium;
        std::ofstream(path.string() + ".layout") << "session 1 final 0\ntrack 1 0 300 0 1\ntrack 2 300 300 0 1\n"
                                                    "track 3 600 300 0 1\n";
        MmcSimConfig config;
        config.mediumPath = path.string();
        config.medium = MmcSimMedium::CDR;
        std::string error;
        fDrive = MmcSimDrive::Create(config, &error, &fClock);
        ASSERT_TRUE(fDrive) << error;
        // The start-up's device scan takes the drive too: the fixture forgets it at the end.
        fDrives.push_back(fDrive);
        fClock.Advance(2 * kMmcSimSpinUpNanos);
        fRegistry = std::make_shared<FakeRegistrySource>();
        fRegistry->PlugEmulated(fDrive, MmcSimIdentity{}, 0);
        IORegistrySetSource(fRegistry);
        StartWithDocument();
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        gDoc->SetDiscType(kAudioType);
        UCDDriverPool::DisposePool();
        UCDDriverPool::InitPool(true);
        for (short i = 0; i < UCDDriverPool::NumDrivers() && fDiscID == 0; ++i)
            fDiscID = UCDDriverPool::DiscIDFromDriver(UCDDriverPool::NthDriver(i)->GetDriver());
        ASSERT_NE(fDiscID, 0u);
        for (short n = 1; n <= kTracks; ++n)
            ASSERT_NE(UDisc::AddDigitalAudioTrack(&Disc(), fDiscID, n, 32000), nullptr);
        List().Refresh();
    }

    static CZ5UIControllerAudio& Audio() { return *dynamic_cast<CZ5UIControllerAudio*>(gDoc->GetCurrentController()); }
    static CXAudioTrackList& List() { return *dynamic_cast<CZ5AudioPane*>(gDoc->GetCurrentContentPane())->GetTrackList(); }
    static CDisc& Disc() { return *gDoc->GetAudioTracksDisc(); }
    static std::vector<std::string> TrackNames() {
        std::vector<std::string> names;
        for (short n = 1; n <= Disc().GetNumTracks(); ++n) names.push_back(Utf8(Disc().NthTrack(n)->GetTrackName()));
        return names;
    }
    static bool Enabled(long command) {
        short menuID = 0, item = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    }
    // Which of the title commands the menus offer now.
    static std::pair<bool, bool> TitleCommands() {
        for (long command : {kLookUp, kSubmit}) {
            if (!Enabled(command)) gBartender->InsertMenuCmd(command, TCFString("x"), 3, -1);
            gBartender->DisableCmd(command);
        }
        Audio().UpdateMenus();
        return {Enabled(kLookUp), Enabled(kSubmit)};
    }
    void UseServer(int port) {
        fs::create_directories(fHome / "config" / "Kavor");
        std::ofstream(fHome / "config" / "Kavor" / "titles.conf") << "server = 127.0.0.1:" << port << "\ntimeout = 5\n";
    }
    std::string CDDBID() {
        char id[16];
        std::snprintf(id, sizeof id, "%08lx", UCDDB::GetCDDBID(*UCDDriverPool::TOCFromDiscID(fDiscID)));
        return id;
    }
    // The samples of an AIFF file as the disc holds them, read by sox.
    std::string SamplesOf(const std::string& aiff) {
        fs::path raw = fHome / "samples.raw";
        int status = -1;
        std::string out = RunCommand("sox '" + aiff + "' -t raw -e signed-integer -b 16 -L -c 2 '" + raw.string() +
                                     "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return ReadAll(raw);
    }

    DAMemoryVolumeManager fVolumes;
    std::shared_ptr<MmcSimDrive> fDrive;
    std::shared_ptr<FakeRegistrySource> fRegistry;
    unsigned long fDiscID = 0;
    std::vector<std::string> fTrackBytes;
    CDUser fUser;
    AlertRecorder fAlerts;
};

// The look-up asks the server for the CD by its id and offsets and names
// the tracks and the disc; a submission is offered only once the titles are
// the user's own and the disc is the whole CD, and sends the edited titles
// under the genre the look-up gave.
TEST_F(AudioCDTracksTest, TheCDsTitlesAreLookedUpOnTheServerAndTheEditedTitlesSentBack) {
    StartWithCD();
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos) return std::string("200 rock 0badcafe Ann / Blue\r\n");
        if (request.find("cmd=cddb+read") != std::string::npos)
            return std::string("210 rock 0badcafe CD database entry follows\r\nDTITLE=Ann / Blue\r\nDYEAR=2001\r\n"
                               "TTITLE0=Morning\r\nTTITLE1=Noon\r\nTTITLE2=Night\r\n.\r\n");
        if (request.find("cmd=cddb+lscat") != std::string::npos)
            return std::string("210 OK, category list follows\r\nblues\r\nrock\r\njazz\r\n.\r\n");
        if (request.rfind("POST ", 0) == 0) return std::string("200 OK, submission has been sent.\r\n");
        return std::string("500 Unrecognized command.\r\n");
    });
    UseServer(server.Port());
    EXPECT_EQ(TitleCommands(), std::make_pair(true, false));

    Audio().DoCommand(kLookUp);
    EXPECT_EQ(TrackNames(), (std::vector<std::string>{"Morning", "Noon", "Night"}));
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 0)), "Blue");
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 1)), "Ann");
    std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("cmd=cddb+query+" + CDDBID() + "+3+150+450+750+"), std::string::npos) << requests[0];

    TCFString dusk("Dusk");
    Disc().NthTrack(2)->GetTrackData()->SetTrackTitle(&dusk);
    EXPECT_EQ(TitleCommands(), std::make_pair(true, true));
    GenreTaker user;
    user.StartRepeating();
    Audio().DoCommand(kSubmit);
    user.StopRepeating();
    EXPECT_EQ(user.offered, 3) << "the look-up's genre, rock";
    requests = server.Requests();
    ASSERT_EQ(requests.size(), 4u);
    const std::string& post = requests[3];
    for (std::string part : {"Discid: " + CDDBID() + "\r\n", std::string("Category: rock\r\n"),
                             std::string("Submit-Mode: test\r\n"), std::string("DTITLE=Ann / Blue\n"),
                             std::string("TTITLE0=Morning\n"), std::string("TTITLE1=Dusk\n"),
                             std::string("TTITLE2=Night\n")})
        EXPECT_NE(post.find(part), std::string::npos) << part << " in " << post;

    // Less than the whole CD is not sent.
    Disc().DisposeTrack(3);
    EXPECT_EQ(TitleCommands(), std::make_pair(true, false));
}

// Another program writes the CD's titles and touches the CD Remote file:
// back in front, the program's disc shows them.
TEST_F(AudioCDTracksTest, TitlesChangedElsewhereReachTheOpenDiscWhenTheProgramComesBack) {
    StartWithCD();
    const std::string before = TrackNames()[1];
    {
        CTitles elsewhere(fDiscID, 0);
        elsewhere.SetTrackTitle(2, TCFString("From elsewhere"));
        elsewhere.Save(false);
    }
    Audio().Resume();
    EXPECT_EQ(TrackNames()[1], before) << "the CD Remote file has not changed";
    std::ofstream(fHome / "config" / "CD Remote Programs") << "changed";
    Audio().Resume();
    EXPECT_EQ(TrackNames()[1], "From elsewhere");
}

// The selected tracks go into the chosen folder under their titles, as
// AIFF files of the CD's samples, and take the tracks' places with their
// pauses; a name already taken there is left alone. Cancelling the folder
// changes nothing.
TEST_F(AudioCDTracksTest, SelectedTracksExtractToAIFFFilesThatTakeTheirPlaces) {
    StartWithCD();
    List().DeselectAll(false);
    List().SelectCell(Point{0, 0}, true, false);
    List().SelectCell(Point{2, 0}, true, false);
    try {
        Audio().DoCommand(kExtract);
        ADD_FAILURE() << "a cancelled folder went on";
    } catch (const LException& e) {
        EXPECT_EQ(e.GetErrorCode(), 1);
    }
    EXPECT_EQ(fUser.folderQuestions, 1);
    EXPECT_NE(Disc().NthTrack(1)->GetTrackData()->GetDiscID(), 0u);

    fs::path folder = fHome / "extracted";
    fs::create_directories(folder);
    fUser.folder = folder.string();
    const std::string firstName = Utf8(ExtractedTrackName(Disc().NthTrack(1)));
    std::ofstream(folder / firstName) << "the user's own";
    Disc().NthTrack(3)->SetTrackPause(100);
    Audio().DoCommand(kExtract);

    ASSERT_EQ(Disc().GetNumTracks(), kTracks);
    EXPECT_EQ(ReadAll(folder / firstName), "the user's own");
    EXPECT_NE(Disc().NthTrack(2)->GetTrackData()->GetDiscID(), 0u) << "track 2 was not selected";
    EXPECT_EQ(Disc().NthTrack(3)->GetTrackPause(), 100);
    std::set<std::string> files;
    for (short n : {1, 3}) {
        SCOPED_TRACE(n);
        auto* sound = dynamic_cast<CDataSound*>(Disc().NthTrack(n)->GetTrackData());
        ASSERT_NE(sound, nullptr);
        AudioSpec spec;
        sound->GetAudioSpec(&spec);
        fs::path file = spec.file.GetPosixPath();
        EXPECT_EQ(file.parent_path(), folder);
        EXPECT_EQ(file.extension(), ".aif");
        files.insert(file.filename().string());
        std::string samples = SamplesOf(file.string());
        const std::string& cd = fTrackBytes[size_t(n - 1)];
        ASSERT_EQ(samples.size(), cd.size());
        // Only the first and the last sector may differ: the short fades at
        // a track's edges.
        EXPECT_TRUE(samples.compare(kSector, cd.size() - 2 * kSector, cd, kSector, cd.size() - 2 * kSector) == 0);
    }
    EXPECT_EQ(files.size(), 2u);
    EXPECT_EQ(files.count(firstName), 0u);
}

// The information sheet of a CD's track names the CD as the title pool
// knows it; what the user types there goes into the pool as well as into
// the disc's CD-Text.
TEST_F(AudioCDTracksTest, TheInformationSheetOfACDTrackNamesTheCDAndSavesIntoThePool) {
    StartWithCD();
    UTitlePool::SetDiscTitle(fDiscID, TCFString("Blue"));
    UTitlePool::SetDiscArtist(fDiscID, TCFString("Ann"));
    KavorAudioInfoDialog dialog;
    dialog.IKavorAudioInfoDialog(&Disc(), 2, nullptr, KavorAudioInfoDialog::kTrackTab);
    auto view = [&](OSType signature) { return dialog.GetNibDialog()->FindHIViewByID(signature, 0, true); };
    EXPECT_TRUE(view('TonC').IsVisible());
    EXPECT_TRUE(view('Tdtt').IsVisible());
    EXPECT_EQ(Utf8(view('Tdtt').GetStaticText()), "Ann - Blue");
    EXPECT_FALSE(view('Twhe').IsVisible());

    view('Ttit').SetEditText(TCFString("Noon"));
    view('Tart').SetEditText(TCFString("Bea"));
    view('Atit').SetEditText(TCFString("Green"));
    view('Aart').SetEditText(TCFString("Cal"));
    dialog.SaveTrackAndDiscInfo();
    EXPECT_EQ(Utf8(UTitlePool::GetTrackTitle(fDiscID, 2)), "Noon");
    EXPECT_EQ(Utf8(UTitlePool::GetTrackArtist(fDiscID, 2)), "Bea");
    EXPECT_EQ(Utf8(UTitlePool::GetDiscTitle(fDiscID)), "Green");
    EXPECT_EQ(Utf8(UTitlePool::GetDiscArtist(fDiscID)), "Cal");
    EXPECT_EQ(Utf8(UTitlePool::GetTrackArtist(fDiscID, 1)), "");
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 0)), "Green");
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 1)), "Cal");
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(2, 1)), "Bea");
    EXPECT_EQ(TrackNames()[1], "Noon");
}

// The disc keeps one copy of each CD's table of contents: the CD's titles
// are looked up from it once the CD has left the drive.
TEST_F(AudioCDTracksTest, ACDLeftTheDriveIsLookedUpFromTheDiscsOwnTable) {
    StartWithCD();
    FakeCDDBServer server([](const std::string& request) {
        if (request.find("cmd=cddb+query") != std::string::npos) return std::string("200 rock 0badcafe Ann / Blue\r\n");
        return std::string("210 rock 0badcafe CD database entry follows\r\nDTITLE=Ann / Blue\r\n"
                           "TTITLE0=Morning\r\nTTITLE1=Noon\r\nTTITLE2=Night\r\n.\r\n");
    });
    UseServer(server.Port());
    const std::string id = CDDBID();
    Disc().StoreTOC(fDiscID);
    Disc().StoreTOC(fDiscID);
    ASSERT_NE(Disc().GetTocList(), nullptr);
    EXPECT_EQ(Disc().GetTocList()->GetNumItems(), 1);
    fRegistry->UnplugAll();
    UCDDriverPool::InitPool(true);
    ASSERT_EQ(UCDDriverPool::TOCFromDiscID(fDiscID), nullptr);
    EXPECT_THROW(Disc().StoreTOC(fDiscID), LException);

    Audio().DoCommand(kLookUp);
    EXPECT_EQ(TrackNames(), (std::vector<std::string>{"Morning", "Noon", "Night"}));
    std::vector<std::string> requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests[0].find("cmd=cddb+query+" + id + "+3+150+450+750+"), std::string::npos) << requests[0];
}

} // namespace
