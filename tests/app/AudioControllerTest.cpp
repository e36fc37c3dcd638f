// The audio CD in the main window: its controller and pane take over when the
// disc type becomes 6, files dropped or chosen become tracks, the pause
// commands, removing and moving tracks, the title row's summary, the bottom
// bar and menus following the selection, and the preview player's skip and
// scan rules across tracks (on a player that only keeps its position).
#include "base/Endian.h"
#include "carbon/processes/Sound.h"
#include "src/app/CKavorPrefs.h"
#include "src/app/controllers/CZ5AudioPane.h"
#include "src/app/controllers/CZ5UIControllerAudio.h"
#include "src/audio/player/CTrackPlayer.h"
#include "src/audio/tracklist/CXAudioTrackList.h"
#include "src/disc/kinds/CAudioDisc.h"
#include "src/disc/CDisc.h"
#include "src/disc/tracks/CTrack.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/disc/UDisc.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/drag/CDropData.h"
#include "src/framework/menus/CBartender.h"
#include "src/ui/progress/CCaption.h"
#include "sound/MemorySoundOutput.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace carbon_internal {
UInt32 BeepsSoFar();
}

namespace {

namespace fs = std::filesystem;

constexpr short kAudioType = 6;

class AudioControllerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        UseMemorySoundOutput(&fOutput);
        StartWithDocument();
        SetInteractionObserver(&fAlerts);
        gDoc->SetDiscType(kAudioType);
    }
    void TearDown() override {
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
        UseMemorySoundOutput(nullptr);
    }

    static CZ5UIControllerAudio& Audio() {
        auto* controller = dynamic_cast<CZ5UIControllerAudio*>(gDoc->GetCurrentController());
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    static CZ5AudioPane& Pane() { return *dynamic_cast<CZ5AudioPane*>(gDoc->GetCurrentContentPane()); }
    static CXAudioTrackList& List() { return *Pane().GetTrackList(); }
    static CDisc& Disc() { return *gDoc->GetDisc(); }

    // A tenth of a second of stereo sound, made by sox.
    fs::path MakeSound(const fs::path& path) {
        fs::create_directories(path.parent_path());
        if (fSound.empty()) {
            fSound = fHome / "tone.aiff";
            int status = -1;
            std::string out =
                RunCommand("sox -n -r 44100 -c 2 -b 16 '" + fSound.string() + "' synth 0.1 sine 440 2>&1", &status);
            EXPECT_EQ(status, 0) << out;
        }
        fs::copy_file(fSound, path, fs::copy_options::overwrite_existing);
        return path;
    }

    static std::vector<std::string> TrackNames() {
        std::vector<std::string> names;
        for (short n = 1; n <= Disc().GetNumTracks(); ++n) names.push_back(Utf8(Disc().NthTrack(n)->GetTrackName()));
        return names;
    }
    static std::vector<short> SelectedRows() {
        std::vector<short> rows;
        for (short row = 0; row < List().GetRowCount(); ++row)
            if (List().IsSelected(Point{row, 0})) rows.push_back(row);
        return rows;
    }
    static void Select(std::initializer_list<short> rows) {
        List().DeselectAll(false);
        for (short row : rows) List().SelectCell(Point{row, 0}, true, false);
    }
    // As the list's drop area hands a drop on: the list broadcasts it to
    // whoever hears it, each file to become one track.
    static void Drop(std::vector<TFSSpec> files, long position) {
        CDropData drop(CDropData::kFilesElementSize);
        drop.flavor = CDropData::kFilesFlavor;
        drop.files = std::move(files);
        drop.position = position;
        List().BroadcastChange('DROP', &drop);
    }
    bool Alerted(short list, short item) const {
        std::string text = Utf8(TCFString(list, item));
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& shown : alert.texts)
                if (shown == text) return true;
        return false;
    }

    MemorySoundOutput fOutput;
    AlertRecorder fAlerts;
    fs::path fSound;
};

TEST_F(AudioControllerTest, TheAudioTypeShowsItsPaneTakesItsButtonsAndGivesTheListTheKeyboard) {
    EXPECT_EQ(gDoc->GetDiscType(), kAudioType);
    ASSERT_NE(dynamic_cast<CZ5AudioPane*>(gDoc->GetCurrentContentPane()), nullptr);
    ASSERT_NE(Pane().GetTrackList(), nullptr);
    EXPECT_EQ(gGopher, static_cast<CBureaucrat*>(&List()));
    EXPECT_EQ(List().GetArray(), static_cast<CArray*>(Disc().GetTrackArray()));
    for (OSType id : {'6Add', '6Rmv', '6Exp', '6Ply', '6FRw', '6FFw', '6Stp', '6Tim'})
        EXPECT_TRUE(gDoc->GetKavor6Control(id).IsVisible()) << std::string(reinterpret_cast<char*>(&id), 4);
    EXPECT_FALSE(gDoc->GetKavor6Control('6Pau').IsVisible());
    EXPECT_FALSE(gDoc->GetKavor6Control('6NuD').IsVisible());
    EXPECT_EQ(Utf8(Pane().GetKindCaption()->GetDescriptor()), Utf8(TCFString(8119, 4)));

    // Back and forth keeps the disc and its tracks.
    UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / "one.aiff").c_str(), 32000, nullptr, nullptr);
    gDoc->SetDiscType(13);
    gDoc->SetDiscType(kAudioType);
    EXPECT_EQ(TrackNames(), std::vector<std::string>{"one"});
    EXPECT_EQ(List().GetRowCount(), 1);
}

// A folder dropped between two tracks: its sound files sorted, the
// invisible one left out, at the drop row, and exactly the new rows
// selected.
TEST_F(AudioControllerTest, AFolderDroppedOnTheListAddsItsSoundsSortedAtTheDropRow) {
    for (const char* name : {"first.aiff", "last.aiff"})
        UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / name).c_str(), 32000, nullptr, nullptr);
    fs::path folder = fHome / "Album";
    for (const char* name : {"c.aiff", "a.aiff", ".hidden.aiff", "b.aiff"}) MakeSound(folder / name);
    Select({0});
    Drop({TFSSpec(folder.c_str())}, 1);
    EXPECT_EQ(TrackNames(), (std::vector<std::string>{"first", "a", "b", "c", "last"}));
    EXPECT_EQ(SelectedRows(), (std::vector<short>{1, 2, 3}));
    EXPECT_TRUE(fAlerts.shown.empty());
    EXPECT_TRUE(Audio().IsSummaryDirty() || !Utf8(Pane().GetSummaryCaption()->GetDescriptor()).empty());
}

// Files that hold no sound are named once per drop: one by its name, some
// by their count, all in a message of their own.
TEST_F(AudioControllerTest, RefusedFilesAreReportedOncePerDrop) {
    MakeSound(fHome / "good.aiff");
    for (const char* name : {"x.txt", "y.txt"}) std::ofstream(fHome / name) << "no sound";
    auto spec = [this](const char* name) { return TFSSpec((fHome / name).c_str()); };
    const struct {
        std::vector<const char*> files;
        short item;
        std::string parameter;
    } cases[] = {{{"good.aiff", "x.txt"}, 61, "x.txt"}, {{"good.aiff", "x.txt", "y.txt"}, 62, "2"},
                 {{"x.txt", "y.txt"}, 63, ""}};
    for (const auto& c : cases) {
        fAlerts.shown.clear();
        std::vector<TFSSpec> files;
        for (const char* name : c.files) files.push_back(spec(name));
        Drop(files, 0);
        ASSERT_EQ(fAlerts.shown.size(), 1u) << c.item;
        std::string expected = Utf8(TCFString(202, c.item));
        size_t at = expected.find("^1");
        if (at != std::string::npos) expected.replace(at, 2, c.parameter);
        EXPECT_EQ(fAlerts.shown[0].texts.empty() ? "" : fAlerts.shown[0].texts[0], expected) << c.item;
    }
}

TEST_F(AudioControllerTest, AHundredAndTwentyFilesMakeNinetyNineTracksWithOneBeepAndOneMessage) {
    std::vector<TFSSpec> files;
    for (int i = 0; i < 120; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "t%03d.aiff", i);
        files.emplace_back(MakeSound(fHome / "many" / name).c_str());
    }
    UInt32 beeps = carbon_internal::BeepsSoFar();
    Drop(files, 0);
    EXPECT_EQ(Disc().GetNumTracks(), 99);
    EXPECT_EQ(carbon_internal::BeepsSoFar() - beeps, 1u);
    EXPECT_TRUE(Alerted(8101, 17));
    EXPECT_EQ(fAlerts.shown.size(), 1u);
}

// Pauses are set in tenths of seconds, never below 5 sectors, on the
// selected tracks only; without a selection the command beeps.
TEST_F(AudioControllerTest, PauseCommandsSetTheSelectedTracksPausesInSectors) {
    for (const char* name : {"a.aiff", "b.aiff", "c.aiff"})
        UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / name).c_str(), 32000, nullptr, nullptr);
    const struct {
        long command;
        long sectors;
    } cases[] = {{23200, 5}, {23205, 37}, {23220, 150}, {23400, 1500}};
    Disc().NthTrack(2)->SetTrackPause(75);
    for (const auto& c : cases) {
        Select({0, 2});
        Audio().DoCommand(c.command);
        EXPECT_EQ(Disc().NthTrack(1)->GetTrackPause(), c.sectors) << c.command;
        EXPECT_EQ(Disc().NthTrack(3)->GetTrackPause(), c.sectors) << c.command;
        EXPECT_EQ(Disc().NthTrack(2)->GetTrackPause(), 75) << c.command;
    }
    List().DeselectAll(false);
    UInt32 beeps = carbon_internal::BeepsSoFar();
    Audio().DoCommand(23220);
    EXPECT_EQ(carbon_internal::BeepsSoFar() - beeps, 1u);
}

// Backspace removes the selection; moving a row marks the disc changed.
// With Command and Option held the key is not the list's: it goes on to
// the document, which clears the whole disc.
TEST_F(AudioControllerTest, BackspaceRemovesTheSelectedTracksAndMovingATrackMarksTheDiscChanged) {
    for (const char* name : {"a.aiff", "b.aiff", "c.aiff"})
        UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / name).c_str(), 32000, nullptr, nullptr);
    Select({1});
    EventRecord plain{keyDown, 8, 0, Point{0, 0}, 0};
    Audio().DoKeyDown(8, 0x33, &plain);
    EXPECT_EQ(TrackNames(), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(List().GetRowCount(), 2);

    Disc().SetChanged(false);
    Disc().GetTrackArray()->MoveItemToIndex(1, 2);
    EXPECT_EQ(TrackNames(), (std::vector<std::string>{"c", "a"}));
    EXPECT_TRUE(Disc().IsChanged());

    Select({0});
    EventRecord held{keyDown, 8, 0, Point{0, 0}, EventModifiers(cmdKey | optionKey)};
    Audio().DoKeyDown(8, 0x33, &held);
    EXPECT_EQ(gDoc->GetDiscType(), kAudioType);
    EXPECT_EQ(Disc().GetNumTracks(), 0);
    EXPECT_EQ(List().GetRowCount(), 0);
}

TEST_F(AudioControllerTest, TheSummaryCountsTracksDataAndPlayingTimeInTheSubtypesOrder) {
    TCFString data("12 MB"), time("04:00");
    const std::string tracks = "3" + Utf8(TCFString(222, 2));
    const std::string join = Utf8(TCFString(204, 26));
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(3, 6, TCFString(), time)), tracks + join + "04:00");
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(3, 8, data, time)), tracks + " + 12 MB" + join + "04:00");
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(3, 9, data, time)), "12 MB + " + tracks + join + "04:00");
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(1, 6, TCFString(), time)), "1" + Utf8(TCFString(222, 3)) + join + "04:00");
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(0, 9, data, TCFString())), "12 MB");
    EXPECT_EQ(Utf8(CZ5AudioPane::SummaryText(0, 6, TCFString(), TCFString())), "");

    // The pane's own row after a track was added and the idle pass ran.
    UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / "a.aiff").c_str(), 32000, nullptr, nullptr);
    Audio().MarkSummaryDirty();
    long maxSleep = 60;
    Audio().Dawdle(&maxSleep);
    EXPECT_EQ(maxSleep, 1);
    EXPECT_EQ(Utf8(Pane().GetSummaryCaption()->GetDescriptor()).rfind("1" + Utf8(TCFString(222, 3)) + join, 0), 0u);

    // Subtypes name the disc kind.
    gDoc->SetDiscSubtype(9);
    EXPECT_EQ(Utf8(Pane().GetKindCaption()->GetDescriptor()), Utf8(TCFString(8119, 6)));
}

// Remove and extract follow the selection; so do the menus.
TEST_F(AudioControllerTest, TheBottomBarAndTheMenusFollowTheSelection) {
    const long commands[] = {25007, 25079, 21, 25009, 25013, 23109};
    for (long command : commands) gBartender->InsertMenuCmd(command, TCFString("x"), 3, -1);
    auto enabled = [](long command) {
        short menuID = 0, item = 0;
        MenuRef menu = nullptr;
        gBartender->FindMenuItem(command, &menuID, &menu, &item);
        return menu && IsMenuItemEnabled(menu, MenuItemIndex(item));
    };
    for (const char* name : {"a.aiff", "b.aiff"})
        UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / name).c_str(), 32000, nullptr, nullptr);
    for (bool selected : {false, true, false}) {
        SCOPED_TRACE(selected);
        if (selected)
            Select({1});
        else
            List().DeselectAll(false);
        Audio().AdjustButtons();
        EXPECT_EQ(gDoc->GetKavor6Control('6Rmv').IsActive(), selected);
        EXPECT_EQ(gDoc->GetKavor6Control('6Exp').IsActive(), selected);
        EXPECT_TRUE(gDoc->GetKavor6Control('6Ply').IsActive());
        for (long command : commands) gBartender->DisableCmd(command);
        Audio().UpdateMenus();
        EXPECT_EQ(enabled(25007), selected);
        EXPECT_EQ(enabled(25079), selected);
        EXPECT_EQ(enabled(23109), selected);
        EXPECT_FALSE(enabled(21) && !selected);
        EXPECT_TRUE(enabled(25009));
        EXPECT_FALSE(enabled(25013));
        EXPECT_EQ(Utf8(gBartender->GetCmdText(25009)), Utf8(TCFString(8101, 20)));
    }
}

// The drawer's CD-Text box shows and sets the preference; the disc's name
// typed in the title row becomes its CD-Text and shows there.
TEST_F(AudioControllerTest, TheCDTextBoxKeepsThePreferenceAndTheTitleRowRenamesTheDisc) {
    CKavorPrefs* prefs = CKavorPrefs::Current();
    ASSERT_NE(prefs, nullptr);
    for (bool on : {true, false}) {
        prefs->SetWriteCDText(on);
        gDoc->UpdateFormatsDrawer();
        CHIView box = gDoc->GetFormatsDrawerItem('CDTX', 0, true);
        EXPECT_EQ(box.GetValue(), on ? 1 : 0);
        box.SetValue(on ? 0 : 1);
        HICommand command{};
        command.commandID = 'CDTX';
        EXPECT_EQ(Audio().ProcessHICommand(command, nullptr, nullptr), noErr);
        EXPECT_EQ(bool(prefs->GetWriteCDText()), !on);
    }

    TCFString typed("The Band - First Album");
    EXPECT_EQ(Pane().CommitInlineEditData(typed, nullptr, true), noErr);
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 0)), "First Album");
    EXPECT_EQ(Utf8(Disc().GetCDTextInfo(0, 1)), "The Band");
    ASSERT_FALSE(Pane().GetDiscNameView().IsNull());
    EXPECT_EQ(Utf8(Pane().GetDiscNameView().GetStaticText()), "The Band - First Album");
}

// Play, pause and stop on the real player, playing into memory: the buttons
// and the list's mark follow it.
TEST_F(AudioControllerTest, PlayPauseAndStopSwitchTheButtonsAndTheMark) {
    for (const char* name : {"a.aiff", "b.aiff"})
        UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / name).c_str(), 32000, nullptr, nullptr);
    auto visible = [](OSType id) { return gDoc->GetKavor6Control(id).IsVisible(); };
    // The output stalls, so that the short sound cannot end meanwhile.
    fOutput.Hold();
    Select({1});
    Audio().DoCommand(CZ5UIControllerAudio::kPlayCommand);
    ASSERT_NE(Audio().GetPlayer(), nullptr);
    EXPECT_EQ(Audio().GetPlayerTrackNumber(), 2);
    EXPECT_TRUE(visible('6Pau'));
    EXPECT_FALSE(visible('6Ply'));
    EXPECT_EQ(List().GetPlayerRow(), 2);
    // The periodic task's look at the player.
    Audio().AdjustPlayerButtons(false);

    EventRecord space{keyDown, ' ', 0, Point{0, 0}, 0};
    Audio().DoKeyDown(' ', 0x31, &space);
    EXPECT_TRUE(Audio().GetPlayer()->IsPaused());
    EXPECT_EQ(List().GetPlayerRow(), 0);
    Audio().AdjustPlayerButtons(false);
    EXPECT_TRUE(visible('6Ply'));

    // Play again resumes the paused track while its row is selected.
    Audio().DoCommand(CZ5UIControllerAudio::kPlayPauseCommand);
    EXPECT_FALSE(Audio().GetPlayer()->IsPaused());
    EXPECT_EQ(Audio().GetPlayerTrackNumber(), 2);
    Audio().DoCommand(CZ5UIControllerAudio::kStopCommand);
    EXPECT_FALSE(Audio().GetPlayer()->IsPlaying());
    EXPECT_EQ(List().GetPlayerRow(), 0);

    // Another disc type stops and drops the player.
    Audio().DoCommand(CZ5UIControllerAudio::kPlayCommand);
    gDoc->SetDiscType(13);
    gDoc->SetDiscType(kAudioType);
    EXPECT_EQ(Audio().GetPlayer(), nullptr);
    EXPECT_FALSE(Audio().IsPlaying());
    fOutput.Release();
}

// The play button's help tag follows the player: pause while it plays.
TEST_F(AudioControllerTest, ThePlayButtonsHelpTagSaysPauseWhileATrackPlays) {
    UDisc::AddAudioTrack(&Disc(), MakeSound(fHome / "a.aiff").c_str(), 32000, nullptr, nullptr);
    auto tipOver = [](OSType view) {
        HIRect frame = FrameOf(view);
        Point where{SInt16(frame.origin.y + frame.size.height / 2), SInt16(frame.origin.x + frame.size.width / 2)};
        Rect hot{0, 0, 0, 0};
        TCFString tip, longTip;
        gDoc->FindWindowTooltipsSelf(gDoc->GetWindow(), where, &hot, tip, longTip);
        return std::make_pair(tip, longTip);
    };
    EXPECT_EQ(tipOver('6Ply'), std::make_pair(TCFString(8107, 1), TCFString(8107, 2)));
    fOutput.Hold();
    Select({1});
    Audio().DoCommand(CZ5UIControllerAudio::kPlayCommand);
    ASSERT_NE(Audio().GetPlayer(), nullptr);
    ASSERT_TRUE(Audio().GetPlayer()->IsPlaying());
    ASSERT_TRUE(gDoc->GetKavor6Control('6Pau').IsVisible());
    EXPECT_EQ(tipOver('6Pau'), std::make_pair(TCFString(8107, 3), TCFString(8107, 4)));
    Audio().DoCommand(CZ5UIControllerAudio::kStopCommand);
    fOutput.Release();
}

TEST(ExtractedTrackName, KnownSoundSuffixesGiveWayToAif) {
    const struct {
        const char* title;
        const char* file;
    } cases[] = {{"Song.mp3", "Song.aif"}, {"Song.AIFF", "Song.aif"}, {"Song.txt", "Song.txt.aif"},
                 {"Song", "Song.aif"},     {"Live.Wav", "Live.aif"},  {"a.b.mpeg", "a.b.aif"}};
    for (const auto& c : cases) {
        class Titled : public CTrackData {
        public:
            explicit Titled(const char* title) : fTitle(title) {}
            OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
            Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
            void GetDescription(TCFString& name, TCFString& info, TCFString* extra) override {
                name = TCFString(fTitle);
                info = TCFString();
                if (extra) *extra = TCFString();
            }
            const char* fTitle;
        };
        CTrack track(CTrack::kCDDA, new Titled(c.title));
        EXPECT_EQ(Utf8(ExtractedTrackName(&track)), c.file) << c.title;
    }
}

// --- The player's rules across tracks

// Tracks of 10 s each, over contents without sound.
class SilentContent : public CTrackData {
public:
    explicit SilentContent(long pause) { SetTrackPause(pause); }
    OSErr UseFSSpec(const TFSSpec*, void*) override { return noErr; }
    Boolean RequiresFSSpec(const TFSSpec&) override { return false; }
    long GetNumSectors() override { return 750; }
    short GetSectorSize() override { return 2352; }
};

// Keeps a position and moves it as a scan while playing moves it: 52
// sectors forward, 78 back, stopping off either end.
class PositionPlayer : public CTrackPlayer {
public:
    PositionPlayer() : CTrackPlayer(nullptr, nullptr) {}
    void SetTrack(CTrack* track) override { fTrack = track; }
    CTrack* GetTrack() override { return fTrack; }
    void StartPlaying() override {
        fPlaying = true;
        fPaused = false;
        ++starts;
    }
    void StopPlaying() override { fPlaying = fPaused = false; }
    void PausePlaying() override { fPaused = fPlaying; }
    void ResumePlaying() override { fPaused = false; }
    Boolean IsPlaying() override { return fPlaying && !fPaused; }
    Boolean IsPaused() override { return fPaused; }
    Boolean DonePlaying() override { return fDone && !fPlaying; }
    void SetFramePosition(long sector) override { fAt = std::min(sector, GetNumFrames()); }
    long GetFramePosition() override { return fAt; }
    long GetNumFrames() override { return fTrack ? fTrack->GetNumSectors() : 0; }
    void PlayerTime() override {}
    void Scan(short direction) override {
        long moved = fAt + (direction == 1 ? -78 : 52);
        if (moved < 0 || moved > GetNumFrames()) fPlaying = false;
        SetFramePosition(moved);
    }
    void RunToTheEnd() {
        fAt = GetNumFrames();
        fPlaying = false;
        fDone = true;
    }

    int starts = 0;

private:
    CTrack* fTrack = nullptr;
    bool fPlaying = false, fPaused = false, fDone = false;
    long fAt = 0;
};

class PlayingController : public CZ5UIControllerAudio {
public:
    using CZ5UIControllerAudio::CZ5UIControllerAudio;
    PositionPlayer& Player() { return *static_cast<PositionPlayer*>(GetPlayer()); }

protected:
    CTrackPlayer* NewPlayer() override { return new PositionPlayer; }
};

class AudioPlayerRulesTest : public AudioControllerTest {
protected:
    void SetUp() override {
        AudioControllerTest::SetUp();
        // Track 3 has a pause of 2 s before it.
        for (long pause : {5, 5, 150, 5}) Disc().AddTrack(new CTrack(CTrack::kCDDA, new SilentContent(pause)), 100);
        fController = std::make_unique<PlayingController>(gDoc);
    }
    void TearDown() override {
        fController.reset();
        AudioControllerTest::TearDown();
    }
    // Playing track at position, as the periodic task then shows it.
    void PlayAt(short track, long position) {
        fController->StartPlaying(track, true, position);
        fController->UpdateTimeDisplay();
    }
    short PlayerTrack() { return fController->GetPlayerTrackNumber(); }
    long PlayerPosition() { return fController->Player().GetFramePosition(); }

    std::unique_ptr<PlayingController> fController;
};

TEST_F(AudioPlayerRulesTest, PreviousGoesBackATrackEarlyInATrackAndRestartsItLater) {
    const struct {
        long position;
        short track;
    } cases[] = {{112, 2}, {149, 2}, {150, 3}, {225, 3}};
    for (const auto& c : cases) {
        PlayAt(3, c.position);
        fController->DoCommand(CZ5UIControllerAudio::kPreviousTrackCommand);
        EXPECT_EQ(PlayerTrack(), c.track) << c.position;
        EXPECT_EQ(PlayerPosition(), 0) << c.position;
        EXPECT_TRUE(fController->Player().IsPlaying());
        EXPECT_EQ(SelectedRows(), std::vector<short>{short(c.track - 1)}) << c.position;
    }
}

TEST_F(AudioPlayerRulesTest, NextOnTheLastTrackKeepsPlayingIt) {
    PlayAt(4, 300);
    int starts = fController->Player().starts;
    fController->DoSkipTrack(true);
    EXPECT_EQ(PlayerTrack(), 4);
    EXPECT_EQ(PlayerPosition(), 300);
    EXPECT_EQ(fController->Player().starts, starts);
    EXPECT_TRUE(fController->Player().IsPlaying());
    // Elsewhere next starts the next track from its start.
    PlayAt(2, 300);
    fController->DoSkipTrack(true);
    EXPECT_EQ(PlayerTrack(), 3);
    EXPECT_EQ(PlayerPosition(), 0);
}

TEST_F(AudioPlayerRulesTest, ScanningOffATrackContinuesInItsNeighbour) {
    // Back past the start of track 4: 30 frames before the end of track 3.
    PlayAt(4, 50);
    fController->DoScan(false);
    EXPECT_EQ(PlayerTrack(), 3);
    EXPECT_EQ(PlayerPosition(), 750 - 30);
    EXPECT_TRUE(fController->Player().IsPlaying());
    // Forward past the end of track 2: track 3 from its start.
    PlayAt(2, 720);
    fController->DoScan(true);
    EXPECT_EQ(PlayerTrack(), 3);
    EXPECT_EQ(PlayerPosition(), 0);
    // Inside a track only the position moves.
    PlayAt(2, 300);
    fController->DoScan(true);
    EXPECT_EQ(PlayerTrack(), 2);
    EXPECT_EQ(PlayerPosition(), 352);
    // Off the start of the first track playing stops there.
    PlayAt(1, 50);
    fController->DoScan(false);
    EXPECT_EQ(PlayerTrack(), 1);
    EXPECT_FALSE(fController->Player().IsPlaying());
}

TEST_F(AudioPlayerRulesTest, ATrackThatEndsGoesOnToTheNextWhosePausePlaysFirst) {
    PlayAt(2, 700);
    fController->Player().RunToTheEnd();
    fController->PlayerTime();
    EXPECT_EQ(PlayerTrack(), 3);
    EXPECT_EQ(PlayerPosition(), -150);
    EXPECT_TRUE(fController->Player().IsPlaying());
    EXPECT_EQ(List().GetPlayerRow(), 3);
    // At the last track the player stops.
    PlayAt(4, 700);
    fController->Player().RunToTheEnd();
    fController->PlayerTime();
    EXPECT_EQ(PlayerTrack(), 4);
    EXPECT_FALSE(fController->Player().IsPlaying());
    EXPECT_EQ(List().GetPlayerRow(), 0);
}

// A region of a sound file dragged from a sound editor onto the main window
// turns a data disc into an audio disc holding the region as its track; a
// list of another element size is no such region and changes nothing.
TEST_F(AudioControllerTest, ASoundRegionDroppedOnTheDocumentBecomesATrackOfAnAudioDisc) {
    FSSpec file = TFSSpec(MakeSound(fHome / "region.aiff").c_str()).GetFSSpec();
    std::vector<UInt8> flavor(666, 0);
    WriteBE16(flavor.data() + 4, 1);
    WriteBE16(flavor.data() + 8, UInt16(file.vRefNum));
    WriteBE32(flavor.data() + 10, UInt32(file.parID));
    std::memcpy(flavor.data() + 14, file.name, size_t(file.name[0]) + 1);
    WriteBE32(flavor.data() + 88, 0);
    WriteBE32(flavor.data() + 96, 2352 * 3);
    flavor[122] = 4;
    std::memcpy(flavor.data() + 123, "Take", 4);

    gDoc->SetDiscType(13);
    CDropData other(100);
    other.flavor = 'TGH2';
    std::vector<UInt8> stranger(100, 0);
    other.data.Add(stranger.data());
    gDoc->AcceptDropData(&other);
    EXPECT_EQ(gDoc->GetDiscType(), 13);

    CDropData region(666);
    region.flavor = 'TGH2';
    region.data.Add(flavor.data());
    gDoc->AcceptDropData(&region);
    ASSERT_EQ(gDoc->GetDiscType(), kAudioType);
    ASSERT_EQ(Disc().GetNumTracks(), 1);
    EXPECT_EQ(Disc().NthTrack(1)->GetTrackData()->GetNumSectors(), 3);
}

} // namespace
