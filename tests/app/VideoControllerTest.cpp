// The Video tab's controller and its asset table: what dropped files become,
// where they go, what stops the adding and what the keys and commands do.
// Media files are made by ffmpeg; alerts are kept as the user saw them.
#include "src/app/controllers/CZUIControllerVideo.h"
#include "src/assets/model/KavorMediaAsset.h"
#include "src/assets/model/KavorMediaAssetList.h"
#include "src/assets/model/KavorMediaAssetSlideshow.h"
#include "src/disc/kinds/CVideoDisc.h"
#include "src/disc/tracks/CTrackData.h"
#include "src/framework/drag/CDropData.h"
#include "src/ui/video/TMediaAssetTable.h"
#include "tests/support/AlertRecorder.h"
#include "tests/support/DocumentFixture.h"
#include "tests/support/ScratchFolderTest.h"
#include "tests/support/Utf8.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr short kVideoType = 18;
// The character the Delete key sends. The tests pass it together with 0x33, the virtual key code
// of the same key.
constexpr char kBackspace = 8;

// Starts the program with a document of the video type and keeps the media files in the temporary
// home, which is removed with everything in it after each test.
class VideoControllerTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        // Comes first because the lines below need gDoc.
        StartWithDocument();
        SetInteractionObserver(&fAlerts);
        gDoc->SetDiscType(kVideoType);
        fMedia = fHome / "media";
        fs::create_directories(fMedia);
    }
    void TearDown() override {
        // The observer is a member of this fixture, so it is taken out before the fixture goes
        // away.
        SetInteractionObserver(nullptr);
        DocumentTest::TearDown();
    }

    // Looked up again at each call, so the helpers follow the document's current controller. It is
    // a video controller only while the disc is of the video type.
    static CZUIControllerVideo& Video() {
        auto* controller = dynamic_cast<CZUIControllerVideo*>(gDoc->GetCurrentController());
        EXPECT_NE(controller, nullptr);
        return *controller;
    }
    static KavorMediaAssetList& List() { return *Video().GetAssetList(); }
    static TMediaAssetTable& Table() { return *Video().GetAssetTable(); }

    // Titles in list order, a slide show as "name[slides]".
    static std::vector<std::string> Titles() {
        std::vector<std::string> titles;
        // Assets count from 1, and the last number is the count itself.
        for (long i = 1; i <= List().GetNumberOfAssets(); ++i) {
            KavorMediaAsset* asset = List().GetNthAsset(i);
            std::string title = Utf8(asset->GetAssetDescription(1));
            if (asset->IsSlideShowAsset()) title += "[" + std::to_string(asset->GetNumberOfItems()) + "]";
            titles.push_back(title);
        }
        return titles;
    }

    // The maker is the ffmpeg arguments that stand before the output path. The name may hold a
    // folder, as in "VIDEO_TS/VTS_01_1.VOB", which is made first. Single quotes let names have
    // spaces but not a single quote, and 2>&1 brings ffmpeg's messages into the text shown on
    // failure.
    fs::path Make(const std::string& name, const std::string& maker) {
        const fs::path path = fMedia / name;
        fs::create_directories(path.parent_path());
        int status = -1;
        const std::string out =
            RunCommand("ffmpeg -nostdin -v error -y " + maker + " '" + path.string() + "' 2>&1", &status);
        EXPECT_EQ(status, 0) << out;
        return path;
    }
    // One second of test picture and tone in the Video CD format, so the name should end in an
    // extension ffmpeg can write that to.
    fs::path Movie(const std::string& name) {
        return Make(name, "-f lavfi -i testsrc=size=352x240:rate=30000/1001:d=1 -f lavfi -i "
                          "sine=sample_rate=44100:d=1 -target ntsc-vcd");
    }
    fs::path Picture(const std::string& name) {
        // A single frame makes a still picture; the extension decides its format.
        return Make(name, "-f lavfi -i testsrc=size=160x120 -frames:v 1");
    }
    fs::path Text(const std::string& name) {
        const fs::path path = fMedia / name;
        std::ofstream(path) << "no media\n";
        return path;
    }

    // Hands the files to the controller in the order given and lets a failure through to the
    // caller. Positions count from 1, so the default of -1 names no row.
    void Drop(const std::vector<fs::path>& paths, long position = -1) {
        CDropData drop(CDropData::kFilesElementSize);
        drop.flavor = CDropData::kFilesFlavor;
        for (const fs::path& path : paths)
            drop.files.emplace_back(path.c_str());
        drop.position = position;
        Video().DoAcceptDropData(&drop);
    }
    // The drop as the framework runs a command: a failure is shown, not thrown.
    void DropShown(const std::vector<fs::path>& paths) {
        // Only LException is swallowed; anything else still fails the test. Whether the user was
        // told is checked separately with Alerted.
        try {
            Drop(paths);
        } catch (const LException&) {
        }
    }

    // Looks for the part in every text of every alert since the test began, so it tells that
    // something was said but not by which alert or when.
    bool Alerted(const std::string& part) const {
        for (const AlertRequest& alert : fAlerts.shown)
            for (const std::string& text : alert.texts)
                if (text.find(part) != std::string::npos) return true;
        return false;
    }

    AlertRecorder fAlerts;
    fs::path fMedia;
};

TEST_F(VideoControllerTest, DroppedPicturesBecomeOneSlideShowWhereTheFirstWouldGo) {
    Drop({Movie("b movie.mpg"), Picture("a1.png"), Picture("a2.png"), Movie("c movie.mpg")});
    // Four files give three titles, as the two pictures share one. The slide show leads although a
    // movie was dropped before the pictures.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Slide Show[2]", "b movie", "c movie"}));
    // Dropped between the two movies, a further movie goes there.
    Drop({Movie("d movie.mpg")}, 3);
    // The slide show is 1 and "b movie" 2, so the new movie takes place 3 and "c movie" moves on
    // to 4.
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Slide Show[2]", "b movie", "d movie", "c movie"}));
    EXPECT_EQ(Table().GetNumRows(), 4);
    EXPECT_TRUE(gDoc->GetDisc()->GetDataTrackData()->WasChanged());
}

TEST_F(VideoControllerTest, AFileThatIsNoMediaIsNamedAndStopsTheAddingKeepingWhatCameBefore) {
    // The text file stands between two good movies, so the result shows both sides: "a" stays and
    // "c" is not reached.
    DropShown({Movie("a.mpg"), Text("b notes.txt"), Movie("c.mpg")});
    EXPECT_EQ(Titles(), std::vector<std::string>{"a"});
    EXPECT_TRUE(Alerted("b notes.txt")) << fAlerts.shown.size();
}

TEST_F(VideoControllerTest, APictureBeforeTheRefusalStillGoesOnAsItsSlideShow) {
    // The failure comes while the picture is still waiting for its slide show, which has to be
    // made all the same.
    DropShown({Picture("a.png"), Text("b.txt")});
    EXPECT_EQ(Titles(), std::vector<std::string>{"Slide Show[1]"});
}

TEST_F(VideoControllerTest, VideoFoldersAndSegmentedSetsBecomeTheirTitles) {
    const fs::path dvd = fMedia / "VIDEO_TS";
    for (const char* name : {"VTS_01_1.VOB", "VTS_02_1.VOB"})
        Make("VIDEO_TS/" + std::string(name),
             "-f lavfi -i testsrc=size=720x480:rate=30000/1001:d=1 -target ntsc-dvd -f vob");
    Make("VTS_03_1.VOB", "-f lavfi -i testsrc=size=720x480:rate=30000/1001:d=1 -target ntsc-dvd -f vob");
    // A copy is enough for the second part of the set, as only the file names differ.
    fs::copy_file(fMedia / "VTS_03_1.VOB", fMedia / "VTS_03_2.VOB");
    // The parts are dropped in reverse, yet they become one title named after part 1. The folder's
    // two files belong to different sets and stay two titles, so four files make three.
    Drop({dvd, fMedia / "VTS_03_2.VOB", fMedia / "VTS_03_1.VOB"});
    EXPECT_EQ(Titles(), (std::vector<std::string>{"VTS_01_1", "VTS_02_1", "VTS_03_1"}));
}

TEST_F(VideoControllerTest, AProjectBundleAddsItsMediaAndNamesTheMissingOnes) {
    const fs::path movie = Movie("kept.mpg");
    const fs::path bundle = fMedia / "Trip.dvdproj";
    fs::create_directories(bundle / "Contents" / "Resources");
    // Writes one numbered entry of the children's dictionary; the numbers run from 1 and must
    // agree with the Count of 2 written below.
    auto child = [](int n, const std::string& file) {
        return "<key>" + std::to_string(n) + "</key><dict><key>Asset filename</key><string>" + file +
               "</string></dict>";
    };
    // The stream is a temporary, so the file is closed and complete at the end of this statement,
    // before the bundle is dropped.
    std::ofstream(bundle / "Contents" / "Resources" / "ProjectData")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Asset "
           "folder</key><dict>"
           "<key>Base info</key><dict><key>Children</key><dict><key>Count</key><string>2</string>"
        << child(1, (fMedia / "gone away.mpg").string()) << child(2, movie.string())
        << "</dict></dict></dict><key>Pad</key><string>" << std::string(100, 'x')
        << "</string></dict></plist>\n";
    Drop({bundle});
    // The missing file is child 1, so "kept" shows that a missing medium does not stop the ones
    // after it, unlike a dropped file that is no media.
    EXPECT_EQ(Titles(), std::vector<std::string>{"kept"});
    EXPECT_TRUE(Alerted("gone away.mpg"));
    EXPECT_TRUE(Alerted("Trip.dvdproj"));
}

TEST_F(VideoControllerTest, AFullDiscTakesNoMoreAndSaysSo) {
    // Empty slide shows are put straight into the list, which fills it to the limit without making
    // that many movies.
    for (long i = 0; i < CZUIControllerVideo::kMostAssets; ++i)
        List().InsertAsset(new KavorMediaAssetSlideshow, KavorMediaAssetList::kAppend);
    Drop({Movie("one too many.mpg")});
    EXPECT_EQ(List().GetNumberOfAssets(), CZUIControllerVideo::kMostAssets);
    // The number is written out here, so this text has to change along with kMostAssets.
    EXPECT_TRUE(Alerted("98 items"));
}

TEST_F(VideoControllerTest, DeleteRemovesTheSelectedRowsAndWithCommandOptionIsTheDocumentsKey) {
    Drop({Movie("a.mpg"), Movie("b.mpg"), Movie("c.mpg")});
    Table().SelectCell(1, false, true);
    // The second argument adds to the selection, so rows 1 and 3 are both selected and "b" between
    // them is left.
    Table().SelectCell(3, true, true);
    EventRecord plain{};
    plain.what = keyDown;
    Video().DoKeyDown(kBackspace, 0x33, &plain);
    EXPECT_EQ(Titles(), std::vector<std::string>{"b"});
    EXPECT_EQ(Table().GetNumRows(), 1);
    // "b" is now row 1. A selection kept by row number would let the next Delete remove it.
    EXPECT_FALSE(Table().HaveSelection());
    // Nothing selected: Delete does nothing here.
    Video().DoKeyDown(kBackspace, 0x33, &plain);
    EXPECT_EQ(Titles(), std::vector<std::string>{"b"});
    // Command-Option-Delete is not the table's: the document clears the
    // whole disc with it.
    Table().SelectCell(1, false, true);
    // Copied from the plain event, so the modifiers are the only difference.
    EventRecord commandOption = plain;
    commandOption.modifiers = cmdKey | optionKey;
    Video().DoKeyDown(kBackspace, 0x33, &commandOption);
    EXPECT_EQ(Table().GetNumRows(), 0);
}

TEST_F(VideoControllerTest, TheTitleNamesTheFormatAndTheTableFollowsAnotherDisc) {
    Drop({Movie("a.mpg")});
    CHIView area = Video().GetCustomGUIView();
    // Finds the view by its ID at each call, so the text is read as it stands after the disc has
    // changed.
    auto shown = [&](OSType id) { return Utf8(area.FindSubviewByID(id, 0, true).GetStaticText()); };
    EXPECT_EQ(shown(CZUIControllerVideo::kTitleID), "Video CD");
    EXPECT_EQ(shown(CZUIControllerVideo::kNameID), "untitled CD");
    // Only the subtype changes. Both texts must follow it, the untitled name too, from "untitled
    // CD" to "untitled DVD".
    gDoc->SetDiscSubtype(12);
    EXPECT_EQ(shown(CZUIControllerVideo::kTitleID), "DVD-Video");
    EXPECT_EQ(shown(CZUIControllerVideo::kNameID), "untitled DVD");
    // The name starts beside the kind's text, which is as wide as it.
    EXPECT_LT(area.FindSubviewByID(CZUIControllerVideo::kNameID, 0, true).Frame().origin.x, 200);
    // The movie added to the Video CD is still listed after the change of format.
    EXPECT_EQ(Table().GetNumRows(), 1);
    // A script that empties the list empties the table.
    List().DisposeAsset(1);
    // The asset was taken out through the list and not the controller, so the table has to follow
    // the list by itself.
    EXPECT_EQ(Table().GetNumRows(), 0);
}

} // namespace
