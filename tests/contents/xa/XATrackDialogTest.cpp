// The dialogs of an XA disc run headless through the application's own event
// loop: the track dialog that the disc opens to have its data tracks made up
// (files dropped on the list, the Add, Remove and OK buttons clicked), and
// the sector-size dialog of one image. The scripted user's steps run
// whenever the event queue is empty.
#include "tests/platform/carbon/ModelFixture.h"

#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/drag/Drag.h"
#include "resources/Resources.h"
#include "src/contents/xa/CBlocksizeDLOG.h"
#include "src/contents/xa/CDataXAImage.h"
#include "src/contents/xa/CSelectXATracksDLOG.h"
#include "src/contents/xa/CXATrackList.h"
#include "src/disc/kinds/CXADisc.h"
#include "src/disc/tracks/CXATrack.h"
#include "src/foundation/collections/CVoidPtrArray.h"
#include "src/framework/controls/CButton.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/views/CControl.h"
#include "src/framework/windows/CWindow.h"
#include "tests/disc/DiscTestSupport.h"
#include "tests/support/AlertRecorder.h"

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include "tests/support/LoopApplication.h"

#include <memory>
#include <string>
#include <unistd.h>
#include <vector>
#include "tests/support/TestPaths.h"

namespace {

// Mac virtual key codes, as the headless keyboard takes them: the steps press Return to confirm
// the sector-size dialog and Escape to cancel it.
constexpr UInt16 kVK_Escape = 0x35;
constexpr UInt16 kVK_Return = 0x24;

// The file dialog answers with one path.
class FileUser : public InteractionPolicy {
public:
    // Each alert gets its own refusal item as the answer, so an unexpected one cannot stall the
    // run. What was shown is checked through the alert recorder instead.
    SInt16 AnswerAlert(const AlertRequest& alert) override { return alert.RefusalItem(); }
    OSStatus AnswerFileDialog(const FileDialogRequest&, FileDialogBrowser&,
                              FileDialogAnswer& answer) override {
        // An empty path plays a user who cancels: -128 is the Toolbox's userCanceledErr. A test
        // that clicks Add must therefore set the path first.
        if (chosen.empty()) return -128;
        answer.chosen = {chosen};
        return noErr;
    }
    std::string chosen;
};

// A content that notes when it goes.
class WatchedContent : public TestContent {
public:
    // 1000 sectors of 2336 bytes. The flag is set in the destructor, so a test can tell a content
    // that was deleted from one that was merely taken off the list.
    explicit WatchedContent(bool* gone) : TestContent(1000, 2336), fGone(gone) {}
    ~WatchedContent() override { *fGone = true; }

private:
    bool* fGone;
};

// Fixture for dialogs that run inside a blocking call. A test hands over its steps beforehand, the
// application runs them from its event loop, and the call returns once a step has closed the
// dialog. Results are then read from the disc, from variables the steps filled and from the alert
// recorder.
class XADialogTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources),
                  noErr);
        // Both hooks are process-wide and point at members of this fixture, so TearDown has to
        // take them out again before the fixture is destroyed.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<LoopApplication>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // The last bounds are static and outlive each dialog. Without this reset a test that
        // confirms a dialog would decide where the next test's dialog opens.
        CSelectXATracksDLOG::SetLastBounds(Rect{0, 0, 0, 0});
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        fFolder = std::filesystem::temp_directory_path() / ("kavor-xadialog-" + std::to_string(getpid()));
        std::filesystem::create_directories(fFolder);
        // One audio track, then two Mode 2 tracks of 75 and 150 sectors.
        MakeFile("game.bin", 300 * 2352);
        // Index times are minutes, seconds and frames at 75 frames a second. Track 2 starts at
        // sector 75 and track 3 at 150, so track 2 has 150 - 75 = 75 sectors and track 3 has the
        // remaining 300 - 150 = 150. The temporary stream closes the file at the end of the
        // statement, before anything reads it.
        std::ofstream(Path("game.cue")) << "FILE \"game.bin\" BINARY\n"
                                           "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                           "  TRACK 02 MODE2/2352\n    INDEX 01 00:01:00\n"
                                           "  TRACK 03 MODE2/2352\n    INDEX 01 00:02:00\n";
        // 20 sectors of 2352 bytes, large enough for the file dialog.
        MakeFile("plain.img", 47040);
    }
    void TearDown() override {
        // The application goes first, while the hooks and the resource file it was set up with are
        // still in place.
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    std::string Path(const std::string& name) const { return (fFolder / name).string(); }
    TFSSpec Spec(const std::string& name) const { return TFSSpec(Path(name).c_str()); }
    void MakeFile(const std::string& name, size_t length) const {
        std::ofstream(Path(name), std::ios::binary) << std::string(length, 'x');
    }

    // Whether the program holds the file open: the track dialog's tracks
    // keep their image open until they are disposed of.
    bool IsOpen(const std::string& name) const {
        // The links under /proc/self/fd give resolved paths, so the wanted path has its own
        // symbolic links resolved too. canonical throws when the file does not exist, so ask only
        // about files that were made.
        std::string wanted = std::filesystem::canonical(Path(name)).string();
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            // A descriptor that is gone by the time its link is read gives an empty path, which
            // matches nothing, instead of an exception.
            std::error_code error;
            if (std::filesystem::read_symlink(fd.path(), error).string() == wanted) return true;
        }
        return false;
    }

    // Runs the disc's track dialog through the steps.
    void ChooseTracks(CXADisc& disc, std::vector<std::function<void()>> steps) {
        // The last step has to close the dialog, with item 1 (OK) or item 2 (Cancel), because
        // ChooseData does not return before that. Cancelling counts as noErr here as well.
        fApplication->steps.assign(steps.begin(), steps.end());
        EXPECT_EQ(disc.ChooseData(nullptr, nullptr), noErr);
        EXPECT_FALSE(fApplication->ranDry) << "the dialog was still running";
    }

    // Looks up the front window afresh on each call, since the dialog exists only while the steps
    // run. The result is null when another dialog is in front, so helpers that use it directly
    // belong in steps where the track dialog is frontmost.
    static CSelectXATracksDLOG* Dialog() {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        return front ? dynamic_cast<CSelectXATracksDLOG*>(front->GetDirector()) : nullptr;
    }
    static CVoidPtrArray* Listed() {
        return static_cast<CVoidPtrArray*>(Dialog()->GetTrackList()->GetArray());
    }
    static std::vector<long> ListedSectors() {
        std::vector<long> sectors;
        // The array counts from 1, whereas the row helpers below count from 0: row 1 of a click is
        // NthItem(2) here.
        for (long i = 1; i <= Listed()->GetNumItems(); ++i)
            sectors.push_back(static_cast<CTrack*>(Listed()->NthItem(i))->GetNumSectors());
        return sectors;
    }

    // A point of a pane, or of a row of the list, in global coordinates.
    static Point Global(CPane* pane, const LongRect& frame) {
        // The frame is turned into window coordinates and the origin of the window's content is
        // added to its middle. With the content's top at 100 and a frame from 20 to 40, the
        // vertical position is 100 + 30 = 130.
        Rect local;
        pane->FrameToWindR(&frame, &local);
        Rect content;
        pane->GetWindow()->GetBounds(&content);
        return Point{short(content.top + (local.top + local.bottom) / 2),
                     short(content.left + (local.left + local.right) / 2)};
    }
    static Point Center(CPane* pane) {
        LongRect frame;
        pane->GetFrame(&frame);
        return Global(pane, frame);
    }
    static Point RowPoint(short row) {
        CXATrackList* list = Dialog()->GetTrackList();
        LongRect cell;
        // A Point holds its vertical part first, so this names the cell at the given row in column
        // 0.
        list->GetCellRect(Point{row, 0}, &cell);
        return Global(list, cell);
    }

    // Steps.
    static std::function<void()> ClickRow(short row) {
        // The point is worked out when the step runs, not when the list of steps is built, because
        // there is no dialog or row to measure before then.
        return [=] { HeadlessPresenter::Click(RowPoint(row)); };
    }
    static std::function<void()> ClickItem(long item) {
        return [=] { HeadlessPresenter::Click(Center(dynamic_cast<CPane*>(Dialog()->FindViewByID(item)))); };
    }
    // The files dragged in from outside the program and dropped on the
    // list's row (its upper half), or on the list below its rows.
    std::function<void()> Drop(std::vector<std::string> names, short row = -1) {
        // The names and the row are captured by value, since the step runs after this function has
        // returned.
        return [=, this] {
            DragRef drag = nullptr;
            ASSERT_EQ(NewDrag(&drag), noErr);
            // Each file becomes a drag item of its own, numbered from 1 and carrying one file URL,
            // which is how several files arrive in a single drop.
            DragItemRef item = 1;
            for (const std::string& name : names) {
                std::string url = "file://" + Path(name);
                ASSERT_EQ(AddDragItemFlavor(drag, item++, typeFileURL, url.data(), Size(url.size()), 0),
                          noErr);
            }
            Point at = row >= 0 ? RowPoint(row) : Center(Dialog()->GetTrackList());
            // A quarter of the row's height above its centre is the middle of its upper half, the
            // part that means "insert before this row".
            if (row >= 0) at.v -= CTrackList::kRowHeight / 4;
            EXPECT_EQ(HeadlessPresenter::DragIn(drag, {at}), noErr);
            DisposeDrag(drag);
        };
    }
    // Returns the function unchanged. It only marks, in a list of steps, those that look at the
    // dialog and do not act on it.
    static std::function<void()> Check(std::function<void()> check) { return check; }

    // Collects the pointers themselves, so comparing two results tells whether the disc holds the
    // very same track objects in the same order, not just equal ones.
    static std::vector<CTrack*> Tracks(CDisc& disc) {
        std::vector<CTrack*> tracks;
        for (short i = 1; i <= disc.GetNumTracks(); ++i)
            tracks.push_back(disc.NthTrack(i));
        return tracks;
    }
    // Remove and Options are expected to be enabled together, so one value answers for both, and a
    // difference is reported wherever this is called.
    static bool ButtonsOn() {
        bool remove = Dialog()->GetRemoveButton()->GetEnabled();
        EXPECT_EQ(Dialog()->GetOptionsButton()->GetEnabled(), remove);
        return remove;
    }

    short fResources = -1;
    FileUser fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<LoopApplication> fApplication;
    std::filesystem::path fFolder;
};

TEST_F(XADialogTest, ABinImageDroppedAddsItsDataTracksAndTheButtonsFollowTheSelection) {
    CXADisc disc;
    // Item 3, the Add button, opens the file dialog, and this is the path it will be answered
    // with.
    fUser.chosen = Path("plain.img");
    ChooseTracks(disc, {Drop({"game.bin"}), Check([] {
                            // Dropping the .bin gives the two Mode 2 tracks that the cue sheet
                            // beside it describes. The audio track is left out.
                            EXPECT_EQ(ListedSectors(), (std::vector<long>{75, 150}));
                            EXPECT_FALSE(ButtonsOn());
                        }),
                        ClickRow(1), Check([] { EXPECT_TRUE(ButtonsOn()); }),
                        // Add puts the chosen file at the end and leaves nothing selected.
                        ClickItem(3), Check([] {
                            // 47040 / 2352 = 20 sectors, placed last.
                            EXPECT_EQ(ListedSectors(), (std::vector<long>{75, 150, 20}));
                            EXPECT_FALSE(ButtonsOn());
                        }),
                        // A file dropped on a row goes before it.
                        Drop({"plain.img"}, 1), Check([] {
                            // Row 1 is the second row, so the new 20 goes between 75 and 150.
                            EXPECT_EQ(ListedSectors(), (std::vector<long>{75, 20, 150, 20}));
                        }),
                        ClickItem(1)});
    ASSERT_EQ(disc.GetNumTracks(), 4);
    EXPECT_EQ(disc.NthTrack(1)->GetSectorSize(), 2352);
    EXPECT_EQ(disc.NthTrack(1)->GetTrackType(), CTrack::kXA);
    TCFString name, info;
    disc.NthTrack(2)->GetDescription(name, info, nullptr);
    EXPECT_TRUE(name == TCFString("plain.img"));
    EXPECT_TRUE(fAlerts.shown.empty());
}

TEST_F(XADialogTest, CancellingDisposesOfTheAddedTracksAndTheDiscKeepsItsOwn) {
    CXADisc disc;
    TFSSpec own = Spec("plain.img");
    ASSERT_EQ(disc.AddXATrack(&own, nullptr), noErr);
    disc.AddTrack(new CCDDATrack(new TestAudioContent), 2);
    // The dialog works on a list of its own, so after a cancel the disc must still hold exactly
    // these pointers.
    std::vector<CTrack*> before = Tracks(disc);
    // A file that is gone is named in an alert and the next one still comes.
    ChooseTracks(disc, {Drop({"missing.img", "game.cue"}), Check([this] {
                            // The list starts with the disc's own XA track of 20 sectors. Its
                            // audio track is not listed, and the missing file adds no row but one
                            // alert.
                            EXPECT_EQ(ListedSectors(), (std::vector<long>{20, 75, 150}));
                            EXPECT_TRUE(IsOpen("game.bin"));
                            EXPECT_EQ(fAlerts.shown.size(), 1u);
                        }),
                        ClickItem(2)});
    // The added tracks are deleted and let go of game.bin, while the disc's own track keeps
    // plain.img open.
    EXPECT_EQ(Tracks(disc), before);
    EXPECT_FALSE(IsOpen("game.bin"));
    EXPECT_TRUE(IsOpen("plain.img"));
}

TEST_F(XADialogTest, ConfirmingDisposesOfRemovedOwnTracksAndKeepsTheAudioTracksLast) {
    CXADisc disc;
    bool firstGone = false, secondGone = false;
    CTrack* first = new CXATrack(new WatchedContent(&firstGone));
    CTrack* second = new CXATrack(new WatchedContent(&secondGone));
    CTrack* audio = new CCDDATrack(new TestAudioContent);
    disc.AddTrack(first, 1);
    disc.AddTrack(second, 2);
    disc.AddTrack(audio, 3);
    ChooseTracks(disc, {ClickRow(0), ClickItem(CSelectXATracksDLOG::kRemoveItem), Check([&] {
                            // Of the disc's three tracks only the two XA ones were listed, so one
                            // remains after the removal. Deleting the removed track has to wait
                            // for OK, because a cancel must still be able to leave it on the disc.
                            EXPECT_EQ(Listed()->GetNumItems(), 1);
                            EXPECT_FALSE(firstGone) << "the disc still holds it";
                            EXPECT_FALSE(ButtonsOn());
                        }),
                        Drop({"plain.img"}), ClickItem(1)});
    EXPECT_TRUE(firstGone);
    EXPECT_FALSE(secondGone);
    // The kept track comes first, then the dropped image, and the audio track moves behind both
    // although it was never in the list.
    std::vector<CTrack*> tracks = Tracks(disc);
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0], second);
    EXPECT_EQ(tracks[1]->GetNumSectors(), 20);
    EXPECT_EQ(tracks[2], audio);
}

TEST_F(XADialogTest, AFullListBeepsAndTakesNoFurtherTrack) {
    // A disc holds at most 99 tracks. With 97 of its own both data tracks of the bin fit, 97 + 2 =
    // 99. With 98 the first fits and the second is refused with a beep. With 99 nothing is added.
    struct Case {
        short own;
        const char* file;
        long listed;
        bool beeped;
    } cases[] = {
        {97, "game.cue", 99, false},
        {98, "game.cue", 99, true}, // the bin's second data track no longer fits
        {99, "plain.img", 99, true},
    };
    for (const Case& c : cases) {
        CXADisc disc;
        for (short i = 1; i <= c.own; ++i)
            disc.AddTrack(new CXATrack(new TestContent(300, 2336)), i);
        // The counter runs on through all cases, so only a change from this value tells whether
        // the case beeped.
        UInt32 beeps = HeadlessPresenter::BeepCount();
        long listed = 0;
        // The rows have to be counted in a step, while the dialog is up. Item 2 then cancels,
        // which is why the disc ends with just the tracks it began with.
        ChooseTracks(disc, {Drop({c.file}), Check([&] { listed = Listed()->GetNumItems(); }), ClickItem(2)});
        EXPECT_EQ(listed, c.listed) << c.own;
        EXPECT_EQ(HeadlessPresenter::BeepCount() != beeps, c.beeped) << c.own;
        EXPECT_EQ(disc.GetNumTracks(), c.own);
    }
}

TEST_F(XADialogTest, ADoubleClickedTrackTakesTheSectorSizeChosenInItsOptions) {
    CXADisc disc;
    TFSSpec own = Spec("plain.img");
    ASSERT_EQ(disc.AddXATrack(&own, nullptr), noErr);
    // Runs while the sector-size dialog is in front of the track dialog. Once Return has closed
    // it, the track dialog is frontmost again and the next step can click its OK button.
    auto chooseSize = [] {
        CWindow* front = CWindow::FromMacWindow(FrontWindow());
        auto* sizes = front ? dynamic_cast<CBlocksizeDLOG*>(front->GetDirector()) : nullptr;
        ASSERT_NE(sizes, nullptr);
        dynamic_cast<CControl*>(sizes->FindViewByID(CBlocksizeDLOG::kSizeItem))->SetValue(2);
        HeadlessPresenter::PressKey(kVK_Return);
    };
    // Two clicks on the same row in succession make the double click that opens the track's
    // options.
    ChooseTracks(disc, {ClickRow(0), ClickRow(0), chooseSize, ClickItem(1)});
    EXPECT_EQ(disc.NthTrack(1)->GetSectorSize(), 2332);
}

TEST_F(XADialogTest, ARowShowsTheTimeWithTheLeadInAndTheSectorSize) {
    // The time counts 150 sectors of lead-in on top of the track's own. 1000 + 150 = 1150 sectors
    // at 75 a second are 15 seconds and 25 frames, and an empty track still shows the 2 seconds. A
    // sector size of 0 has no number to show and reads "Unknown".
    struct Case {
        long sectors;
        short size;
        const char* time;
        const char* sizeText;
    } cases[] = {
        {1000, 2336, "00:15:25", "2336"},
        {0, 0, "00:02:00", "Unknown"},
    };
    for (const Case& c : cases) {
        CXATrack track(new TestContent(c.sectors, c.size));
        EXPECT_TRUE(CXATrackList::DurationText(&track) == TCFString(c.time)) << c.sectors;
        EXPECT_TRUE(CXATrackList::SizeText(&track) == TCFString(c.sizeText)) << c.sectors;
    }
}

TEST_F(XADialogTest, TheDialogOpensWhereItWasLastConfirmed) {
    CXADisc disc;
    const Rect placed{120, 140, 470, 640};
    CSelectXATracksDLOG::SetLastBounds(placed);
    // Turns a Rect into a vector, which the test macros can compare and print.
    auto corners = [](const Rect& r) { return std::vector<short>{r.top, r.left, r.bottom, r.right}; };
    Rect shown{};
    // Reads the bounds in a step because the window is gone once ChooseTracks returns. The same
    // step serves both runs that need it and overwrites the earlier value.
    auto note = Check([&] { Dialog()->GetTrackList()->GetWindow()->GetBounds(&shown); });
    ChooseTracks(disc, {note, ClickItem(2)});
    EXPECT_EQ(corners(shown), corners(placed));
    CSelectXATracksDLOG::SetLastBounds(Rect{0, 0, 0, 0});
    ChooseTracks(disc, {ClickItem(2)});
    EXPECT_EQ(corners(CSelectXATracksDLOG::GetLastBounds()), corners(Rect{}))
        << "a cancelled dialog is not kept";
    // With no remembered bounds the dialog opens at its default place, and confirming it without a
    // move stores just that place.
    ChooseTracks(disc, {note, ClickItem(1)});
    EXPECT_EQ(corners(CSelectXATracksDLOG::GetLastBounds()), corners(shown));
}

TEST_F(XADialogTest, TheSectorSizeDialogSetsTheSizeOrKeepsIt) {
    // Item 2 means 2332 bytes: 47040 / 2332 is 20 whole sectors with 400 bytes left over, so the
    // image counts 21 sectors and the user is warned. Cancelling leaves 2352, which divides the
    // file into exactly 20.
    struct Case {
        short item; // 0 cancels
        short size;
        long sectors;
        bool warned;
    } cases[] = {
        {2, 2332, 21, true},
        {0, 2352, 20, false},
    };
    for (const Case& c : cases) {
        CDataXAImage content;
        TFSSpec file = Spec("plain.img");
        ASSERT_EQ(content.UseFSSpec(&file, nullptr), noErr);
        // The recorder gathers alerts for the whole test, so the warning of the first case would
        // otherwise be found again in the second.
        fAlerts.shown.clear();
        fApplication->steps = {[&] {
            CWindow* front = CWindow::FromMacWindow(FrontWindow());
            auto* dialog = front ? dynamic_cast<CBlocksizeDLOG*>(front->GetDirector()) : nullptr;
            ASSERT_NE(dialog, nullptr);
            auto* popup = dynamic_cast<CControl*>(dialog->FindViewByID(CBlocksizeDLOG::kSizeItem));
            // The popup opens on the item for the image's present size, 2352, the third one.
            EXPECT_EQ(popup->GetValue(), 3);
            if (c.item) popup->SetValue(c.item);
            HeadlessPresenter::PressKey(c.item ? kVK_Return : kVK_Escape);
        }};
        content.DoBlockSizeDLOG();
        EXPECT_EQ(content.GetSectorSize(), c.size) << c.item;
        EXPECT_EQ(content.GetNumSectors(), c.sectors) << c.item;
        bool warned = false;
        // Only the alert with this wording counts as the warning. Other alerts neither satisfy the
        // check nor break it.
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& text : alert.texts)
                if (text.find("does not end at a whole sector") != std::string::npos) warned = true;
        EXPECT_EQ(warned, c.warned) << c.item;
        EXPECT_FALSE(fApplication->ranDry);
    }
}

} // namespace
