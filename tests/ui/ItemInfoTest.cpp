// The information sheet of an item of a data disc, over a real builder whose
// tree holds a folder of the disk: its texts (counts, sizes, kinds, dates),
// what it shows of files, folders and the volume, and a run through the
// application's own loop in which the user renames, flags, is refused and
// cancels.
#include "src/ui/iteminfo/CInfoSheet.h"

#include "base/Clock.h"
#include "base/Endian.h"
#include "carbon/HeadlessPresenter.h"
#include "carbon/dialogs/InteractionPolicy.h"
#include "carbon/icons/IconServicesTesting.h"
#include "carbon/hiview/HIView.h"
#include "carbon/windows/MacWindows.h"
#include "resources/Resources.h"
#include "src/builders/iso/CISOBuilder.h"
#include "src/foundation/files/TFSSpec.h"
#include "src/foundation/text/UFormatting.h"
#include "src/framework/core/CApplication.h"
#include "src/framework/core/CDirector.h"
#include "src/framework/windows/CDesktop.h"
#include "src/framework/windows/CWindow.h"
#include "src/hiview/nib/CNibDialog.h"
#include "tests/platform/carbon/ModelFixture.h"
#include "tests/platform/carbon/ScriptedPolicy.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/GoldenPicture.h"
#include "tests/support/LoopApplication.h"
#include "tests/support/Utf8.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include "tests/support/TestPaths.h"
#include "tests/support/ParentWindow.h"

namespace {

// Checks the information sheet in three ways that share one fixture. The static formatters are fed
// made-up summaries from here, with the fields not given left at zero. Displayed fills a sheet
// from fBuilder without a loop, so its views can be read directly. Run queues steps and enters
// RunInfoSheet, whose loop types and clicks as a user would. An item is addressed by its
// directory's ID and its index there; the index follows the sort order of the names, so it is
// looked up after names are set and may change on a rename.
tISOTreeInfo Summary(long files, long directories, long fileSectors = 0, long commonSectors = 0) {
    tISOTreeInfo summary{};
    summary.files = files;
    summary.directories = directories;
    summary.fileSectors = fileSectors;
    summary.commonDataSectors = commonSectors;
    return summary;
}

// Once no step is left the sheet is cancelled.
class InfoLoop : public LoopApplication {
public:
    void Idle() override { Press('not!'); }

    // The view of the shown sheet, found in whichever window has it.
    static CHIView SheetView(OSType signature) {
        // Hidden windows are passed over, so a view with the same signature in a window not shown
        // cannot be taken for the sheet's.
        for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w)) {
            HIViewRef view = nullptr;
            if (IsWindowVisible(w) && HIViewFindByID(HIViewGetRoot(w), HIViewID{signature, 0}, &view) == noErr)
                return CHIView(view);
        }
        // When nothing matches, the test is marked failed and an empty view comes back; execution
        // goes on, so Press tests the view before clicking.
        ADD_FAILURE() << "no shown view " << std::string(reinterpret_cast<const char*>(&signature), 4);
        return CHIView();
    }
    static void Press(OSType button) {
        CHIView view = SheetView(button);
        if (view.Get()) view.SimulateClick(0);
    }
};

class ItemInfoTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        // Icons from the bundle only, the same on every machine.
        IconServicesTestingSetDataFolders({});
        ASSERT_EQ(OpenResourceFileAtPath((kavortest::BinaryDir() + "/bundle/Resources/Kavor.rsrc").c_str(), 1, &fResources), noErr);
        // Both pointers lead to members of this fixture, so TearDown clears them before those
        // members are destroyed.
        SetInteractionPolicy(&fUser);
        SetInteractionObserver(&fAlerts);
        fApplication = std::make_unique<InfoLoop>();
        fApplication->IApplication(50, 102400, 102400, 102400);
        // Comes last and uses ASSERT itself: if it fails, the remaining tree fields keep their
        // zeros and gtest skips the test body.
        MakeFixtureTree();
    }
    void TearDown() override {
        // The application is destroyed while the resource file is still open and the observer
        // still installed.
        fApplication.reset();
        SetInteractionObserver(nullptr);
        SetInteractionPolicy(nullptr);
        CloseResFile(fResources);
        std::filesystem::remove_all(fFolder);
        ModelTest::TearDown();
    }

    // Photos/ holds "notes.txt" (5000 bytes) and three empty folders; the
    // tree's root "Disc" holds Photos.
    void MakeFixtureTree() {
        // The process ID keeps test processes running side by side apart; the removal below clears
        // what an earlier process with the same ID may have left.
        fFolder = std::filesystem::temp_directory_path() / ("iteminfo-" + std::to_string(getpid()));
        std::filesystem::remove_all(fFolder);
        std::filesystem::path photos = fFolder / "Photos";
        // create_directories makes the missing parents too, so the first round also creates
        // Photos.
        for (const char* sub : {"A", "B", "C"}) std::filesystem::create_directories(photos / sub);
        // The stream is a temporary that closes at the end of this statement, so all 5000 bytes
        // are in the file before the builder looks at the folder.
        std::ofstream(photos / "notes.txt", std::ios::binary) << std::string(5000, 'x');

        ASSERT_EQ(fBuilder.AddDirectory(0, TCFString("Disc"), nullptr, &fRoot), noErr);
        ASSERT_EQ(fBuilder.AddHFSNode(fRoot, TFSSpec(photos.c_str()), nullptr, 1, nullptr, nullptr), noErr);
        tISO9660Node node{};
        // The node gives two different handles for Photos: subdirectoryID names it as a directory
        // whose contents are asked for, index is its place within the root.
        ASSERT_EQ(fBuilder.GetNodeInfo(fRoot, TCFString("Photos"), node), noErr);
        fPhotos = node.subdirectoryID;
        fPhotosIndex = node.index;
        // The naming is set and the names are brought up to date before the index of notes.txt is
        // read, since items are ordered by name and an index read earlier might point at another
        // item.
        fBuilder.SetNaming(CISOBuilder::kNamingMac);
        fBuilder.UpdateNames(fRoot, 1);
        ASSERT_EQ(fBuilder.GetNodeInfo(fPhotos, TCFString("notes.txt"), node), noErr);
        fNotesIndex = node.index;
    }

    // A sheet filled from the item, for reading its views.
    std::unique_ptr<CInfoSheet> Displayed(UInt32 dir, long index) {
        // The sheet must be set up by IInfoSheet before DisplayNode fills it. It keeps working on
        // fBuilder's tree, so the caller drops it within the test.
        auto sheet = std::make_unique<CInfoSheet>();
        sheet->IInfoSheet(fApplication.get());
        sheet->DisplayNode(&fBuilder, dir, index);
        return sheet;
    }
    static std::string Text(CInfoSheet& sheet, OSType signature) {
        CHIView view = sheet.GetNibDialog()->FindHIViewByID(signature, 0, true);
        // The name is an editable field and the others read here are static texts, so they need
        // different getters.
        return Utf8(signature == 'Name' ? view.GetEditText() : view.GetStaticText());
    }

    // A shown document window for the sheet to hang on.
    CWindow* ParentWindow() { return testwindows::ShownParentWindow(fApplication.get(), 500); }

    // Steps are queued first because RunInfoSheet blocks until the sheet ends. True means OK,
    // false cancel; index goes in as the item's place among fPhotos and comes back as its place
    // afterwards.
    bool Run(long& index, std::deque<std::function<void()>> steps) {
        fApplication->steps = std::move(steps);
        return CInfoSheet::RunInfoSheet(ParentWindow(), &fBuilder, fPhotos, index);
    }
    static std::function<void()> Type(OSType signature, const char* text) {
        // The view is looked up when the step runs, as the sheet does not exist yet when the step
        // is made. Only the pointer to the text is captured, so the text must outlive the run, as
        // string literals do.
        return [=] { InfoLoop::SheetView(signature).SetEditText(TCFString(text)); };
    }
    static std::function<void()> Press(OSType button) {
        return [=] { InfoLoop::Press(button); };
    }
    std::string NameAt(UInt32 dir, long index) {
        TCFString name;
        EXPECT_EQ(fBuilder.GetName(dir, index, name), noErr);
        return Utf8(name);
    }

    short fResources = -1;
    ScriptedPolicy fUser;
    AlertRecorder fAlerts;
    std::unique_ptr<InfoLoop> fApplication;
    std::filesystem::path fFolder;
    // Declared after fApplication, so it is destroyed before it would be, but TearDown has already
    // released the application by then.
    CISOBuilder fBuilder;
    UInt32 fRoot = 0, fPhotos = 0;
    long fPhotosIndex = 0, fNotesIndex = 0;
};

TEST_F(ItemInfoTest, CountsSayFilesAndFoldersOrDirectoriesByTheNaming) {
    struct Case {
        long files, directories;
        bool macNames;
        const char* text;
    } cases[] = {
        {1, 3, true, "1 file and 3 folders"},
        {2, 1, true, "2 files and 1 folder"},
        {0, 1, false, "0 files and 1 directory"},
        {1, 0, false, "1 file and 0 directories"},
    };
    // Exactly one takes the singular and zero takes the plural, as in "0 files and 1 directory";
    // macNames picks between folders and directories.
    for (const Case& c : cases) {
        tISOTreeInfo summary = Summary(c.files, c.directories);
        EXPECT_EQ(Utf8(CInfoSheet::FormatFileCount(summary, c.macNames)), c.text) << c.text;
    }
}

TEST_F(ItemInfoTest, TheSizeNamesDataKeptApartOnlyWhenThereIsSome) {
    // Three sectors of 2048 bytes make 6144 bytes, and with no common sectors the text goes
    // straight on to the counts.
    tISOTreeInfo plain = Summary(1, 0, 3);
    EXPECT_EQ(Utf8(CInfoSheet::FormatDirectoryInfo(plain, true)),
              Utf8(BytesToSmartMBString(Int64(3 * 2048), true)) + ", 1 file and 0 folders");
    // Two of the sectors are common data: the size still states all three, 6144 bytes, and the
    // note in brackets names 2 * 2048 = 4096.
    tISOTreeInfo shared = Summary(1, 0, 3, 2);
    EXPECT_EQ(Utf8(CInfoSheet::FormatDirectorySize(shared)), Utf8(BytesToSmartMBString(Int64(3 * 2048), true)) +
                                                                 " (" + Utf8(BytesToSmartMBString(Int64(4096), true)) +
                                                                 " shared with the Mac volume)");
}

// The times are Unix seconds moved to the Mac epoch of 1904. The first one then exceeds the signed
// 32-bit range, hence the step through UInt32 before it becomes a long.
TEST_F(ItemInfoTest, DatesReadAsAbbreviatedDateAndTimeWithoutSeconds) {
    struct Case {
        long seconds;
        const char* text;
    } cases[] = {
        // 2026-12-15 19:41:36 and 2001-01-05 00:07:59 local time.
        {long(UInt32(1797363696 + kMacEpochOffset)), "Tue, Dec 15, 2026, 7:41 PM"},
        {long(UInt32(978653279 + kMacEpochOffset)), "Fri, Jan 5, 2001, 12:07 AM"},
    };
    // Seconds are cut off, not rounded: 00:07:59 reads 12:07 and not 12:08, with hour 0 written as
    // 12 AM.
    for (const Case& c : cases) EXPECT_EQ(Utf8(FormatTimeString(c.seconds)), c.text);
}

TEST_F(ItemInfoTest, AFolderUnderMacNamingShowsItsCountsAndKind) {
    auto sheet = Displayed(fRoot, fPhotosIndex);
    EXPECT_EQ(Text(*sheet, 'Name'), "Photos");
    EXPECT_EQ(Text(*sheet, 'Kind'), "Folder");
    // Photos does not count itself: the three folders are A, B and C. The size in front of the
    // comma is left unchecked.
    EXPECT_NE(Text(*sheet, 'Size').find(", 1 file and 3 folders"), std::string::npos) << Text(*sheet, 'Size');
    EXPECT_EQ(Text(*sheet, 'Wher'), (fFolder / "Photos").string());
    EXPECT_TRUE(sheet->GetNibDialog()->FindHIViewByID('Invi', 0, true).IsVisible());

    fBuilder.SetNaming(CISOBuilder::kNamingISO);
    // A new sheet is filled after the change of naming. The index of Photos still holds, as it is
    // the root's one item.
    sheet = Displayed(fRoot, fPhotosIndex);
    EXPECT_EQ(Text(*sheet, 'Kind'), "Directory");
    EXPECT_NE(Text(*sheet, 'Size').find(", 1 file and 3 directories"), std::string::npos) << Text(*sheet, 'Size');
}

TEST_F(ItemInfoTest, TheRootIsTheVolumeWithItsWholeSizeAndNoInvisibleBox) {
    // The root is addressed by its own ID with index 0, not as an item of a parent directory.
    auto sheet = Displayed(fRoot, 0);
    EXPECT_TRUE(sheet->IsRoot());
    EXPECT_EQ(Text(*sheet, 'Kind'), "Volume");
    std::string volumeSize = Utf8(BytesToSmartMBString(Int64(fBuilder.GetNumSectors()) * 2048, true));
    // rfind with position 0 tests that the text begins this way, leaving open what may follow.
    // Here Photos counts too, which makes four folders with A, B and C.
    EXPECT_EQ(Text(*sheet, 'Size').rfind(volumeSize + ", 1 file and 4 folders", 0), 0u) << Text(*sheet, 'Size');
    // The root was made in the tree and has no source on the disk, so a dash stands in place of a
    // path.
    EXPECT_EQ(Text(*sheet, 'Wher'), "-");
    EXPECT_FALSE(sheet->GetNibDialog()->FindHIViewByID('Invi', 0, true).IsVisible());
}

TEST_F(ItemInfoTest, AFileShowsItsSizeInBytesItsKindAndItsSource) {
    auto sheet = Displayed(fPhotos, fNotesIndex);
    EXPECT_EQ(Text(*sheet, 'Name'), "notes.txt");
    EXPECT_EQ(Text(*sheet, 'Kind'), "Document");
    EXPECT_EQ(Text(*sheet, 'Size'), "5000 bytes");
    EXPECT_EQ(Text(*sheet, 'Wher'), (fFolder / "Photos" / "notes.txt").string());
}

// A folder made in the tree carries the virtual clock's dates and no
// source, so its sheet is the same on every machine.
TEST_F(ItemInfoTest, TheSheetOfAFolderLooksAsItsGolden) {
    UInt32 made = 0;
    ASSERT_EQ(fBuilder.AddDirectory(fRoot, TCFString("Empty"), nullptr, &made), noErr);
    tISO9660Node node{};
    // The index is asked for after the folder was added, since its place beside Photos depends on
    // the order of names.
    ASSERT_EQ(fBuilder.GetNodeInfo(fRoot, TCFString("Empty"), node), noErr);
    auto sheet = Displayed(fRoot, node.index);
    WindowRef window = sheet->GetNibDialog()->GetMacWindow();
    // No loop has run to draw this sheet, so its views are rendered explicitly before the window
    // is written out.
    HIViewRender(HIViewGetRoot(window));
    std::filesystem::path picture = fFolder / "info-sheet.png";
    ASSERT_EQ(HeadlessPresenter::DumpWindowPNG(window, picture.c_str()), noErr);
    golden::ExpectMatches(picture, kavortest::SourceDir() + "/tests/ui/golden", "info-sheet.png");
}

TEST_F(ItemInfoTest, ANodeThatCannotBeReadIsThrown) {
    auto sheet = std::make_unique<CInfoSheet>();
    sheet->IInfoSheet(fApplication.get());
    // Photos holds four items, so index 99 names none. The sheet is set up beforehand, outside the
    // check, so that the exception has to come from DisplayNode.
    EXPECT_ANY_THROW(sheet->DisplayNode(&fBuilder, fPhotos, 99));
}

TEST_F(ItemInfoTest, OKRenamesFlagsAndFollowsTheItemToItsNewIndex) {
    long index = fNotesIndex;
    // The steps run in this order within the sheet: the new name, the invisible box, then OK,
    // which applies both.
    EXPECT_TRUE(Run(index, {Type('Name', "0 notes.txt"), [] { InfoLoop::SheetView('Invi').SetValue(1); },
                            Press('ok  ')}));
    // Uses the index as RunInfoSheet left it; the old fNotesIndex no longer leads to the file, as
    // "0" sorts before "A".
    EXPECT_EQ(NameAt(fPhotos, index), "0 notes.txt");
    EXPECT_LT(index, fNotesIndex); // it sorts before the folders now
    EXPECT_TRUE(fBuilder.IsInvisible(fPhotos, index));
}

TEST_F(ItemInfoTest, ARefusedNameKeepsTheSheetAndCancelLeavesTheItem) {
    long index = fNotesIndex;
    bool stillShown = false;
    // The colon separates path parts in Mac file names, so OK is refused. The third step can see
    // the typed text only if the sheet stayed open, and the last one cancels it.
    EXPECT_FALSE(Run(index, {Type('Name', "bad:name"), Press('ok  '),
                             [&] { stillShown = InfoLoop::SheetView('Name').GetEditText() == "bad:name"; },
                             Press('not!')}));
    EXPECT_TRUE(stillShown);
    EXPECT_FALSE(fAlerts.shown.empty());
    // After a cancel the caller's index, the name and the invisible flag must all be as they were
    // before the sheet opened.
    EXPECT_EQ(index, fNotesIndex);
    EXPECT_EQ(NameAt(fPhotos, index), "notes.txt");
    EXPECT_FALSE(fBuilder.IsInvisible(fPhotos, index));
}

} // namespace
